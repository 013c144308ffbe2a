// What the user is told at launch when the main database or the credential store was found
// damaged while starting.
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/PelmoraAppDelegate.h"
#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/Sandbox.h"
#include "platform/services/CredentialStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "shell/storage/BaseMgrService.h"
#include "shell/storage/PubDBService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "support/AlertHelpers.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// One launch case: which of the main database and the credential store is damaged beforehand; name
// becomes the test's suffix.
struct RepairCase {
    const char* name;
    bool damagedDatabase;
    bool damagedCredentials;
};

class PelmoraAppDelegateRepairTest : public testsupport::UiTest,
                                     public testing::WithParamInterface<RepairCase> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Records left by earlier tests of this process are not this launch's news.
        static_cast<void>(BaseMgrService::takeDamagedDatabaseCopy());
        static_cast<void>(platform::CredentialStore::takeDamageFound());
        // Each launch starts from a fresh runtime status.
        cache().setRuntimeStatusDO(std::make_shared<RuntimeStatusDO>());
        m_delegate = std::make_unique<PelmoraAppDelegate>(window());
        platform::Application::sharedApplication().setDelegate(m_delegate.get());
    }
    void TearDown() override {
        // The application loses its pointer before the delegate it points to is destroyed.
        platform::Application::sharedApplication().setDelegate(nullptr);
        m_delegate.reset();
        UiTest::TearDown();
    }

    static PubDataObjectCache& cache() { return PubDataObjectCache::sharedPubDataObjectCache(); }

    // Title and message of each alert shown, each answered with its only button: waits for
    // `expected` alerts, then lets pending work run, so one more would be seen as well.
    static QStringList answerAlerts(int expected) {
        // A 10 ms timer polls for a visible alert, records it as "title | message" and answers it
        // with button 0. Any alert raised after that is caught on a later tick, in the order
        // shown.
        QStringList shown;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&shown] {
            if (platform::AlertView* alert = testsupport::visibleAlert()) {
                shown.append(alert->title() + QStringLiteral(" | ") + alert->message());
                testsupport::answerAlert(0);
            }
        });
        poll.start();
        // With expected 0 (the Sound case) the wait ends at once, and only settle gives an
        // unexpected alert the chance to be recorded and fail the size check.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.size() >= expected; }, 5000));
        testsupport::settle();
        return shown;
    }

    std::unique_ptr<PelmoraAppDelegate> m_delegate;
};

// Truncate replaces any earlier contents; true only when every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

TEST_P(PelmoraAppDelegateRepairTest, DamageFoundWhileStartingIsToldOnceTheHomeScreenShows) {
    const RepairCase& c = GetParam();
    // The lock is switched on before launch, so the credential cases can show it being turned off.
    ASSERT_TRUE(cache().settingDO()->setProtectPass(QStringLiteral("1234")));
    ASSERT_TRUE(cache().settingDO()->setHasPassProtect(true));
    if (c.damagedCredentials) {
        // Text that is not in the store's format replaces the credential file.
        ASSERT_TRUE(writeFile(platform::CredentialStore::defaultFilePath(), "not a store"));
    }
    if (c.damagedDatabase) {
        ASSERT_TRUE(QDir().mkpath(platform::Sandbox::documentsPath()));
        // 4096 bytes of a single repeated value replace the database file, so it is found damaged
        // at launch.
        ASSERT_TRUE(writeFile(BaseMgrService::databasePath(), QByteArray(4096, '\x5a')));
    }
    LogCapture log;  // the damage is logged; keeps the test output quiet
    ASSERT_TRUE(m_delegate->applicationDidFinishLaunchingWithOptions({}));
    ASSERT_NE(m_delegate->rootController(), nullptr);
    // Alerts may only appear after launch returns, not while it runs.
    EXPECT_EQ(testsupport::visibleAlert(), nullptr) << "told after the launch, not during it";

    QStringList expected;
    // Order matters: the database alert is expected before the lock-reset alert, and they are
    // compared by position.
    if (c.damagedDatabase) {
        expected << platform::localizedString(QStringLiteral("LAUNCH_DatabaseRepaired_Title"));
    }
    if (c.damagedCredentials) {
        expected << platform::localizedString(QStringLiteral("LAUNCH_LockReset_Title"));
    }
    const QStringList shown = answerAlerts(int(expected.size()));
    ASSERT_EQ(shown.size(), expected.size()) << shown.join('\n').toStdString();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Only the title is compared; the separator keeps a longer title that merely starts the
        // same from matching.
        EXPECT_TRUE(shown[i].startsWith(expected[i] + QStringLiteral(" | ")))
            << shown[i].toStdString();
    }
    if (c.damagedDatabase) {
        // The damaged file is kept beside the new one under a db.sqlite.damaged- name; exactly one
        // such copy must exist.
        const QStringList kept = QDir(platform::Sandbox::documentsPath())
                                     .entryList({QStringLiteral("db.sqlite.damaged-*")});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(shown.first().contains(kept.first())) << "the message names the kept copy";
        // The recreated database holds one settings row.
        EXPECT_EQ(PubDBService().getSettingInfo().size(), 1) << "the fresh database serves";
    }
    // The lock is off exactly when its password was lost.
    EXPECT_EQ(cache().settingDO()->hasPassProtect(), !c.damagedCredentials);
    // Once every alert has been answered, none remains on screen.
    EXPECT_EQ(testsupport::visibleAlert(), nullptr);
}

// Four cases cover no damage, each damage alone and both together; Both expects two alerts in
// order.
INSTANTIATE_TEST_SUITE_P(
    Launch, PelmoraAppDelegateRepairTest,
    testing::Values(RepairCase{"Sound", false, false}, RepairCase{"DamagedDatabase", true, false},
                    RepairCase{"DamagedCredentials", false, true}, RepairCase{"Both", true, true}),
    [](const testing::TestParamInfo<RepairCase>& info) { return std::string(info.param.name); });

}  // namespace
