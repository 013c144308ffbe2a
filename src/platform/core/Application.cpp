/*
 * Keeps the application's life-cycle state and opens URLs. launch moves from NotLaunched to
 * Inactive, asks the delegate, connects Qt's application-state and aboutToQuit signals, and then
 * becomes Active. Each event method first checks the current state, then sets the new state, tells
 * the delegate and posts the matching notification, in that order. Events that do not fit the
 * state return with no effect. Moves between active and background pass through Inactive by
 * calling the other event methods. openURL records each URL and dispatches it to the handler
 * registered for its lower-cased scheme.
 */
#include "platform/core/Application.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QThread>

#include "platform/core/ApplicationDelegate.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"

namespace platform {

// Moved to the application object's thread, so the signals connected in launch are delivered there
// even when the shared instance is first made on another thread.
Application::Application() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        moveToThread(app->thread());
    }
    // Default handlers for http, https and mailto; registerSchemeHandler replaces them by scheme.
    const SchemeHandler desktop = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    for (const char* scheme : {"http", "https", "mailto"}) {
        m_schemeHandlers.insert(QString::fromLatin1(scheme), desktop);
    }
}

Application& Application::sharedApplication() {
    // Created on the first call; the static's initialisation runs once even when several threads
    // call at the same time.
    static Application* const instance = new Application;
    return *instance;
}

bool Application::launch(const QVariantMap& options) {
    // A second launch returns false without calling the delegate or connecting the signals again.
    if (m_state != State::NotLaunched) {
        log(QStringLiteral("Error: the application was already launched"));
        return false;
    }
    // Set to Inactive before the delegate runs, so that didBecomeActive below can move the state
    // to Active; the state becomes Active whatever the delegate answers.
    m_state = State::Inactive;
    const bool launched =
        m_delegate ? m_delegate->applicationDidFinishLaunchingWithOptions(options) : true;
    // qobject_cast gives null when only a QCoreApplication exists, as in tests, and then only
    // aboutToQuit is followed.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                &Application::followSystemState);
    }
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &Application::terminate);
    }
    didBecomeActive();
    return launched;
}

void Application::followSystemState(Qt::ApplicationState systemState) {
    switch (systemState) {
        case Qt::ApplicationActive:
            didBecomeActive();
            break;
        case Qt::ApplicationInactive:
            // Inactive reported by the system means two different moves: from Background it is
            // entering the foreground, and from Active it is resigning.
            if (m_state == State::Background) {
                willEnterForeground();
            } else {
                willResignActive();
            }
            break;
        case Qt::ApplicationHidden:
        case Qt::ApplicationSuspended:
            didEnterBackground();
            break;
    }
}

void Application::willResignActive() {
    if (m_state != State::Active) {
        return;
    }
    m_state = State::Inactive;
    if (m_delegate) {
        m_delegate->applicationWillResignActive();
    }
    post(ApplicationWillResignActiveNotification);
}

void Application::didBecomeActive() {
    // From Background this makes two moves, Background to Inactive and then Inactive to Active,
    // each posting its own notification.
    if (m_state == State::Background) {
        willEnterForeground();
    }
    if (m_state != State::Inactive) {
        return;
    }
    m_state = State::Active;
    if (m_delegate) {
        m_delegate->applicationDidBecomeActive();
    }
    post(ApplicationDidBecomeActiveNotification);
}

void Application::didEnterBackground() {
    // Example: Active when the app is hidden posts will-resign-active and then
    // did-enter-background.
    if (m_state == State::Active) {
        willResignActive();
    }
    if (m_state != State::Inactive) {
        return;
    }
    m_state = State::Background;
    if (m_delegate) {
        m_delegate->applicationDidEnterBackground();
    }
    post(ApplicationDidEnterBackgroundNotification);
}

void Application::willEnterForeground() {
    if (m_state != State::Background) {
        return;
    }
    m_state = State::Inactive;
    if (m_delegate) {
        m_delegate->applicationWillEnterForeground();
    }
    post(ApplicationWillEnterForegroundNotification);
}

void Application::terminate() {
    // Ignored before launch and after the first call, so the delegate and the observers hear of
    // termination only once.
    if (m_state == State::NotLaunched || m_state == State::Terminated) {
        return;
    }
    m_state = State::Terminated;
    if (m_delegate) {
        m_delegate->applicationWillTerminate();
    }
    post(ApplicationWillTerminateNotification);
}

void Application::post(const char* name) {
    NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name), this);
}

bool Application::handleOpenURL(const QUrl& url) {
    if (!m_delegate) {
        log(QStringLiteral("Error: no application delegate to open %1").arg(url.toString()));
        return false;
    }
    return m_delegate->applicationHandleOpenURL(url);
}

bool Application::openURL(const QUrl& url) {
    // Recorded before any check, so malformed URLs and URLs with no handler also appear in
    // openedURLs.
    m_openedURLs.append(url);
    log(QStringLiteral("openURL: %1").arg(url.toString()));
    if (!url.isValid() || url.scheme().isEmpty()) {
        log(QStringLiteral("Error: cannot open the malformed URL %1").arg(url.toString()));
        return false;
    }
    // A copy: the handler may unregister itself while it runs.
    const SchemeHandler handler = m_schemeHandlers.value(url.scheme().toLower());
    // An unknown scheme gives a default-constructed, empty handler.
    if (!handler) {
        log(QStringLiteral("Error: no handler for the URL scheme %1").arg(url.scheme()));
        return false;
    }
    return handler(url);
}

bool Application::canOpenURL(const QUrl& url) const {
    // An empty scheme is never registered, so a URL without a scheme answers false.
    return url.isValid() && m_schemeHandlers.contains(url.scheme().toLower());
}

void Application::registerSchemeHandler(const QString& scheme, SchemeHandler handler) {
    // Empty schemes and empty functions are refused, so each stored handler can be called.
    if (scheme.isEmpty() || !handler) {
        log(QStringLiteral("Error: a scheme handler needs a scheme and a function (%1)")
                .arg(scheme));
        return;
    }
    m_schemeHandlers.insert(scheme.toLower(), std::move(handler));
}

void Application::unregisterSchemeHandler(const QString& scheme) {
    m_schemeHandlers.remove(scheme.toLower());
}

void Application::setStatusBarHidden(bool hidden) {
    // The signal is emitted only on a real change.
    if (hidden == m_statusBarHidden) {
        return;
    }
    m_statusBarHidden = hidden;
    emit statusBarHiddenChanged(hidden);
}

}  // namespace platform
