// SocialClient: the session of a Facebook or Renren client and the way its user signs in. The
// sign-in page is the service's own, shown in a web view (PstOAuthView) over the root screen; the
// service sends the browser on to the client's callback address with the access token and its
// lifetime in seconds in the fragment ("access_token", "expires_in"; 0: it never expires), or
// with "error" when the user refused ("access_denied" counts as a cancel), and with the "state"
// the request carried, fresh for every sign-in: a callback without it is a failed sign-in, and so
// is a token whose lifetime is no count of seconds. The session is the token and its expiration
// date; it is valid while both are held and the date lies ahead.
// Requests made by the subclasses carry the token as "access_token". Nothing here logs the token
// or an address that holds it. Main thread only.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include "share/services/SocialRequest.h"

class PstOAuthView;

class SocialClient : public QObject {
    Q_OBJECT
public:
    QString accessToken() const { return m_accessToken; }
    void setAccessToken(const QString& token) { m_accessToken = token; }
    QDateTime expirationDate() const { return m_expirationDate; }
    void setExpirationDate(const QDateTime& date) { m_expirationDate = date; }
    bool isSessionValid() const;

    // The sign-in page while it is shown.
    PstOAuthView* authorizeView() const;

protected:
    SocialClient(const QString& clientId, const QUrl& dialogURL, const QUrl& callbackURL,
                 QObject* parent);

    // Shows the sign-in page asking for these permissions; the outcome comes through
    // sessionDidLogin or sessionDidNotLogin.
    void authorize(const QStringList& permissions);
    // Forgets the session and the sign-in page's cookies, then sessionDidLogout.
    void logoutSession();
    // A request to `url` with the access token added to `params`, owned by this client.
    SocialRequest* makeRequest(const QUrl& url, const QByteArray& httpMethod, SocialParams params,
                               RequestDelegate* delegate);

    void setDialogURL(const QUrl& url) { m_dialogURL = url; }
    void setCallbackURL(const QUrl& url) { m_callbackURL = url; }

    virtual void sessionDidLogin() = 0;
    virtual void sessionDidNotLogin(bool cancelled) = 0;
    virtual void sessionDidLogout() = 0;

private:
    void authorizeViewDidFinish(const QMap<QString, QString>& params);

    QString m_clientId;
    QUrl m_dialogURL;
    QUrl m_callbackURL;
    QString m_accessToken;
    QDateTime m_expirationDate;
    QString m_state;  // of the sign-in page shown; empty when none waits for its answer
    QPointer<PstOAuthView> m_authorizeView;
};
