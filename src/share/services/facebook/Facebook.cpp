/*
 * Builds the Facebook client on SocialClient. The constructor leaves the dialog and callback
 * addresses empty, so setHosts must run before any sign-in or request. Sign-in and logout first
 * store the session delegate and then run the base flow. Its outcome comes back through the three
 * overrides, which pass it on while a delegate is held. Requests go through makeRequest, which
 * adds the token, and are started before they are returned.
 */
#include "share/services/facebook/Facebook.h"

Facebook::Facebook(const QString& appId, QObject* parent) : SocialClient(appId, {}, {}, parent) {}

void Facebook::setHosts(const QUrl& dialogHost, const QUrl& graphHost, const QUrl& apiHost,
                        const QUrl& callbackURL) {
    setDialogURL(dialogHost.resolved(QUrl(QStringLiteral("/dialog/oauth"))));
    setCallbackURL(callbackURL);
    m_graphHost = graphHost;
    m_apiHost = apiHost;
}

void Facebook::authorizeDelegate(const QStringList& permissions, FBSessionDelegate* delegate) {
    // The delegate is stored first because authorize can call sessionDidNotLogin at once when the
    // view cannot be shown.
    m_sessionDelegate.reset(delegate);
    authorize(permissions);
}

void Facebook::logout(FBSessionDelegate* delegate) {
    m_sessionDelegate.reset(delegate);
    logoutSession();
}

SocialRequest* Facebook::requestWithGraphPathAndDelegate(const QString& graphPath,
                                                         FBRequestDelegate* delegate) {
    // A graph path of "me" gives "<graph host>/me", a GET whose only parameter is the token added
    // by makeRequest.
    SocialRequest* request =
        makeRequest(m_graphHost.resolved(QUrl(QLatin1Char('/') + graphPath)), "GET", {}, delegate);
    request->start();
    return request;
}

SocialRequest* Facebook::requestWithMethodNameAndParamsAndHttpMethodAndDelegate(
    const QString& methodName, SocialParams params, const QString& httpMethod,
    FBRequestDelegate* delegate) {
    // "format" follows the caller's parameters, and the token comes after it.
    params.append({QStringLiteral("format"), QStringLiteral("json")});
    SocialRequest* request =
        makeRequest(m_apiHost.resolved(QUrl(QStringLiteral("/method/") + methodName)),
                    httpMethod.toLatin1(), std::move(params), delegate);
    request->start();
    return request;
}

void Facebook::sessionDidLogin() {
    if (FBSessionDelegate* delegate = m_sessionDelegate.get()) {
        delegate->fbDidLogin();
    }
}

void Facebook::sessionDidNotLogin(bool cancelled) {
    if (FBSessionDelegate* delegate = m_sessionDelegate.get()) {
        delegate->fbDidNotLogin(cancelled);
    }
}

void Facebook::sessionDidLogout() {
    if (FBSessionDelegate* delegate = m_sessionDelegate.get()) {
        delegate->fbDidLogout();
    }
}
