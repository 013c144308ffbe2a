/*
 * Builds the Renren client on SocialClient. It sets the sign-in page and the API address from the
 * hosts, holds one session delegate at a time, and forwards the base class's sign-in outcomes to
 * that delegate.
 */
#include "share/services/renren/Renren.h"

#include <QTimer>

Renren::Renren(const QString& appKey, const QString& appId, QObject* parent)
    : SocialClient(appKey, {}, {}, parent), m_appId(appId) {}

void Renren::setHosts(const QUrl& dialogHost, const QUrl& apiHost, const QUrl& callbackURL) {
    setDialogURL(dialogHost.resolved(QUrl(QStringLiteral("/oauth/authorize"))));
    setCallbackURL(callbackURL);
    m_apiHost = apiHost;
}

void Renren::authorizeDelegate(const QStringList& permissions, RRSessionDelegate* delegate) {
    // Each call replaces the delegate set by any earlier call, for sign-in and logout alike.
    m_sessionDelegate.reset(delegate);
    if (isSessionValid()) {
        // Answered from the event loop, as a sign-in would be.
        QTimer::singleShot(0, this, [this] { sessionDidLogin(); });
        return;
    }
    authorize(permissions);
}

void Renren::logout(RRSessionDelegate* delegate) {
    m_sessionDelegate.reset(delegate);
    logoutSession();
}

SocialRequest* Renren::requestWithParamsAndDelegate(SocialParams params,
                                                    RequestDelegate* delegate) {
    // Appended after the caller's parameters.
    params.append({QStringLiteral("v"), QStringLiteral("1.0")});
    params.append({QStringLiteral("format"), QStringLiteral("JSON")});
    SocialRequest* request = makeRequest(m_apiHost.resolved(QUrl(QStringLiteral("/restserver.do"))),
                                         "POST", std::move(params), delegate);
    // The request is already started when it is returned; the caller gets it only to keep track of
    // it.
    request->start();
    return request;
}

void Renren::sessionDidLogin() {
    if (RRSessionDelegate* delegate = m_sessionDelegate.get()) {
        delegate->rrDidLogin();
    }
}

void Renren::sessionDidNotLogin(bool cancelled) {
    if (RRSessionDelegate* delegate = m_sessionDelegate.get()) {
        delegate->rrDidNotLogin(cancelled);
    }
}

void Renren::sessionDidLogout() {
    if (RRSessionDelegate* delegate = m_sessionDelegate.get()) {
        delegate->rrDidLogout();
    }
}
