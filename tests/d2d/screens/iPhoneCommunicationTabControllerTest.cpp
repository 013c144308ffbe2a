// The device-link screen holds the server listening only while it is open: not before it is
// shown, from its first appearance (once, whatever happens on its tabs), and no more after Back
// or its end. Its tabs, their Back buttons and the Wi-Fi warning. Its end with a chat open.
#include "d2d/screens/iPhoneCommunicationTabController.h"

#include <QPointer>
#include <QTest>

#include <string>

#include <gtest/gtest.h>

#include "d2d/chat/ChatViewController.h"
#include "d2d/protocol/AlbumD2DManager.h"
#include "d2d/protocol/D2DListening.h"
#include "d2d/screens/BonjourListViewController.h"
#include "d2d/screens/D2DScreens.h"
#include "d2d/screens/D2DWifiStatus.h"
#include "d2d/server/D2DServer.h"
#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DNetService.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "d2d/store/D2DUserInfoDO.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBar.h"
#include "shell/widgets/PstActivityIndicator.h"
#include "support/AlertHelpers.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// Upper bound in milliseconds for waiting on the server to start and on the screen to go away.
constexpr int kWaitMs = 30000;

// Probes the port on loopback with up to kWaitMs to wait, used both to see the server listen and
// to see it stopped.
bool accepts(int port) {
    return d2dtest::acceptsOnLoopback(port, kWaitMs);
}

class iPhoneCommunicationTabControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Registers the screen classes before any screen is built.
        D2DScreens::registerClasses();
        // The check reads the fixture's wifi field, so a test can turn Wi-Fi off before presenting
        // the screen.
        D2DWifiStatus::setCheck([this] { return wifi; });
        D2DServer::setLocalAddressOverride(QStringLiteral("192.0.2.9"));
        // Every status notice the manager posts increments statusNotices, which lets a test prove
        // the server did not start again.
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, QString(AlbumD2DManager::kStatusNotification),
            [this](const platform::Notification&) { ++statusNotices; });
        root = showRoot(new platform::ViewController);
        tab = new iPhoneCommunicationTabController;
        // The view is loaded but the screen is not presented, so tests can see that loading alone
        // starts no server.
        tab->view();
        // Port 0 asks for any free port, set before the first appearance starts the server.
        tab->manager()->setPort(0);
    }
    void TearDown() override {
        // Answers every alert still up, one after another until none is visible, so none outlives
        // the test.
        while (testsupport::visibleAlert()) {
            testsupport::answerAlert(0);
        }
        platform::NotificationCenter::defaultCenter().removeObserver(&observer);
        // The Wi-Fi check and the address override are cleared before the store is closed and the
        // base teardown runs.
        D2DWifiStatus::setCheck({});
        D2DServer::setLocalAddressOverride(QString());
        D2DSqliteWrapper::getInstense().close();
        UiTest::TearDown();
    }

    // The text of the activity display while it shows, else empty.
    static QString activityShown() {
        PstActivityIndicator* indicator = PstActivityIndicator::existingIndicator();
        // An indicator that is detached or fully transparent counts as not showing.
        if (!indicator || !indicator->superview() || indicator->alpha() == 0) {
            return {};
        }
        return indicator->subMessageLabel()->text();
    }
    // Presents the screen, waits for its server, then lets pending UI work finish before a test
    // goes on.
    void presentTab() {
        root->presentModalViewControllerAnimated(tab, false);
        // The QPointer check comes first because the screen may already have been destroyed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab && tab->serverIsRunning(); }, kWaitMs));
        testsupport::settle();
    }

    bool wifi = true;
    QObject observer;
    int statusNotices = 0;
    platform::ViewController* root = nullptr;
    // QPointer turns null once the screen is deleted, which tests use to see that it closed and
    // went away.
    QPointer<iPhoneCommunicationTabController> tab;
};

