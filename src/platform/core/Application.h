// The application object: stands in for the phone's shared application. It delivers the life
// cycle (launched, will resign active, did become active, background and foreground, will
// terminate) to the delegate and posts each as a notification, opens URLs through a registry of
// scheme handlers, and keeps the icon badge, status-bar and idle-timer flags.
//
// After launch() it follows QGuiApplication's state (active, inactive, hidden) and aboutToQuit;
// tests call the event methods directly. Events that do not change the state are ignored, so a
// desktop focus change after launch does not repeat "did become active".
// http, https and mailto open through QDesktopServices until a handler replaces them (tests
// must). The badge and idle-timer flags are only kept: nothing on the desktop shows or obeys them.
// It does not own the window (Window::keyWindow knows it) and does not run the event loop.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace platform {

class ApplicationDelegate;

inline constexpr char ApplicationWillResignActiveNotification[] =
    "ApplicationWillResignActiveNotification";
inline constexpr char ApplicationDidBecomeActiveNotification[] =
    "ApplicationDidBecomeActiveNotification";
inline constexpr char ApplicationDidEnterBackgroundNotification[] =
    "ApplicationDidEnterBackgroundNotification";
inline constexpr char ApplicationWillEnterForegroundNotification[] =
    "ApplicationWillEnterForegroundNotification";
inline constexpr char ApplicationWillTerminateNotification[] =
    "ApplicationWillTerminateNotification";
// Memory runs low. Nothing on a desktop posts it; screens that keep caches listen for it.
inline constexpr char ApplicationDidReceiveMemoryWarningNotification[] =
    "ApplicationDidReceiveMemoryWarningNotification";

class Application : public QObject {
    Q_OBJECT
public:
    enum class State { NotLaunched, Active, Inactive, Background, Terminated };
    using SchemeHandler = std::function<bool(const QUrl& url)>;

    static Application& sharedApplication();

    // Not owned; it must outlive the application or be reset to nullptr.
    void setDelegate(ApplicationDelegate* delegate) { m_delegate = delegate; }
    ApplicationDelegate* delegate() const { return m_delegate; }

    // Finish launching, then become active. Answers the delegate's finish-launching result.
    bool launch(const QVariantMap& options = {});
    void willResignActive();
    void didBecomeActive();     // from the background it first enters the foreground
    void didEnterBackground();  // from active it first resigns active
    void willEnterForeground();
    void terminate();  // delivered once
    State state() const { return m_state; }

    bool handleOpenURL(const QUrl& url);  // forwards to the delegate; false without one

    bool openURL(const QUrl& url);  // every call is recorded in openedURLs()
    bool canOpenURL(const QUrl& url) const;
    void registerSchemeHandler(const QString& scheme, SchemeHandler handler);  // replaces
    void unregisterSchemeHandler(const QString& scheme);
    QList<QUrl> openedURLs() const { return m_openedURLs; }

    int applicationIconBadgeNumber() const { return m_badgeNumber; }
    void setApplicationIconBadgeNumber(int number) { m_badgeNumber = number; }
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden);
    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }

signals:
    void statusBarHiddenChanged(bool hidden);

private:
    Application();
    void followSystemState(Qt::ApplicationState systemState);
    void post(const char* name);

    ApplicationDelegate* m_delegate = nullptr;
    State m_state = State::NotLaunched;
    QHash<QString, SchemeHandler> m_schemeHandlers;  // by lower-case scheme
    QList<QUrl> m_openedURLs;
    int m_badgeNumber = 0;
    bool m_statusBarHidden = false;
    bool m_idleTimerDisabled = false;
};

}  // namespace platform
