// PstRenren: posts a picture with its caption to Renren through our Renren client
// (Renren, beside it); it takes no texts. The user signs in on Renren's page asking for
// "photo_upload"; "users.getInfo" gives the user's id and name. The API key, the application id
// and the hosts are settings of the build; the hosts can be pointed elsewhere (a test service).
// Main thread only.
#pragma once

#include <QUrl>

#include "share/services/PstClientSharer.h"
#include "share/services/renren/RRSessionDelegate.h"

class Renren;

class PstRenren : public PstClientSharer, public RRSessionDelegate {
    Q_OBJECT
public:
    explicit PstRenren(QObject* parent = nullptr);

    // Points the sharer at these hosts and callback address; takes effect for a client made
    // afterwards.
    void setHosts(const QUrl& dialogHost, const QUrl& apiHost, const QUrl& callbackURL);

    QString sharerTitle() const override;

    Renren* renren() const;

    void rrDidLogin() override { clientDidLogin(); }
    void rrDidNotLogin(bool cancelled) override { clientDidNotLogin(cancelled); }
    void rrDidLogout() override {}

    // The user a "users.getInfo" answer names: a list whose first element has "uid" (as text)
    // and "name"; nullopt otherwise.
    [[nodiscard]] static std::optional<PstUser> userFromUsersGetInfo(const QVariant& answer);

protected:
    SocialClient* makeClient() override;
    void authorizeClient() override;
    void logoutClient() override;
    QString accessTokenName() const override { return QStringLiteral("RRAccessToken"); }
    QString expirationDateName() const override { return QStringLiteral("RRExpirationDate"); }
    SocialRequest* startUserInfoRequest() override;
    std::optional<PstUser> userFromAnswer(const QVariant& answer) const override {
        return userFromUsersGetInfo(answer);
    }
    SocialRequest* startUploadRequest() override;
    bool titleRequired(PstShareType) const override { return true; }
    SocialRequest* startFriendsRequest() override;

private:
    QUrl m_dialogHost;
    QUrl m_callbackURL;
};
