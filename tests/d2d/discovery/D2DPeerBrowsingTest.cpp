// Discovery on a real daemon: services found, resolved into peer entries and gone again, and the
// manager listing a discovered peer with no screen at all.
#include "d2d/discovery/D2DPeerBrowsing.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include "d2d/protocol/D2DManager.h"
#include "d2d/protocol/D2DPeerProcess.h"
#include "d2d/server/D2DServer.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "support/PlatformTest.h"

namespace {

// Runs against the private avahi-daemon on the loopback interface that the test run starts
// (scripts/avahi-loopback.sh); skips, saying why, where it cannot run.
class D2DPeerBrowsingTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        const QString dir = QStringLiteral(PELMORA_AVAHI_DIR);
        QFile whyNot(dir + QStringLiteral("/why-not"));
        if (whyNot.open(QIODevice::ReadOnly)) {
            GTEST_SKIP() << "peer discovery not tested: " << whyNot.readAll().trimmed().constData();
        }
        if (!QFile::exists(dir + QStringLiteral("/bus.sock"))) {
            GTEST_SKIP() << "peer discovery not tested: no avahi-daemon on the loopback interface "
                            "(run the tests with ctest, which starts it)";
        }
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir.toUtf8() + "/bus.sock");
        // Names of this run only, so concurrent or earlier runs never answer for us.
        suffix = QString::number(QRandomGenerator::global()->generate(), 16);
    }

    std::unique_ptr<D2DServer> publish(const QString& name) {
        auto server = std::make_unique<D2DServer>();
        server->setListenAddress(QHostAddress::LocalHost);
        server->setServiceName(name);
        EXPECT_TRUE(server->start());
        return server;
    }

    // The device link's discovery, feeding a model of its own.
    struct Discovery {
        D2DPeerModel model;
        D2DPeerBrowsing browsing{&model};
        Discovery() {
            browsing.setResolvesFoundServices(true);
            EXPECT_TRUE(browsing.searchForServicesOfTypeInDomain(QStringLiteral("_http._tcp."),
                                                                 QStringLiteral("quivra.local.")));
        }
    };
    static std::unique_ptr<Discovery> browse() { return std::make_unique<Discovery>(); }

    static std::shared_ptr<D2DNetService> entryNamed(Discovery* browser, const QString& name) {
        for (const auto& entry : browser->model.userinfos()) {
            if (entry->netService()->name() == name) {
                return entry;
            }
        }
        return nullptr;
    }

    QString suffix;
};

TEST_F(D2DPeerBrowsingTest, InstancesFindEachOtherAndAConflictingNameIsRenamed) {
    const QString peerName = QStringLiteral("Pelmora Peer ") + suffix;
    const QString otherName = QStringLiteral("Pelmora Other ") + suffix;
    auto peer = publish(peerName);
    auto other = publish(otherName);
    auto twin = publish(peerName);
    ASSERT_TRUE(QTest::qWaitFor([&] { return twin->publishedName() != peerName; }, 10000))
        << "the second service of the same name was not renamed";
    EXPECT_EQ(twin->publishedName(), peerName + QStringLiteral(" (2)"));
    EXPECT_EQ(peer->publishedName(), peerName);

    const auto first = browse();
    const auto second = browse();
    const auto foundAll = [&](Discovery* browser) {
        return entryNamed(browser, peerName) && entryNamed(browser, otherName) &&
               entryNamed(browser, twin->publishedName());
    };
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return foundAll(first.get()) && foundAll(second.get()); }, 20000));
    const auto found = entryNamed(first.get(), otherName);
    EXPECT_EQ(found->netService()->port(), other->port());
    EXPECT_FALSE(found->netService()->hostName().isEmpty());
    EXPECT_TRUE(found->netService()->addresses().contains(QHostAddress(QHostAddress::LocalHost)));
    EXPECT_EQ(entryNamed(second.get(), twin->publishedName())->netService()->port(), twin->port());
    EXPECT_EQ(first->model.searchD2DServiceByHost(
                  QStringLiteral("%1:%2").arg(found->netService()->hostName()).arg(other->port())),
              found);

    // Only resolved peers whose profile arrived are listed; nothing has arrived here.
    EXPECT_TRUE(first->model.displayServices().isEmpty());

    const QString twinName = twin->publishedName();
    twin.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !entryNamed(first.get(), twinName); }, 20000))
        << "a service that went away stayed in the list";
}

// The daemon may tell of one service twice (on two interfaces, or announced again): the second
// resolve finds the entry the first made and makes none of its own.
TEST_F(D2DPeerBrowsingTest, AServiceResolvedTwiceIsOneEntry) {
    const QString name = QStringLiteral("Pelmora Twice ") + suffix;
    auto peer = publish(name);
    const auto discovery = browse();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return entryNamed(discovery.get(), name) != nullptr; }, 20000));
    const auto first = entryNamed(discovery.get(), name);

    auto again = std::make_shared<platform::NetService>(QStringLiteral("quivra.local."),
                                                        QStringLiteral("_http._tcp."), name);
    discovery->browsing.netServiceBrowserDidFindServiceMoreComing(nullptr, again, false);
    // Resolved: its port known and the browsing no longer its delegate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->delegate() == nullptr; }, 20000))
        << "the service found again was not resolved";
    ASSERT_EQ(again->port(), peer->port());
    int entries = 0;
    for (const auto& entry : discovery->model.userinfos()) {
        entries += entry->netService()->name() == name ? 1 : 0;
    }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(entryNamed(discovery.get(), name), first);
}

// The manager alone, as a headless device runs it: another device is found, asked for its
// profile, listed and trusted, and forgotten when it goes, each step announced by the model.
TEST_F(D2DPeerBrowsingTest, TheManagerListsADiscoveredPeerWithNoScreen) {
    D2DPeerProcess peer({QStringLiteral("--discover")});
    ASSERT_TRUE(peer.ready()) << peer.seen.join(QLatin1Char('\n')).toStdString();
    {
        D2DManager manager;
        QList<std::shared_ptr<D2DNetService>> added;
        QList<std::shared_ptr<D2DNetService>> removed;
        QObject::connect(manager.peerModel(), &D2DPeerModel::entryAdded, &manager,
                         [&](const auto& entry) { added.append(entry); });
        QObject::connect(manager.peerModel(), &D2DPeerModel::entryRemoved, &manager,
                         [&](const auto& entry) { removed.append(entry); });
        manager.startBrowser();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return manager.confirmedEntry(peer.deviceID, QHostAddress::LocalHost) != nullptr;
            },
            D2DPeerProcess::kDeadlineMs))
            << "the peer was not listed";
        const auto entry = manager.confirmedEntry(peer.deviceID);
        EXPECT_TRUE(added.contains(entry));
        EXPECT_TRUE(manager.displayServices().contains(entry));
        // Other runs' services on the same daemon may come and go meanwhile.
        EXPECT_FALSE(removed.contains(entry));

        peer.send(QStringLiteral("quit"));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return removed.contains(entry); }, D2DPeerProcess::kDeadlineMs))
            << "the peer that went away was not removed";
        EXPECT_EQ(manager.confirmedEntry(peer.deviceID), nullptr);
        EXPECT_FALSE(manager.userinfos().contains(entry));
        EXPECT_FALSE(manager.displayServices().contains(entry));
    }
    D2DSqliteWrapper::getInstense().close();
}

}  // namespace