TEST_F(iPhoneCommunicationTabControllerTest, ServerListensFromFirstAppearanceUntilBack) {
    EXPECT_EQ(tab->manager()->d2dServer(), nullptr);  // loaded but not shown: nothing listens
    // This local observer shadows the fixture's and counts only the home-album reload notices.
    QObject observer;
    int reloads = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, QStringLiteral("NOTIFICATION_RELOAD_HOME_ALBUMS"),
        [&](const platform::Notification&) { ++reloads; });

    root->presentModalViewControllerAnimated(tab, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab && tab->serverIsRunning(); }, kWaitMs));
    const int port = tab->manager()->d2dServer()->port();
    EXPECT_TRUE(accepts(port));

    // Closing posts one reload notice and stops the server before the screen goes away.
    tab->closeCommucationFunctions();
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(accepts(port));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab.isNull(); }, kWaitMs));  // closed and gone
    platform::NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST_F(iPhoneCommunicationTabControllerTest, ItsEndStopsTheServer) {
    root->presentModalViewControllerAnimated(tab, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab && tab->serverIsRunning(); }, kWaitMs));
    const int port = tab->manager()->d2dServer()->port();
    // Deleting the screen with no close call must still stop the listener.
    delete tab.data();
    EXPECT_FALSE(accepts(port));
}

TEST_F(iPhoneCommunicationTabControllerTest, TabsInOrderEachWithBackOnItsRoot) {
    const QStringList titles{platform::localizedString(QStringLiteral("WIFI")),
                             platform::localizedString(QStringLiteral("PC transfer")),
                             platform::localizedString(QStringLiteral("Profile"))};
    // Three tabs, the first a navigation stack with the Bonjour list on top; each root carries a
    // localized Back button.
    ASSERT_EQ(tab->viewControllers().size(), 3);
    EXPECT_EQ(tab->selectedIndex(), 0);
    EXPECT_TRUE(qobject_cast<BonjourListViewController*>(
        qobject_cast<platform::NavigationController*>(tab->viewControllers()[0])
            ->topViewController()));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tab->tabBar()->titleLabelAtIndex(i)->text(), titles[i]);
        auto* navigation = qobject_cast<platform::NavigationController*>(tab->viewControllers()[i]);
        ASSERT_NE(navigation, nullptr);
        platform::BarButtonItem* back =
            navigation->viewControllers().first()->navigationItem()->leftBarButtonItem();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->title(), platform::localizedString(QStringLiteral("back")));
    }
}

TEST_F(iPhoneCommunicationTabControllerTest, LoadingShowsUntilShownAndTheServerStartsOnce) {
    // "Loading..." shows from the view's load until the screen appears and its server runs.
    EXPECT_EQ(activityShown(), platform::localizedString(QStringLiteral("Loading...")));
    presentTab();
    EXPECT_TRUE(activityShown().isEmpty());
    EXPECT_EQ(testsupport::visibleAlert(), nullptr);  // Wi-Fi is on
    const int port = tab->manager()->d2dServer()->port();
    // Waits until the manager's address carries the bound port, so every start-up notice has been
    // counted before the snapshot.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tab->manager()->httpServerAddress().contains(QString::number(port)); },
        kWaitMs));
    // Since each start posts a status notice, an unchanged count after all the moves below shows
    // the server was not started again.
    const int notices = statusNotices;

    // Other tabs, a chat pushed on the list and left again, a screen over the whole tab screen.
    tab->setSelectedIndex(1);
    tab->setSelectedIndex(2);
    tab->setSelectedIndex(0);
    auto* browser = qobject_cast<platform::NavigationController*>(tab->selectedViewController());
    ASSERT_NE(browser, nullptr);
    browser->pushViewControllerAnimated(new platform::ViewController, false);
    browser->popViewControllerAnimated(false);
    // A modal screen over the whole tab screen, dismissed at once, must not stop or restart the
    // server.
    tab->presentModalViewControllerAnimated(new platform::ViewController, false);
    tab->dismissModalViewControllerAnimated(false);
    testsupport::settle();
    EXPECT_EQ(statusNotices, notices);  // every start posts a status
    EXPECT_EQ(tab->manager()->d2dServer()->port(), port);
    EXPECT_TRUE(accepts(port));
}

