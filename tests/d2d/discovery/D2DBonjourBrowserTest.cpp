/*
 * Tests discovery with the Bonjour browser against a private avahi-daemon. Three servers publish
 * HTTP services in the quivra.local. domain, and the second server using a duplicate name is
 * renamed with " (2)" added. Two browsers each find all three services with port, host name and
 * loopback address, and one service can be looked up by "host:port". None is listed for display
 * without a profile, and a server that stops is dropped. SetUp skips when the daemon's directory
 * holds a why-not file or lacks its bus socket; otherwise it points D-Bus there and draws a random
 * name suffix.
 */
#include "d2d/discovery/D2DBonjourBrowser.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include "d2d/server/D2DServer.h"
#include "support/PlatformTest.h"

namespace {

// Runs against the private avahi-daemon on the loopback interface that the test run starts
// (scripts/avahi-loopback.sh); skips, saying why, where it cannot run.
class D2DBonjourBrowserTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        const QString dir = QStringLiteral(PELMORA_AVAHI_DIR);
        QFile whyNot(dir + QStringLiteral("/why-not"));
        // The why-not file is checked first so its recorded reason, not the generic one, is what
        // the skip reports.
        if (whyNot.open(QIODevice::ReadOnly)) {
            GTEST_SKIP() << "peer discovery not tested: " << whyNot.readAll().trimmed().constData();
        }
        if (!QFile::exists(dir + QStringLiteral("/bus.sock"))) {
            GTEST_SKIP() << "peer discovery not tested: no avahi-daemon on the loopback interface "
                            "(run the tests with ctest, which starts it)";
        }
        // Set in SetUp, before any server or browser of the test exists, so both reach the private
        // daemon rather than the machine's own.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir.toUtf8() + "/bus.sock");
        // Names of this run only, so concurrent or earlier runs never answer for us.
        suffix = QString::number(QRandomGenerator::global()->generate(), 16);
    }

    // Listens on loopback only. A failed start marks the test failed but still returns the server.
    std::unique_ptr<D2DServer> publish(const QString& name) {
        auto server = std::make_unique<D2DServer>();
        server->setListenAddress(QHostAddress::LocalHost);
        server->setServiceName(name);
        EXPECT_TRUE(server->start());
        return server;
    }

    // Searches one type in one domain, with no custom domains and both flags off. The caller owns
    // the result; the test wraps it in a unique_ptr.
    static D2DBonjourBrowser* browse() {
        return D2DBonjourBrowser::
            initForTypeInDomainCustomDomainsShowDisclosureIndicatorsShowCancelButton(
                QStringLiteral("_http._tcp."), QStringLiteral("quivra.local."), {}, false, false);
    }

    // Linear search by service name; null when nothing matches, so it also serves as a presence
    // check inside wait loops.
    static std::shared_ptr<D2DNetService> entryNamed(D2DBonjourBrowser* browser,
                                                     const QString& name) {
        for (const auto& entry : browser->list()->userinfos()) {
            if (entry->netService()->name() == name) {
                return entry;
            }
        }
        return nullptr;
    }

    QString suffix;
};

TEST_F(D2DBonjourBrowserTest, InstancesFindEachOtherAndAConflictingNameIsRenamed) {
    const QString peerName = QStringLiteral("Pelmora Peer ") + suffix;
    const QString otherName = QStringLiteral("Pelmora Other ") + suffix;
    auto peer = publish(peerName);
    auto other = publish(otherName);
    auto twin = publish(peerName);
    // Up to 10 s for the daemon to rename the duplicate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return twin->publishedName() != peerName; }, 10000))
        << "the second service of the same name was not renamed";
    EXPECT_EQ(twin->publishedName(), peerName + QStringLiteral(" (2)"));
    EXPECT_EQ(peer->publishedName(), peerName);

    std::unique_ptr<D2DBonjourBrowser> first(browse());
    std::unique_ptr<D2DBonjourBrowser> second(browse());
    // Reads the twin's published name on every call, so the check follows the name the daemon gave
    // it.
    const auto foundAll = [&](D2DBonjourBrowser* browser) {
        return entryNamed(browser, peerName) && entryNamed(browser, otherName) &&
               entryNamed(browser, twin->publishedName());
    };
    // Both browsers must see all three services within 20 s.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return foundAll(first.get()) && foundAll(second.get()); }, 20000));
    const auto found = entryNamed(first.get(), otherName);
    EXPECT_EQ(found->netService()->port(), other->port());
    EXPECT_FALSE(found->netService()->hostName().isEmpty());
    EXPECT_TRUE(found->netService()->addresses().contains(QHostAddress(QHostAddress::LocalHost)));
    EXPECT_EQ(entryNamed(second.get(), twin->publishedName())->netService()->port(), twin->port());
    EXPECT_EQ(first->searchD2DServiceByHost(
                  QStringLiteral("%1:%2").arg(found->netService()->hostName()).arg(other->port())),
              found);

    // Only resolved peers whose profile arrived are listed; nothing has arrived here.
    EXPECT_TRUE(first->list()->displayServices().isEmpty());

    // The name is copied before the reset, since the twin can no longer be asked once it is gone.
    const QString twinName = twin->publishedName();
    twin.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !entryNamed(first.get(), twinName); }, 20000))
        << "a service that went away stayed in the list";
}

}  // namespace
