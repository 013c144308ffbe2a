/*
 * Checks how PushUtility handles the maker server's "push" answer, with one parameterised case per
 * answer shape in kCases. Each case serves its answer and runs
 * initAndCheckPushURLWithRootController over a plain root. It answers what the case expects,
 * either an alert offering the one missing application or a presented UtilityInfoViewController
 * page. Then either the store link was opened, or the flow passed on to one "other" request with
 * nothing opened. In every case the answer's push_interval of 7 must end up stored under
 * kIntervalKey. SetUp registers a handler for kInstalledScheme and TearDown removes it.
 */
#include "shell/notices/PushUtility.h"

#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "shell/notices/OtherService.h"
#include "shell/notices/UtilityInfoViewController.h"
#include "support/AlertHelpers.h"
#include "support/MakerServerTest.h"
#include "support/UiHelpers.h"

using testsupport::settle;
using testsupport::visibleAlert;

namespace {

constexpr char kPath[] = "/sys/appush/";
// An application of the maker that this machine "has": its scheme opens.
constexpr char kInstalledScheme[] = "pelmoratestinstalled";

// OtherFollows: no store page opens and the "other" request follows. StoreOpens: the offered store
// link is opened. PageThenOtherFollows: a page is shown first, and the "other" request follows
// once it is cancelled.
enum class Outcome { OtherFollows, StoreOpens, PageThenOtherFollows };

struct RecommendationCase {
    const char* name;
    const char* answer;
    // Otherwise this is the button index given to answerAlert: 1 confirms the offer and 0 declines
    // it.
    int tappedButton;  // -1: no alert is expected
    Outcome outcome;
};

class PushUtilityTest : public testsupport::MakerServerTest,
                        public ::testing::WithParamInterface<RecommendationCase> {
protected:
    void SetUp() override {
        MakerServerTest::SetUp();
        root = showRoot(new platform::ViewController);
        // The handler returns true, so this scheme counts as openable. In these cases the
        // pelmoratestmissing scheme has no handler.
        platform::Application::sharedApplication().registerSchemeHandler(
            QString::fromLatin1(kInstalledScheme), [](const QUrl&) { return true; });
        settle();
    }
    void TearDown() override {
        platform::Application::sharedApplication().unregisterSchemeHandler(
            QString::fromLatin1(kInstalledScheme));
        MakerServerTest::TearDown();
    }
    // Counts the requests the fake server saw at kPath carrying the given command.
    int requests(const std::string& command) { return server().requestCount(kPath, command); }

    platform::ViewController* root = nullptr;
};

TEST_P(PushUtilityTest, OffersOneMissingApplicationOrPassesOn) {
    const RecommendationCase& c = GetParam();
    // Pages come from the fake server too: nothing leaves this machine.
    server().answer(kPath, "push",
                    json(QString::fromUtf8(c.answer)
                             .replace(QStringLiteral("%BASE%"), server().baseUrl())
                             .toStdString()));
    PushUtility::initAndCheckPushURLWithRootController(QString(), root);
    if (c.outcome == Outcome::PageThenOtherFollows) {
        ASSERT_TRUE(waitFor([this] { return root->presentedViewController() != nullptr; }));
        auto* page = qobject_cast<UtilityInfoViewController*>(root->presentedViewController());
        ASSERT_NE(page, nullptr);
        // The page's cancel button must be enabled. Cancelling it is what lets the flow move on to
        // the "other" request.
        EXPECT_TRUE(page->cancelButtonItem()->isEnabled());
        page->cancel();
        settle();
    } else if (c.tappedButton >= 0) {
        ASSERT_TRUE(waitFor([] { return visibleAlert() != nullptr; }));
        EXPECT_EQ(visibleAlert()->title(), "Harnel");
        EXPECT_EQ(visibleAlert()->message(), "Paint on your photos.");
        ASSERT_TRUE(testsupport::answerAlert(c.tappedButton));
        settle();
    }
    if (c.outcome == Outcome::StoreOpens) {
        EXPECT_EQ(openedSince(),
                  QList<QUrl>{QUrl(QStringLiteral("https://store.platform.example/app/harnel"))});
        // When the store opens, the counter stored under OtherService::kCounterKey is expected to
        // stay 0.
        EXPECT_EQ(platform::UserDefaults::standard().integerForKey(OtherService::kCounterKey), 0);
    } else {
        // The passing-on path: exactly one "other" request, no alert left showing and nothing
        // opened by the application.
        ASSERT_TRUE(waitFor([this] { return requests("other") == 1; }));
        settle();
        EXPECT_EQ(visibleAlert(), nullptr);
        EXPECT_TRUE(openedSince().isEmpty());
    }
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(PushUtility::kIntervalKey), 7);
}

// AllInstalled has every application's scheme openable, so no alert shows. The two Missing cases
// leave Harnel's scheme without a handler and answer its alert with 1 or 0. UnsafeStoreLinkLeftOut
// gives the missing application an unsafe store link, so it is not offered. WebPage uses show_type
// 1 with a show_url.
const RecommendationCase kCases[] = {
    {"AllInstalled", R"({"status": true, "show_type": 0, "push_interval": 7, "apps": [
         {"app_name": "Dornvale", "app_launch_type": "pelmoratestinstalled://",
          "app_store_url": "https://store.platform.example/app/dornvale"}]})",
     -1, Outcome::OtherFollows},
    {"MissingOneConfirmed", R"({"status": true, "show_type": 0, "push_interval": 7, "apps": [
         {"app_name": "Dornvale", "app_launch_type": "pelmoratestinstalled://"},
         {"app_name": "Harnel", "app_description": "Paint on your photos.",
          "app_launch_type": "pelmoratestmissing://",
          "app_store_url": "https://store.platform.example/app/harnel"}]})",
     1, Outcome::StoreOpens},
    {"MissingOneDeclined", R"({"status": true, "show_type": 0, "push_interval": 7, "apps": [
         {"app_name": "Harnel", "app_description": "Paint on your photos.",
          "app_launch_type": "pelmoratestmissing://",
          "app_store_url": "https://store.platform.example/app/harnel"}]})",
     0, Outcome::OtherFollows},
    {"UnsafeStoreLinkLeftOut", R"({"status": true, "show_type": 0, "push_interval": 7, "apps": [
         {"app_name": "Harnel", "app_launch_type": "pelmoratestmissing://",
          "app_store_url": "file:///etc/passwd"}]})",
     -1, Outcome::OtherFollows},
    {"WebPage", R"({"status": true, "show_type": 1, "push_interval": 7,
                    "show_url": "%BASE%/recommended"})",
     -1, Outcome::PageThenOtherFollows},
};

INSTANTIATE_TEST_SUITE_P(Answers, PushUtilityTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RecommendationCase>& info) {
                             // The case name becomes the test name's suffix, for example
                             // Answers/…/WebPage.
                             return info.param.name;
                         });

}  // namespace