TEST_F(iPhoneCommunicationTabControllerTest, WithoutWifiTheScreenWarnsOnceShown) {
    wifi = false;
    presentTab();
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), platform::localizedString(QStringLiteral("No Wifi Connection")));
    EXPECT_EQ(alert->message(),
              platform::localizedString(QStringLiteral("No Wifi Connection detail")));
    EXPECT_TRUE(testsupport::answerAlertWithTitle(platform::localizedString(QStringLiteral("OK"))));
    // Answering the alert leaves the screen presented by root.
    EXPECT_EQ(tab->presentingViewController(), root);  // the alert changes nothing else
}

TEST_F(iPhoneCommunicationTabControllerTest, BackOfAnyTabClosesTheScreen) {
    presentTab();
    const int port = tab->manager()->d2dServer()->port();
    tab->setSelectedIndex(2);
    auto* profileTab = qobject_cast<platform::NavigationController*>(tab->selectedViewController());
    // Back on the profile tab's root closes the screen, stops the listener, and the screen is then
    // destroyed.
    profileTab->topViewController()->navigationItem()->leftBarButtonItem()->sendAction();
    EXPECT_FALSE(accepts(port));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab.isNull(); }, kWaitMs));
}

// How the screen goes with a chat open on its peer list: by itself, or with what presents it as
// the application's end takes the whole stack.
struct TabEnd {
    const char* name;
    // Ends the screen; each entry uses only one of root and tab.
    void (*end)(platform::ViewController* root, iPhoneCommunicationTabController* tab);
};

// Deleting the screen alone, or deleting root, which takes the presented screen with it.
const TabEnd kTabEnds[] = {
    {"TheScreenItself",
     [](platform::ViewController*, iPhoneCommunicationTabController* tab) { delete tab; }},
    {"WhatPresentsIt",
     [](platform::ViewController* root, iPhoneCommunicationTabController*) { delete root; }},
};

class iPhoneCommunicationTabControllerEndTest : public iPhoneCommunicationTabControllerTest,
                                                public ::testing::WithParamInterface<TabEnd> {};

TEST_P(iPhoneCommunicationTabControllerEndTest, WithAChatOpenItGoesWholeAndClosesNothing) {
    presentTab();
    auto peer = std::make_shared<D2DUserInfoDO>();
    peer->setDeviceID(QStringLiteral("peer-device"));
    peer->setUserName(QStringLiteral("Bea"));
    peer->setUserSex(QStringLiteral("1"));
    ASSERT_TRUE(D2DLogicService().insertUserInfo(*peer));
    auto entry = std::make_shared<D2DNetService>();
    entry->setUserInfo(peer);
    // A selected entry with a stored peer pushes a chat onto the first tab and hands the entry to
    // the manager's send controller; the browser argument is null.
    tab->bonjourBrowserDidSelectedInstance(nullptr, entry);
    testsupport::settle();
    auto* list = qobject_cast<platform::NavigationController*>(tab->viewControllers().first());
    ASSERT_NE(list, nullptr);
    const QPointer<ChatViewController> chat =
        qobject_cast<ChatViewController*>(list->topViewController());
    ASSERT_FALSE(chat.isNull());
    // QPointers to the manager and the chat show whether each was destroyed along with the screen.
    const QPointer<AlbumD2DManager> manager = tab->manager();
    ASSERT_EQ(manager->sendMessageController()->dService(), entry);

    // Captures the log across the end to check that the manager was not asked to end the chat
    // view.
    const LogCapture log;
    GetParam().end(root, tab);
    EXPECT_TRUE(tab.isNull());
    EXPECT_TRUE(chat.isNull());
    EXPECT_TRUE(manager.isNull());
    // Lets deferred work run before the log is checked, so late calls are caught too.
    testsupport::settle();
    EXPECT_FALSE(log.contains(QStringLiteral("endSendMessageView")))
        << "the end went back to the manager: "
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

// Each instance is named after its end, e.g. Ends/...TheScreenItself.
INSTANTIATE_TEST_SUITE_P(Ends, iPhoneCommunicationTabControllerEndTest,
                         ::testing::ValuesIn(kTabEnds),
                         [](const ::testing::TestParamInfo<TabEnd>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
