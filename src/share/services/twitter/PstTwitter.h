// PstTwitter: posts a status, or a picture with a status, to Twitter. It signs in with OAuth,
// uploads a picture to a picture host that accepts Twitter's delegated credentials (the signed
// verify request's Authorization header travels with the upload), then posts a status that ends
// with the picture's address. Keys, hosts and the maker's account are settings of the build; the
// hosts can be pointed elsewhere (a test service). Main thread only.
#pragma once

#include <QUrl>

#include "share/services/PstOAuthSharer.h"
#include "share/transport/PstOAuthFetcher.h"

class PstTwitter : public PstOAuthSharer {
    Q_OBJECT
public:
    // A status of a picture share is cut to this many characters, address excluded.
    static constexpr int kStatusCut = 120;
    static constexpr int kStatusLimit = 140;
    static constexpr qint64 kPictureLimitBytes = 700000;

    explicit PstTwitter(QObject* parent = nullptr);

    // Points the sharer at these hosts (scheme, host and port; paths are the service's own).
    void setHosts(const QUrl& signInHost, const QUrl& apiHost, const QUrl& pictureHost);

    QString sharerTitle() const override { return QStringLiteral("Twitter"); }
    bool canShareText() const override { return true; }
    bool canShareImage() const override { return true; }
    bool shareRequiresInternetConnection() const override { return true; }
    bool canFollow() const override { return true; }
    QString FollowingUserName() const override;
    bool haveUserInfo() const override { return true; }
    bool haveFriends() const override { return true; }

    void show() override;
    bool validateItem() override;
    bool send() override;
    void logout() override;
    void follow() override;
    void unfollow() override;
    void requestUserFriendsModifyRequest(PstOAuthRequest& request) override;

    void sendStatus();
    void sendImage();

    // The status of a picture share: at most kStatusCut code points, a longer one cut to one
    // less and ended with "…"; a character outside the basic plane is never split.
    static QString cutStatus(const QString& status);
    // The service's error text in a refused status answer ("Unknown Error" when it has none).
    static QString errorText(const QByteArray& body);
    // The picture's address in an upload answer (between the first <url> and </url>, either
    // case); empty when there is none.
    static QString pictureAddress(const QByteArray& body);

protected:
    void hostChanged() override;

private:
    void sendStatusTicket(const PstOAuthTicket& ticket, const QByteArray& body);
    void sendImageTicket(const PstOAuthTicket& ticket, const QByteArray& body);
    void postFollow(const QString& path);

    QUrl m_pictureHost;
    PstOAuthFetcher m_sendFetcher;
    PstOAuthFetcher m_followFetcher;
};
