// The "PC transfer" page against a real server on this machine: the address and this run's
// credential while it runs, "Service is not running" with the refresh button when it cannot
// listen, the Wi-Fi warning when no network is up.
#include "d2d/screens/ServerStatusViewController.h"

#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include "d2d/protocol/AlbumD2DManager.h"
#include "d2d/server/D2DServer.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/PlatformTest.h"

namespace {

// Upper bound in milliseconds for waits on the server starting and its status notices reaching the
// page.
constexpr int kWaitMs = 30000;

class ServerStatusViewControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Fixes the address the page shows so the expected "visit" text can be built; TearDown
        // clears it again.
        D2DServer::setLocalAddressOverride(QStringLiteral("192.0.2.9"));
        // The check reads the fixture's wifi field at call time, so a test switches Wi-Fi by
        // setting the field and calling refresh.
        status.setWifiCheck([this] { return wifi; });
    }
    void TearDown() override {
        D2DServer::setLocalAddressOverride(QString());
        UiTest::TearDown();
    }

    // Localized text for a key, the same lookup the page uses for its labels.
    static QString text(const char* key) { return platform::localizedString(QLatin1String(key)); }

    bool wifi = true;
    AlbumD2DManager manager;
    ServerStatusViewController status;
};

TEST_F(ServerStatusViewControllerTest, RunningServerShowsItsAddressAndThisRunsCredential) {
    // Port 0 asks for any free port; the one actually bound is read back from d2dServer()->port().
    manager.setPort(0);
    status.setManager(&manager);  // before the start: its notices must still arrive
    ASSERT_TRUE(manager.startServer());
    const QString visit =
        text("visit %@")
            .replace(QStringLiteral("%@"),
                     QStringLiteral("192.0.2.9:%1").arg(manager.d2dServer()->port()));
    // The info label is filled from the server's notice, so the test polls for it instead of
    // checking once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status.serverInfoLabelText() == visit; }, kWaitMs));
    EXPECT_EQ(status.serverStatusLabelText(), text("http server is running"));
    const QString user = manager.d2dServer()->webAlbumUser();
    const QString password = manager.d2dServer()->webAlbumPassword();
    ASSERT_FALSE(password.isEmpty());
    EXPECT_TRUE(status.credentialLabelText().contains(user));
    EXPECT_TRUE(status.credentialLabelText().contains(password));
    // While the server runs the refresh button stays hidden; it shows only when something is
    // wrong.
    EXPECT_TRUE(status.refreshButtonHidden());

    // A new start makes a new credential, and the page shows that one.
    status.refresh();
    // refresh starts the server again, which makes a new password; it must differ from the first
    // run's.
    const QString next = manager.d2dServer()->webAlbumPassword();
    ASSERT_FALSE(next.isEmpty());
    EXPECT_NE(next, password);
    EXPECT_TRUE(status.credentialLabelText().contains(next));

    // Without a network the address is useless, and so is the credential.
    wifi = false;
    // With Wi-Fi off, refresh puts the warning in the info label, empties the credential and shows
    // refresh.
    status.refresh();
    EXPECT_EQ(status.serverInfoLabelText(), text("No Wifi Connection"));
    EXPECT_TRUE(status.credentialLabelText().isEmpty());
    EXPECT_FALSE(status.refreshButtonHidden());
}

TEST_F(ServerStatusViewControllerTest, ServerThatCannotListenOffersRefresh) {
    // Holding a port on all IPv4 addresses keeps the server from binding the same port.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::AnyIPv4));
    manager.setPort(taken.serverPort());
    status.setManager(&manager);
    // The failed start still reaches the page through setManager: not-running text, empty info and
    // credential, visible refresh.
    EXPECT_FALSE(manager.startServer());
    EXPECT_EQ(status.serverStatusLabelText(), text("Service is not running"));
    EXPECT_TRUE(status.serverInfoLabelText().isEmpty());
    EXPECT_TRUE(status.credentialLabelText().isEmpty());
    EXPECT_FALSE(status.refreshButtonHidden());

    // Refresh while the port is still taken fails again and keeps the button.
    status.refresh();
    EXPECT_FALSE(status.refreshButtonHidden());

    // Once the port is free, the next refresh starts the server and hides the button.
    taken.close();
    status.refresh();
    EXPECT_TRUE(status.refreshButtonHidden());
    EXPECT_EQ(status.serverStatusLabelText(), text("http server is running"));
}

TEST_F(ServerStatusViewControllerTest, NoWifiShowsTheWarningAndKeepsRefresh) {
    // Wi-Fi is off before setManager, so the warning shows at once and a later successful start
    // does not replace it.
    wifi = false;
    manager.setPort(0);
    status.setManager(&manager);
    EXPECT_EQ(status.serverInfoLabelText(), text("No Wifi Connection"));
    EXPECT_FALSE(status.refreshButtonHidden());
    ASSERT_TRUE(manager.startServer());
    EXPECT_EQ(status.serverInfoLabelText(), text("No Wifi Connection"));
    status.refresh();
    EXPECT_FALSE(status.refreshButtonHidden());
}

TEST_F(ServerStatusViewControllerTest, OnlyANoticeOfTwoTextsIsShownAndNoneMeansNotRunning) {
    const QString notRunning = text("Service is not running");
    // Builds a notice map holding one object under the manager's status key.
    const auto notice = [](const QVariant& object) {
        return QVariantMap{{QString(AlbumD2DManager::kStatusObjectKey), object}};
    };
    const struct {
        const char* name;
        QVariantMap notice;
        QString status;
        QString info;
        bool refreshHidden;
    } cases[] = {
        {"TwoTexts", notice(QStringList{"c", "d"}), "c", "d", true},
        {"ThreeTexts", notice(QStringList{"c", "d", "e"}), "a", "b", true},
        {"OneText", notice(QStringList{"c"}), "a", "b", true},
        {"NotAList", notice(7), "a", "b", true},
        {"NoObject", QVariantMap(), notRunning, QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page per case keeps the texts of one case from carrying into the next.
        ServerStatusViewController page;
        page.setWifiCheck([] { return true; });
        page.view();
        // Every case first sets "a" and "b", so a notice that is ignored leaves exactly these
        // texts.
        page.updateHttpServerStatus(notice(QStringList{"a", "b"}));
        page.updateHttpServerStatus(c.notice);
        EXPECT_EQ(page.serverStatusLabel()->text(), c.status);
        EXPECT_EQ(page.serverInfoLabel()->text(), c.info);
        EXPECT_EQ(page.refreshButton()->isHidden(), c.refreshHidden);
    }
}

}  // namespace
