/*
 * Checks the lookup order of BuildSetting::value: the built-in fallback applies when nothing else
 * is set, a user-defaults string overrides it, and an environment variable overrides both.
 */
#include "platform/services/BuildSetting.h"

#include "platform/core/UserDefaults.h"
#include "support/PlatformTest.h"

using platform::BuildSetting;

namespace {
class BuildSettingTest : public testsupport::PlatformTest {};
}  // namespace

TEST_F(BuildSettingTest, EnvironmentBeatsDefaultsBeatsTheBuild) {
    constexpr char kName[] = "PELMORA_TEST_SERVICE_URL";
    // Clearing the variable first keeps an inherited environment from hiding the fallback.
    qunsetenv(kName);
    EXPECT_EQ(BuildSetting::value(kName, "http://built.in/"), "http://built.in/");
    platform::UserDefaults::standard().setStringForKey(QStringLiteral("http://from.defaults/"),
                                                       QString::fromLatin1(kName));
    EXPECT_EQ(BuildSetting::value(kName, "http://built.in/"), "http://from.defaults/");
    qputenv(kName, "http://127.0.0.1:8080/");
    EXPECT_EQ(BuildSetting::value(kName, "http://built.in/"), "http://127.0.0.1:8080/");
    // Unset again so later tests don't see the value.
    qunsetenv(kName);
}
