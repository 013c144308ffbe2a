/*
 * Checks the settings record whose photo size and lock switch live in the shared user defaults and
 * whose password lives in the credential store as a hash. The lock can only be switched on once a
 * password is stored, reads off whenever none is, and goes off when the password is removed. A
 * clear-text password under the legacy defaults key is moved into the store on first use and
 * erased, and a damaged store reads as no password.
 */
#include "shell/storage/PubSettingDO.h"

#include <QFile>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/CredentialStore.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

using platform::UserDefaults;

// Every group and other permission bit; the credential file must have none of them.
constexpr QFileDevice::Permissions kGroupOrOther =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

using PubSettingDOTest = testsupport::PlatformTest;

// Reads the raw credential file, or empty bytes when it cannot be opened.
QByteArray storeBytes() {
    QFile file(platform::CredentialStore::defaultFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(PubSettingDOTest, PhotoSizeFallsBackTo1200UnlessPositive) {
    const struct {
        const char* name;
        QVariant stored;
        qint64 expected;
    } cases[] = {
        {"absent", QVariant(), 1200}, {"zero", 0, 1200}, {"negative", -5, 1200}, {"800", 800, 800},
        {"as text", "500", 500},
    };
    PubSettingDO setting;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::standard().setObjectForKey(c.stored, PubSettingDO::kPhotoSizeKey);
        // Only a positive stored value is used: absent, zero and negative all give 1200, and the
        // text 500 converts to 500.
        EXPECT_EQ(setting.photoSizePixel(), c.expected);
    }
    setting.setPhotoSizePixel(1000);
    EXPECT_EQ(PubSettingDO().photoSizePixel(), 1000) << "every instance shares the value";
}

TEST_F(PubSettingDOTest, StoresOnlyAHashOfThePasswordAndVerifiesIt) {
    PubSettingDO setting;
    EXPECT_FALSE(setting.hasProtectPass());
    EXPECT_FALSE(setting.verifyProtectPass(QStringLiteral("1234")));
    // An empty guess fails even with no password set, so an unset password does not match an empty
    // string.
    EXPECT_FALSE(setting.verifyProtectPass(QString())) << "no password is no empty password";

    ASSERT_TRUE(setting.setProtectPass(QStringLiteral("2580")));
    EXPECT_TRUE(PubSettingDO().hasProtectPass());
    EXPECT_TRUE(PubSettingDO().verifyProtectPass(QStringLiteral("2580")));
    EXPECT_FALSE(setting.verifyProtectPass(QStringLiteral("2581")));
    EXPECT_FALSE(setting.verifyProtectPass(QString()));

    const QByteArray bytes = storeBytes();
    ASSERT_FALSE(bytes.isEmpty());
    // The clear text is not in the store file, group and others may not read that file, and no
    // legacy clear-text key is written.
    EXPECT_FALSE(bytes.contains("2580"));
    EXPECT_EQ(QFile(platform::CredentialStore::defaultFilePath()).permissions() & kGroupOrOther, 0);
    EXPECT_FALSE(
        UserDefaults::standard().objectForKey(PubSettingDO::kLegacyProtectPassKey).isValid());
}

TEST_F(PubSettingDOTest, TheLockGoesOnOnlyAfterAPasswordIsStoredAndOffWithIt) {
    PubSettingDO setting;
    LogCapture capture;
    // Switching the lock on with no password fails, leaves the switch off in the defaults too, and
    // logs why.
    EXPECT_FALSE(setting.setHasPassProtect(true));
    EXPECT_FALSE(setting.hasPassProtect());
    EXPECT_FALSE(UserDefaults::standard().boolForKey(PubSettingDO::kHasPassProtectKey));
    EXPECT_TRUE(capture.contains(QStringLiteral("before a password is stored")));

    ASSERT_TRUE(setting.setProtectPass(QStringLiteral("1111")));
    ASSERT_TRUE(setting.setHasPassProtect(true));
    EXPECT_TRUE(PubSettingDO().hasPassProtect());

    // Removing the password switches the lock off with it.
    ASSERT_TRUE(setting.setProtectPass(QString()));
    // The empty string just passed removes the stored password, and the lock with it.
    EXPECT_FALSE(setting.hasProtectPass());
    EXPECT_FALSE(setting.verifyProtectPass(QStringLiteral("1111")));
    EXPECT_FALSE(setting.hasPassProtect());
    EXPECT_FALSE(UserDefaults::standard().boolForKey(PubSettingDO::kHasPassProtectKey));
    // Switching the lock off needs no password.
    EXPECT_TRUE(setting.setHasPassProtect(false));
}

// A switch set on directly in the defaults reads off while no password is stored.
TEST_F(PubSettingDOTest, ASwitchLeftOnWithoutAPasswordReadsOff) {
    UserDefaults::standard().setBoolForKey(true, PubSettingDO::kHasPassProtectKey);
    LogCapture capture;
    EXPECT_FALSE(PubSettingDO().hasPassProtect());
    EXPECT_TRUE(capture.contains(QStringLiteral("no password is stored")));
}

// Defaults as an earlier installation left them: the password in clear under the legacy key and
// the lock on.
TEST_F(PubSettingDOTest, APasswordLeftInTheClearByAnEarlierInstallationIsMovedOnFirstUse) {
    UserDefaults::standard().setStringForKey(QStringLiteral("4321"),
                                             PubSettingDO::kLegacyProtectPassKey);
    UserDefaults::standard().setBoolForKey(true, PubSettingDO::kHasPassProtectKey);
    // Writes the defaults to disk, so the file check below covers what was written there.
    ASSERT_TRUE(UserDefaults::standard().synchronize());

    PubSettingDO setting;
    EXPECT_TRUE(setting.hasPassProtect()) << "the lock stays on across the update";
    EXPECT_FALSE(
        UserDefaults::standard().objectForKey(PubSettingDO::kLegacyProtectPassKey).isValid());
    EXPECT_TRUE(setting.verifyProtectPass(QStringLiteral("4321")));
    EXPECT_FALSE(setting.verifyProtectPass(QStringLiteral("4322")));
    EXPECT_FALSE(storeBytes().contains("4321"));

    // Nothing of the clear text is left in the defaults file either.
    QFile defaultsFile(platform::Sandbox::preferencesPath() + QStringLiteral("/pelmora.ini"));
    // After the move, the clear text is gone from the on-disk defaults as well.
    ASSERT_TRUE(defaultsFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(defaultsFile.readAll().contains("4321"));
}

// When both a stored hash and a legacy clear text exist, only the stored password verifies and the
// clear text is deleted.
TEST_F(PubSettingDOTest, AStoredPasswordWinsOverAnOlderClearTextWhichIsDropped) {
    PubSettingDO setting;
    ASSERT_TRUE(setting.setProtectPass(QStringLiteral("1357")));
    UserDefaults::standard().setStringForKey(QStringLiteral("0000"),
                                             PubSettingDO::kLegacyProtectPassKey);
    EXPECT_TRUE(setting.verifyProtectPass(QStringLiteral("1357")));
    EXPECT_FALSE(setting.verifyProtectPass(QStringLiteral("0000")));
    EXPECT_FALSE(
        UserDefaults::standard().objectForKey(PubSettingDO::kLegacyProtectPassKey).isValid());
}

TEST_F(PubSettingDOTest, ADamagedCredentialStoreReadsAsNoPassword) {
    PubSettingDO setting;
    ASSERT_TRUE(setting.setProtectPass(QStringLiteral("2468")));
    ASSERT_TRUE(setting.setHasPassProtect(true));
    QFile file(platform::CredentialStore::defaultFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A truncated JSON document that the store cannot parse.
    file.write("{\"items\": [{\"service\":");
    file.close();

    LogCapture capture;
    EXPECT_FALSE(setting.hasProtectPass());
    EXPECT_FALSE(setting.verifyProtectPass(QStringLiteral("2468")));
    // With no readable password, the lock switch reads off too.
    EXPECT_FALSE(setting.hasPassProtect());
    EXPECT_TRUE(capture.contains(QStringLiteral("damaged")));

    // A new password can still be set.
    ASSERT_TRUE(setting.setProtectPass(QStringLiteral("1357")));
    EXPECT_TRUE(setting.verifyProtectPass(QStringLiteral("1357")));
}

}  // namespace
