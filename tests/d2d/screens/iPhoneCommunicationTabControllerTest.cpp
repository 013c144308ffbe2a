// The device-link screen holds the server listening only while it is open: not before it is
// shown, from its first appearance, and no more after Back or its end.
#include "d2d/screens/iPhoneCommunicationTabController.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include "d2d/protocol/AlbumD2DManager.h"
#include "d2d/server/D2DServer.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "platform/core/NotificationCenter.h"
#include "support/PlatformTest.h"

namespace {

constexpr int kWaitMs = 30000;

bool accepts(int port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(kWaitMs);
}

class iPhoneCommunicationTabControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        D2DServer::setLocalAddressOverride(QStringLiteral("192.0.2.9"));
        root = showRoot(new platform::ViewController);
        tab = new iPhoneCommunicationTabController;
        tab->view();
        tab->manager()->setPort(0);
    }
    void TearDown() override {
        D2DServer::setLocalAddressOverride(QString());
        D2DSqliteWrapper::getInstense().close();
        UiTest::TearDown();
    }

    platform::ViewController* root = nullptr;
    QPointer<iPhoneCommunicationTabController> tab;
};

TEST_F(iPhoneCommunicationTabControllerTest, ServerListensFromFirstAppearanceUntilBack) {
    EXPECT_EQ(tab->manager()->d2dServer(), nullptr);  // loaded but not shown: nothing listens
    QObject observer;
    int reloads = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, QStringLiteral("NOTIFICATION_RELOAD_HOME_ALBUMS"),
        [&](const platform::Notification&) { ++reloads; });

    root->presentModalViewControllerAnimated(tab, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab && tab->serverIsRunning(); }, kWaitMs));
    const int port = tab->manager()->d2dServer()->port();
    EXPECT_TRUE(accepts(port));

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
    delete tab.data();
    EXPECT_FALSE(accepts(port));
}

}  // namespace
