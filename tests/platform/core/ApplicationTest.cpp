/*
 * Checks platform::Application, the one application object per process. The tests cover how
 * life-cycle calls and the system's application state reach the delegate and the notification
 * centre, URL scheme handlers, forwarding of opened URLs to the delegate, and the status bar
 * signal. The fixture installs a RecordingDelegate and observes the five life-cycle notifications.
 * Each test drains both recordings through takeEvents and takeNotifications, so it compares only
 * what its own steps produced. Tests that need a fresh launch skip once the state is no longer
 * NotLaunched.
 */
#include "platform/core/Application.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "platform/core/ApplicationDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

// The application object is one per process. These tests avoid depending on what another test
// did to it, so they also pass when the whole executable runs in one process.

namespace {

using platform::Application;

// Records each delegate callback as a short string, with the url option added to the launch entry,
// and accepts every launch and URL.
class RecordingDelegate : public platform::ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(const QVariantMap& options) override {
        events.append(QStringLiteral("launch ") + options.value(QStringLiteral("url")).toString());
        return true;
    }
    void applicationWillResignActive() override { events.append(QStringLiteral("resign")); }
    void applicationDidBecomeActive() override { events.append(QStringLiteral("active")); }
    void applicationDidEnterBackground() override { events.append(QStringLiteral("background")); }
    void applicationWillEnterForeground() override { events.append(QStringLiteral("foreground")); }
    void applicationWillTerminate() override { events.append(QStringLiteral("terminate")); }
    bool applicationHandleOpenURL(const QUrl& url) override {
        events.append(QStringLiteral("open ") + url.toString());
        return true;
    }
    QStringList events;
};

class ApplicationTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        app().setDelegate(&m_delegate);
        // Each notification handler checks that the sender is the shared application before
        // recording the name, so a notification sent by anything else fails the test.
        for (const char* name : {platform::ApplicationWillResignActiveNotification,
                                 platform::ApplicationDidBecomeActiveNotification,
                                 platform::ApplicationDidEnterBackgroundNotification,
                                 platform::ApplicationWillEnterForegroundNotification,
                                 platform::ApplicationWillTerminateNotification}) {
            platform::NotificationCenter::defaultCenter().addObserver(
                &m_observer, QString::fromLatin1(name), [this](const platform::Notification& n) {
                    EXPECT_EQ(n.sender.data(), &app());
                    m_notifications.append(n.name);
                });
        }
    }
    // Clearing the delegate stops the shared application from calling this fixture's delegate
    // after the fixture is gone.
    void TearDown() override {
        app().setDelegate(nullptr);
        PlatformTest::TearDown();
    }
    static Application& app() { return Application::sharedApplication(); }
    // The delegate events and notifications since the last call.
    QStringList takeEvents() { return std::exchange(m_delegate.events, {}); }
    QStringList takeNotifications() { return std::exchange(m_notifications, {}); }

    RecordingDelegate m_delegate;
    QObject m_observer;
    QStringList m_notifications;
};

// Before launch, willResignActive does nothing. Launching calls the delegate's launch and then
// active, and posts only the did-become-active notification.
TEST_F(ApplicationTest, LifeCycleReachesTheDelegateAndTheNotificationCentre) {
    if (app().state() != Application::State::NotLaunched) {
        GTEST_SKIP() << "another test in this process launched the application";
    }
    app().willResignActive();  // not launched yet: ignored
    EXPECT_TRUE(takeEvents().isEmpty());

    EXPECT_TRUE(app().launch({{QStringLiteral("url"), QStringLiteral("pelmora://x")}}));
    EXPECT_EQ(takeEvents(), (QStringList{"launch pelmora://x", "active"}));
    EXPECT_EQ(takeNotifications(), QStringList{"ApplicationDidBecomeActiveNotification"});

    // Each step calls one life-cycle method and lists the delegate calls it should cause and the
    // state it should leave. Repeating a step that matches the current state causes nothing.
    // Becoming active from Background passes through foreground first, entering the background
    // from Active resigns first, and after terminate every call is ignored.
    const struct {
        const char* step;
        void (Application::*event)();
        QStringList delegateEvents;
        Application::State state;
    } steps[] = {
        {"active again", &Application::didBecomeActive, {}, Application::State::Active},
        {"resign", &Application::willResignActive, {"resign"}, Application::State::Inactive},
        {"resign again", &Application::willResignActive, {}, Application::State::Inactive},
        {"background",
         &Application::didEnterBackground,
         {"background"},
         Application::State::Background},
        {"active from background",
         &Application::didBecomeActive,
         {"foreground", "active"},
         Application::State::Active},
        {"background from active",
         &Application::didEnterBackground,
         {"resign", "background"},
         Application::State::Background},
        {"foreground",
         &Application::willEnterForeground,
         {"foreground"},
         Application::State::Inactive},
        {"active", &Application::didBecomeActive, {"active"}, Application::State::Active},
        {"terminate", &Application::terminate, {"terminate"}, Application::State::Terminated},
        {"terminate again", &Application::terminate, {}, Application::State::Terminated},
        {"active after terminate",
         &Application::didBecomeActive,
         {},
         Application::State::Terminated},
    };
    // Each delegate call should come with exactly one notification, so the two counts must match.
    for (const auto& s : steps) {
        (app().*s.event)();
        EXPECT_EQ(takeEvents(), s.delegateEvents) << s.step;
        EXPECT_EQ(takeNotifications().size(), s.delegateEvents.size()) << s.step;
        EXPECT_EQ(app().state(), s.state) << s.step;
    }

    // A second launch, here after termination, returns false and logs.
    LogCapture capture;
    EXPECT_FALSE(app().launch());
    EXPECT_TRUE(capture.contains(QStringLiteral("already launched")));
}

