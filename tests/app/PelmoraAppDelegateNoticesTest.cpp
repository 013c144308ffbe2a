/*
 * Checks what the delegate's launch starts against the fake maker server from MakerServerTest. The
 * rating check is counted only once the home screen shows. The notice endpoint is asked for
 * update, recommendation and other notices in turn. The home screen's settings button presents a
 * navigation controller with the settings screen on top. SetUp seeds storage and a fresh runtime
 * status, then creates the delegate and registers it with the application. TearDown unregisters
 * the delegate before destroying it.
 */
#include "app/PelmoraAppDelegate.h"

#include <gtest/gtest.h>

#include "album/home/HomeController.h"
#include "platform/core/Application.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "shell/notices/RateMeUtility.h"
#include "shell/settings/PubSettingController.h"
#include "shell/storage/BaseMgrService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "support/MakerServerTest.h"
#include "support/UiHelpers.h"

namespace {

// What the launch starts besides the home screen: the rating count, the maker's notices, and
// the settings screen behind the home screen's button.
class PelmoraAppDelegateNoticesTest : public testsupport::MakerServerTest {
protected:
    void SetUp() override {
        MakerServerTest::SetUp();
        BaseMgrService seed;
        PubDataObjectCache::sharedPubDataObjectCache().setRuntimeStatusDO(
            std::make_shared<RuntimeStatusDO>());
        delegate = std::make_unique<PelmoraAppDelegate>(window());
        platform::Application::sharedApplication().setDelegate(delegate.get());
    }
    void TearDown() override {
        platform::Application::sharedApplication().setDelegate(nullptr);
        delegate.reset();
        platform::Application::sharedApplication().setStatusBarHidden(false);
        MakerServerTest::TearDown();
    }

    std::unique_ptr<PelmoraAppDelegate> delegate;
};

TEST_F(PelmoraAppDelegateNoticesTest, LaunchCountsItselfAndAsksTheNoticeServer) {
    ASSERT_TRUE(delegate->applicationDidFinishLaunchingWithOptions({}));
    // Just after launch the count is still 0. It reads 1 by the time the "other" request is seen,
    // because waitFor runs the event loop.
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(RateMeUtility::kCheckTimesKey), 0)
        << "counted once the home screen shows";
    ASSERT_TRUE(waitFor([this] { return server().requestCount("/sys/appush/", "other") == 1; }))
        << "update, recommendation and other notices are asked in turn";
    // The first request recorded is the update ask, with ct sent as "0".
    EXPECT_EQ(server().requests().front().params.at("c"), "update");
    EXPECT_EQ(server().requests().front().params.at("ct"), "0");
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(RateMeUtility::kCheckTimesKey), 1);
    // Lets the remaining UI work run before teardown.
    testsupport::settle();
}

TEST_F(PelmoraAppDelegateNoticesTest, SettingsButtonOpensTheSettings) {
    ASSERT_TRUE(delegate->applicationDidFinishLaunchingWithOptions({}));
    testsupport::settle();
    // After launch the home screen is the top of the root navigation controller.
    auto* home = qobject_cast<HomeController*>(delegate->rootController()->topViewController());
    ASSERT_NE(home, nullptr);
    testsupport::tap(home->settingButton());
    testsupport::settle();
    auto* navigation =
        qobject_cast<platform::NavigationController*>(home->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_NE(qobject_cast<PubSettingController*>(navigation->topViewController()), nullptr);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    // Waits for the launch's notice requests to complete before the test ends.
    ASSERT_TRUE(waitFor([this] { return server().requestCount("/sys/appush/", "other") == 1; }));
    testsupport::settle();
}

}  // namespace
