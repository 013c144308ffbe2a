// PstFlickr: uploads a picture to Flickr with its title as description. It signs in with Flickr's
// frob and token (a frob from the service, the user's approval on the service's page, then the
// frob exchanged for an auth token) instead of OAuth, and signs every call with Flickr's MD5
// signature (FlickrURLGenerate). The token is kept as "token" in the secret store, the user in
// the user file. Keys and hosts are settings of the build. Main thread only.
#pragma once

#include <QUrl>

#include <functional>

#include "share/services/PstOAuthSharer.h"
#include "share/services/flickr/FlickrAnswer.h"
#include "share/services/flickr/FlickrURLGenerate.h"
#include "share/services/flickr/FlickrURLRequest.h"
#include "share/transport/PstOAuthFetcher.h"

class PstFlickr : public PstOAuthSharer {
    Q_OBJECT
public:
    static constexpr qint64 kPictureLimitBytes = 15728640;

    explicit PstFlickr(QObject* parent = nullptr);

    // Points the sharer at these hosts (scheme, host and port; paths are the service's own).
    void setHosts(const QUrl& apiHost, const QUrl& webHost);

    QString frob() const { return m_frob; }
    void setFrob(const QString& frob) { m_frob = frob; }
    QString token() const { return m_token; }
    void setToken(const QString& token) { m_token = token; }

    QString sharerTitle() const override { return QStringLiteral("Flickr"); }
    bool canShareImage() const override { return true; }
    bool shareRequiresInternetConnection() const override { return true; }
    bool haveUserInfo() const override { return true; }
    bool haveFriends() const override { return true; }

    void promptAuthorization() override;
    bool restoreAccessToken() override;
    [[nodiscard]] bool storeAccessToken() override;
    void deleteStoredAccessToken() override;
    void logout() override;
    bool validateItem() override;
    bool send() override;
    void requestUserFriends() override;

    void tokenRequest();
    void tokenAuthorize();
    void tokenAccess();
    void sendImage();

    // The upload request of this JPEG with the item's title, ready for the fetcher; the picture
    // is copied once, into the body.
    FlickrURLRequest uploadRequest(const QByteArray& jpeg) const;

private:
    // A sign-in call of `method` (with the frob when there is one). The display is hidden when it
    // answers; a "stat" "fail" answer is reported as the sign-in's failure, any other goes to
    // `step` with whether the call succeeded; a failed transfer goes to `transportFailed`.
    using SignInStep = std::function<void(bool succeeded, const FlickrAnswer& answer)>;
    void signInCall(const QString& method, const QString& frob, SignInStep step,
                    std::function<void(const QString&)> transportFailed);
    FlickrURLRequest restCall(FlickrURLGenerate call) const;
    FlickrURLGenerate generator(const QString& method, int requestType, int resultType) const;
    void tokenRequestTicketDidFailWithError(const QString& error);

    QString m_frob;
    QString m_token;
    PstOAuthFetcher m_sendFetcher;
    PstOAuthFetcher m_friendsFetcher;
};