// Emitting QGuiApplication's signal directly plays the platform's part. Active right after launch
// changes nothing and Hidden maps to background. Inactive from Background maps to foreground, and
// Suspended from Active gives resign then background.
TEST_F(ApplicationTest, FollowsTheSystemStateAfterLaunch) {
    if (app().state() != Application::State::NotLaunched) {
        GTEST_SKIP() << "another test in this process launched the application";
    }
    ASSERT_TRUE(app().launch());
    takeEvents();
    takeNotifications();
    const struct {
        Qt::ApplicationState system;
        QStringList delegateEvents;
    } steps[] = {
        {Qt::ApplicationActive, {}},
        {Qt::ApplicationInactive, {"resign"}},
        {Qt::ApplicationHidden, {"background"}},
        {Qt::ApplicationInactive, {"foreground"}},
        {Qt::ApplicationActive, {"active"}},
        {Qt::ApplicationSuspended, {"resign", "background"}},
    };
    for (const auto& s : steps) {
        emit qGuiApp->applicationStateChanged(s.system);
        EXPECT_EQ(takeEvents(), s.delegateEvents) << int(s.system);
    }
}

// Scheme matching ignores case: the handler is registered as Pelmora-Test, the URL is in capitals
// and the removal is in lowercase. openedURLs belongs to the whole process, so only entries after
// before are compared, and it records failed calls too.
TEST_F(ApplicationTest, SchemeHandlersOpenUrlsAndEveryCallIsRecorded) {
    QList<QUrl> handled;
    app().registerSchemeHandler(QStringLiteral("Pelmora-Test"), [&handled](const QUrl& url) {
        handled.append(url);
        return true;
    });
    const qsizetype before = app().openedURLs().size();
    const QUrl mixedCase(QStringLiteral("PELMORA-TEST://photo/1"));
    const QUrl unknown(QStringLiteral("nowhere://x"));
    // StrictMode with a space in the host leaves this URL invalid, so it is refused even though
    // http has a default handler.
    const QUrl malformed(QStringLiteral("http://exa mple.com"), QUrl::StrictMode);

    EXPECT_TRUE(app().canOpenURL(mixedCase));
    EXPECT_FALSE(app().canOpenURL(unknown));
    EXPECT_FALSE(app().canOpenURL(malformed));
    LogCapture capture;
    EXPECT_TRUE(app().openURL(mixedCase));
    EXPECT_FALSE(app().openURL(unknown));
    EXPECT_FALSE(app().openURL(malformed));
    EXPECT_EQ(handled, QList<QUrl>{mixedCase});
    EXPECT_EQ(app().openedURLs().mid(before), (QList<QUrl>{mixedCase, unknown, malformed}));
    // QUrl keeps the scheme in lowercase, which is why the log line names nowhere.
    EXPECT_TRUE(capture.contains(QStringLiteral("no handler for the URL scheme nowhere")));

    app().unregisterSchemeHandler(QStringLiteral("pelmora-test"));
    EXPECT_FALSE(app().canOpenURL(mixedCase));
    EXPECT_FALSE(app().openURL(mixedCase));
    EXPECT_EQ(handled.size(), 1);
}

// openURL returns the handler's result. This handler returns false, so the call fails even though
// it reached the handler.
TEST_F(ApplicationTest, WebAndMailSchemesOpenByDefaultAndCanBeReplaced) {
    for (const char* url : {"http://example.com", "https://example.com", "mailto:a@example.com"}) {
        EXPECT_TRUE(app().canOpenURL(QUrl(QString::fromLatin1(url)))) << url;
    }
    // Replaced before opening: a test must never start a browser.
    QList<QUrl> handled;
    app().registerSchemeHandler(QStringLiteral("http"), [&handled](const QUrl& url) {
        handled.append(url);
        return false;
    });
    EXPECT_FALSE(app().openURL(QUrl(QStringLiteral("http://example.com/page"))));
    EXPECT_EQ(handled, QList<QUrl>{QUrl(QStringLiteral("http://example.com/page"))});
    // Put the desktop handler back for later tests in this process.
    app().registerSchemeHandler(QStringLiteral("http"),
                                [](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

// With a delegate, the URL is passed on and its result returned. Without one, the call returns
// false and logs.
TEST_F(ApplicationTest, HandleOpenUrlGoesToTheDelegate) {
    const QUrl url(QStringLiteral("pelmora-caller:edit:photo"));
    EXPECT_TRUE(app().handleOpenURL(url));
    EXPECT_EQ(takeEvents(), QStringList{QStringLiteral("open pelmora-caller:edit:photo")});
    app().setDelegate(nullptr);
    LogCapture capture;
    EXPECT_FALSE(app().handleOpenURL(url));
    EXPECT_TRUE(capture.contains(QStringLiteral("no application delegate")));
}

// Calls with initial, !initial, !initial and initial give two emissions, each carrying the new
// value, so setting the value already in place emits nothing.
TEST_F(ApplicationTest, StatusBarSignalsOnlyRealChanges) {
    QSignalSpy spy(&app(), &Application::statusBarHiddenChanged);
    const bool initial = app().isStatusBarHidden();
    app().setStatusBarHidden(initial);
    app().setStatusBarHidden(!initial);
    app().setStatusBarHidden(!initial);
    app().setStatusBarHidden(initial);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.at(0).at(0).toBool(), !initial);
    EXPECT_EQ(spy.at(1).at(0).toBool(), initial);
}

}  // namespace
