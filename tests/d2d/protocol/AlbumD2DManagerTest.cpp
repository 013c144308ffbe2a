// The application's manager: the server listens only between startServer and stopServer (or the
// manager's end), and the status texts follow the server.
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include "d2d/protocol/AlbumD2DManager.h"
#include "d2d/protocol/D2DListening.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "support/PlatformTest.h"

namespace {

// One generous wait for connections, the address lookup and status notices alike.
constexpr int kWaitMs = 30000;

// True only if a loopback connection succeeds within kWaitMs.
bool accepts(int port) {
    return d2dtest::acceptsOnLoopback(port, kWaitMs);
}

class AlbumD2DManagerTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // A fixed address from the documentation range makes the "visit" text predictable;
        // TearDown clears it again.
        D2DServer::setLocalAddressOverride(QStringLiteral("192.0.2.9"));
        // Records every status notice's userInfo in posting order; a failed start's notice records
        // as an empty map.
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, QString(AlbumD2DManager::kStatusNotification),
            [this](const platform::Notification& notification) {
                posted.append(notification.userInfo);
            });
    }
    void TearDown() override {
        // The observer goes before the override is cleared, so no late notice lands in a finished
        // fixture.
        platform::NotificationCenter::defaultCenter().removeObserver(&observer);
        D2DServer::setLocalAddressOverride(QString());
        PlatformTest::TearDown();
    }

    // The texts a status notice carries.
    static QStringList texts(const QVariantMap& notice) {
        // An empty list when the key is absent, as in a failed start's empty notice.
        return notice.value(QString(AlbumD2DManager::kStatusObjectKey)).toStringList();
    }

    QObject observer;
    QList<QVariantMap> posted;
};

TEST_F(AlbumD2DManagerTest, TheServerListensOnlyWhileTheScreensHoldItStarted) {
    auto manager = std::make_unique<AlbumD2DManager>();
    // Port 0 lets the system choose a free port, read back afterwards from server->port().
    manager->setPort(0);
    EXPECT_EQ(manager->d2dServer(), nullptr);  // nothing listens before the screens start it
    ASSERT_TRUE(manager->startServer());
    D2DServer* server = manager->d2dServer();
    const int port = server->port();
    EXPECT_TRUE(accepts(port));
    // Starting again keeps the same server and port.
    ASSERT_TRUE(manager->startServer());
    EXPECT_EQ(manager->d2dServer(), server);
    EXPECT_EQ(server->port(), port);
    manager->stopServer();
    // After stopServer the manager keeps the same server object, now stopped, and the port refuses
    // connections.
    EXPECT_FALSE(server->isRunning());
    EXPECT_FALSE(accepts(port));
    ASSERT_TRUE(manager->startServer());
    const int again = manager->d2dServer()->port();
    EXPECT_TRUE(accepts(again));
    // Destroying the manager stops its server as well, so the last port refuses too.
    manager.reset();  // the screens closed
    EXPECT_FALSE(accepts(again));
}

TEST_F(AlbumD2DManagerTest, TheStatusTellsRunningThenTheAddressOnceKnown) {
    AlbumD2DManager manager;
    manager.setPort(0);
    ASSERT_TRUE(manager.startServer());
    ASSERT_FALSE(posted.isEmpty());
    const QString running = platform::localizedString(QStringLiteral("http server is running"));
    EXPECT_EQ(texts(posted.first()).value(0), running);
    const QString visit =
        platform::localizedString(QStringLiteral("visit %@"))
            .replace(QStringLiteral("%@"),
                     QStringLiteral("192.0.2.9:%1").arg(manager.d2dServer()->port()));
    // The address arrives after the running text, so the test waits for a later notice that
    // carries both.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return texts(posted.last()) == QStringList{running, visit};
        },
        kWaitMs));
    EXPECT_EQ(manager.httpServerAddress(), visit);
    EXPECT_EQ(manager.httpServerStatus(), running);
}

TEST_F(AlbumD2DManagerTest, AServerThatCannotListenPostsAStatusWithoutTexts) {
    QTcpServer taken;
    // Holds a port on every IPv4 address so the manager's server cannot bind it.
    ASSERT_TRUE(taken.listen(QHostAddress::AnyIPv4));
    AlbumD2DManager manager;
    manager.setPort(taken.serverPort());
    EXPECT_FALSE(manager.startServer());
    ASSERT_EQ(posted.size(), 1);
    // A failed start posts exactly one notice, and it is empty.
    EXPECT_TRUE(posted.first().isEmpty());
    // The address lookup answering later does not make it running, nor send anyone to the port
    // another program holds.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !manager.d2dServer()->localIP().isEmpty(); }, kWaitMs));
    // Lets any notice queued by the late address lookup arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(posted.size(), 1);
    EXPECT_TRUE(manager.httpServerStatus().isEmpty());
    EXPECT_TRUE(manager.httpServerAddress().isEmpty());
}

}  // namespace
