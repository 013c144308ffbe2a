/*
 * Tests UserDefaults::standard(), which keeps typed values in pelmora.ini in the sandbox's
 * preferences folder. Missing keys must read as an invalid QVariant, an empty string, false or
 * zero. Values, removals and pending unsaved writes must survive reopening the file. The reopen()
 * helper forces a reload by pointing PELMORA_HOME at another folder, calling standard() there, and
 * then pointing it back.
 */
#include "platform/core/UserDefaults.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "support/PlatformTest.h"

namespace {

using platform::UserDefaults;

class UserDefaultsTest : public testsupport::PlatformTest {
protected:
    // Makes standard() open the file again from disk: it reopens whenever the root changes.
    void reopen() {
        // The temporary folder exists only for the switch and is deleted when reopen returns,
        // after PELMORA_HOME points back.
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        const QByteArray home = qgetenv("PELMORA_HOME");
        qputenv("PELMORA_HOME", elsewhere.path().toUtf8());
        // Calling standard() under the other root makes it switch files. The check also shows that
        // a different sandbox starts without this one's "text" key.
        EXPECT_FALSE(UserDefaults::standard().objectForKey(QStringLiteral("text")).isValid())
            << "another sandbox must not see this one's values";
        // With the old root back, the next standard() call switches again and reads the file from
        // disk.
        qputenv("PELMORA_HOME", home);
    }
};

TEST_F(UserDefaultsTest, MissingKeysReadAsEmptyFalseAndZero) {
    UserDefaults& defaults = UserDefaults::standard();
    const QString key = QStringLiteral("never written");
    EXPECT_FALSE(defaults.objectForKey(key).isValid());
    EXPECT_EQ(defaults.stringForKey(key), QString());
    EXPECT_FALSE(defaults.boolForKey(key));
    EXPECT_EQ(defaults.integerForKey(key), 0);
    EXPECT_EQ(defaults.floatForKey(key), 0.0f);
    EXPECT_EQ(defaults.doubleForKey(key), 0.0);
}

TEST_F(UserDefaultsTest, TypedValuesSurviveAReopen) {
    UserDefaults& defaults = UserDefaults::standard();
    // A slash and non-ASCII letters check that the text round-trips through the file unchanged.
    defaults.setStringForKey(QStringLiteral("Wood / Ahornholz ✓"), QStringLiteral("text"));
    defaults.setBoolForKey(true, QStringLiteral("on"));
    defaults.setBoolForKey(false, QStringLiteral("off"));
    defaults.setIntegerForKey(1200, QStringLiteral("size"));
    // -5000000000 does not fit in 32 bits, so reading it back intact shows integers keep 64-bit
    // width.
    defaults.setIntegerForKey(-5000000000LL, QStringLiteral("big"));
    // 0.75 is exact in binary, so the float can be compared exactly after the round trip.
    defaults.setFloatForKey(0.75f, QStringLiteral("ratio"));
    defaults.setObjectForKey(2.5, QStringLiteral("double"));
    defaults.setObjectForKey(QStringList{QStringLiteral("a"), QStringLiteral("b")},
                             QStringLiteral("list"));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(
        QFileInfo::exists(platform::Sandbox::preferencesPath() + QStringLiteral("/pelmora.ini")));

    reopen();

    UserDefaults& reopened = UserDefaults::standard();
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("text")), QStringLiteral("Wood / Ahornholz ✓"));
    EXPECT_TRUE(reopened.boolForKey(QStringLiteral("on")));
    EXPECT_FALSE(reopened.boolForKey(QStringLiteral("off")));
    EXPECT_EQ(reopened.integerForKey(QStringLiteral("size")), 1200);
    EXPECT_EQ(reopened.integerForKey(QStringLiteral("big")), -5000000000LL);
    EXPECT_EQ(reopened.floatForKey(QStringLiteral("ratio")), 0.75f);
    // A stored 0.75 read through integerForKey must give 0.
    EXPECT_EQ(reopened.integerForKey(QStringLiteral("ratio")), 0);
    EXPECT_EQ(reopened.doubleForKey(QStringLiteral("double")), 2.5);
    EXPECT_EQ(reopened.objectForKey(QStringLiteral("list")).toStringList(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(UserDefaultsTest, RemovedKeysStayRemovedAfterAReopen) {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setStringForKey(QStringLiteral("kept"), QStringLiteral("text"));
    defaults.setIntegerForKey(3, QStringLiteral("removed"));
    defaults.setIntegerForKey(4, QStringLiteral("cleared"));
    defaults.removeObjectForKey(QStringLiteral("removed"));
    // Storing an invalid QVariant is expected to drop the key, like removeObjectForKey; both are
    // checked after the reopen.
    defaults.setObjectForKey(QVariant(), QStringLiteral("cleared"));  // like storing nil
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("removed")).isValid());
    ASSERT_TRUE(defaults.synchronize());

    reopen();

    UserDefaults& reopened = UserDefaults::standard();
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("text")), QStringLiteral("kept"));
    EXPECT_FALSE(reopened.objectForKey(QStringLiteral("removed")).isValid());
    EXPECT_FALSE(reopened.objectForKey(QStringLiteral("cleared")).isValid());
}

TEST_F(UserDefaultsTest, UnsavedValuesAreWrittenWhenTheSandboxChanges) {
    UserDefaults::standard().setStringForKey(QStringLiteral("pending"), QStringLiteral("text"));
    // The switch inside reopen must first write the pending value, or it would be lost when the
    // file is read again.
    reopen();  // no synchronize: switching files must not lose the value
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("text")),
              QStringLiteral("pending"));
}

}  // namespace
