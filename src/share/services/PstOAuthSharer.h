// PstOAuthSharer: a sharer that signs in with OAuth 1.0a. Sign-in gets a request token, lets the
// user authorise it on the service's page (PstOAuthView), exchanges it for an access token and
// verifies the user; only then are the token ("accessKey", "accessSecret", "sessionHandle") and
// the user file kept. Any failure on the way logs the sharer out. Every address is set by the
// sharer from its settings. Token answers are never logged. Main thread only.
#pragma once

#include <QJsonValue>
#include <QMap>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

#include "share/services/PstSharer.h"
#include "share/transport/PstOAuthFetcher.h"
#include "share/transport/PstOAuthRequest.h"

class PstOAuthView;

class PstOAuthSharer : public PstSharer {
    Q_OBJECT
public:
    explicit PstOAuthSharer(QObject* parent = nullptr);

    QString consumerKey() const { return m_consumerKey; }
    void setConsumerKey(const QString& key) { m_consumerKey = key; }
    QString secretKey() const { return m_secretKey; }
    void setSecretKey(const QString& secret) { m_secretKey = secret; }
    QUrl authorizeCallbackURL() const { return m_authorizeCallbackURL; }
    void setAuthorizeCallbackURL(const QUrl& url) { m_authorizeCallbackURL = url; }
    QUrl authorizeURL() const { return m_authorizeURL; }
    void setAuthorizeURL(const QUrl& url) { m_authorizeURL = url; }
    QUrl accessURL() const { return m_accessURL; }
    void setAccessURL(const QUrl& url) { m_accessURL = url; }
    QUrl requestURL() const { return m_requestURL; }
    void setRequestURL(const QUrl& url) { m_requestURL = url; }
    QUrl verifyURL() const { return m_verifyURL; }
    void setVerifyURL(const QUrl& url) { m_verifyURL = url; }
    QUrl friendsURL() const { return m_friendsURL; }
    void setFriendsURL(const QUrl& url) { m_friendsURL = url; }
    std::optional<PstOAuthConsumer> consumer() const { return m_consumer; }
    PstOAuthToken requestToken() const { return m_requestToken; }
    PstOAuthToken accessToken() const { return m_accessToken; }
    QString signatureProvider() const { return m_signatureProvider; }
    void setSignatureProvider(const QString& method) { m_signatureProvider = method; }
    QMap<QString, QString> authorizeResponseQueryVars() const {
        return m_authorizeResponseQueryVars;
    }

    bool requiresAuthentication() const override { return true; }
    void promptAuthorization() override;
    void cancelSignInRequest() override;
    bool isAuthorized() override;
    void logout() override;
    void requestUserFriends() override;

    void tokenRequest();
    // Opens the authorisation page (tokenAuthorizePageURL()) in the web view.
    virtual void tokenAuthorize();
    // "<authorizeURL>?oauth_token=<request token>"; services that want more say so here.
    virtual QUrl tokenAuthorizePageURL() const;
    void tokenAccess() { tokenAccessRefresh(false); }
    void tokenAccessRefresh(bool refresh);
    void requestUserInfo();
    void refreshToken();
    // Token persistence; a sharer with a token of its own kind keeps it its own way. Storing
    // keeps all or nothing and answers whether it kept it.
    [[nodiscard]] virtual bool storeAccessToken();
    virtual bool restoreAccessToken();
    virtual void deleteStoredAccessToken();

    // Hooks that see a request before it starts; the base changes nothing.
    virtual void tokenRequestModifyRequest(PstOAuthRequest& request) {}
    virtual void tokenAccessModifyRequest(PstOAuthRequest& request) {}
    virtual void requestUserFriendsModifyRequest(PstOAuthRequest& request) {}
    virtual void requestUserInfoModifyRequest(PstOAuthRequest& request) {}

    // The user a verify answer names: "id" (its text form) and "name"; nullopt without an "id".
    // A pure function of the answer's bytes.
    [[nodiscard]] static std::optional<PstUser> userFromVerifyAnswer(const QByteArray& body);
    // The reader this service's verify answers need; the base reads "id" and "name".
    [[nodiscard]] virtual std::optional<PstUser> verifiedUser(const QByteArray& body) const {
        return userFromVerifyAnswer(body);
    }

    // A JSON identifier as text: a string as it stands, a number in its decimal form.
    [[nodiscard]] static QString textForm(const QJsonValue& value);
    // The "ids" value of a friends answer.
    [[nodiscard]] static QVariant friendsFromAnswer(const QByteArray& body);

    // A signed request with this sharer's consumer and access token.
    PstOAuthRequest signedRequest(const QUrl& url, const QString& method) const;
    // The fetcher of the sign-in steps (one at a time).
    PstOAuthFetcher* fetcher() { return &m_fetcher; }
    PstOAuthView* authorizeView() const;

protected:
    // Shows the service's authorisation page; `allowed` gets the callback page's query once the
    // user allowed access. A failed page or Cancel hides it and reports the sign-in's end.
    void presentAuthorizeView(const QUrl& url,
                              std::function<void(const QMap<QString, QString>&)> allowed);
    // The activity display with a message key ("%@" filled with nothing), and its hiding. While
    // the login form sends, its Cancel stays usable (displaySignInActivity).
    void displayActivity(const QString& text);
    static void hideActivity();
    void tokenRequestTicketDidFailWithError(const QString& error);
    void tokenAccessTicketDidFailWithError(const QString& error);
    // A refused or failed access step; services that read the status say so here.
    virtual void tokenAccessTicketDidFail(const PstOAuthTicket& ticket, const QString& error) {
        tokenAccessTicketDidFailWithError(error);
    }
    void requestUserInfoDidFailWithError(const QString& error);

private:
    QString m_consumerKey;
    QString m_secretKey;
    QUrl m_authorizeCallbackURL;
    QUrl m_authorizeURL;
    QUrl m_accessURL;
    QUrl m_requestURL;
    QUrl m_verifyURL;
    QUrl m_friendsURL;
    std::optional<PstOAuthConsumer> m_consumer;
    PstOAuthToken m_requestToken;
    PstOAuthToken m_accessToken;
    QString m_signatureProvider;
    QMap<QString, QString> m_authorizeResponseQueryVars;
    PstOAuthFetcher m_fetcher;
    QPointer<PstOAuthView> m_authorizeView;
};
