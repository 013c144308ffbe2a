// PstFacebook: posts a picture with its caption, or a text, to Facebook through our Facebook
// client (Facebook, beside it). The user signs in on Facebook's page asking for
// "publish_stream" and "offline_access"; the graph's "me" gives the user's id and name. The
// application id, the legacy API key and the hosts are settings of the build; the hosts can be
// pointed elsewhere (a test service). Main thread only.
#pragma once

#include <QUrl>

#include "share/services/PstClientSharer.h"
#include "share/services/facebook/FBSessionDelegate.h"

class Facebook;

class PstFacebook : public PstClientSharer, public FBSessionDelegate {
    Q_OBJECT
public:
    explicit PstFacebook(QObject* parent = nullptr);

    // Points the sharer at these hosts and callback address; takes effect for a client made
    // afterwards.
    void setHosts(const QUrl& dialogHost, const QUrl& graphHost, const QUrl& apiHost,
                  const QUrl& callbackURL);

    QString sharerTitle() const override { return QStringLiteral("Facebook"); }
    bool canShareText() const override { return true; }

    Facebook* facebook() const;

    void fbDidLogin() override { clientDidLogin(); }
    void fbDidNotLogin(bool cancelled) override { clientDidNotLogin(cancelled); }
    void fbDidLogout() override {}

    // The user an answer of the graph's "me" names: its "id" (as text) and "name"; nullopt
    // without an id.
    [[nodiscard]] static std::optional<PstUser> userFromMe(const QVariant& answer);

protected:
    SocialClient* makeClient() override;
    void authorizeClient() override;
    void logoutClient() override;
    QString accessTokenName() const override { return QStringLiteral("FBAccessToken"); }
    QString expirationDateName() const override { return QStringLiteral("FBExpirationDate"); }
    SocialRequest* startUserInfoRequest() override;
    std::optional<PstUser> userFromAnswer(const QVariant& answer) const override {
        return userFromMe(answer);
    }
    SocialRequest* startUploadRequest() override;
    SocialRequest* startTextRequest() override;
    bool titleRequired(PstShareType type) const override { return type == PstShareType::Image; }
    SocialRequest* startFriendsRequest() override;

private:
    QUrl m_dialogHost;
    QUrl m_apiHost;
    QUrl m_callbackURL;
};
