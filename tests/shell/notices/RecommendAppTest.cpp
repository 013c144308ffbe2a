/*
 * Checks RecommendApp's recommendation check against the fake server's "app" command under /free/.
 * Each case serves a status and a body, runs checkRecommendApp, and waits until isChecking turns
 * false. It then compares the expected attempts with both the object's own count and the server's
 * request count. Only an answer that validly recommends another application shows an alert, and
 * that alert's OK must open its store link.
 */
#include "shell/notices/RecommendApp.h"

#include <gtest/gtest.h>

#include "platform/ui/AlertView.h"
#include "shell/notices/MakerSettings.h"
#include "support/AlertHelpers.h"
#include "support/MakerServerTest.h"
#include "support/UiHelpers.h"

using testsupport::settle;
using testsupport::visibleAlert;

namespace {

struct RecommendCase {
    const char* name;
    int status;
    std::string body;  // "%SELF%" stands for this application's identifier
    int attempts;
    bool offered;
};

class RecommendAppTest : public testsupport::MakerServerTest,
                         public ::testing::WithParamInterface<RecommendCase> {};

TEST_P(RecommendAppTest, OffersAnotherApplicationOnly) {
    const RecommendCase& c = GetParam();
    showRoot(new platform::ViewController);
    // %SELF% becomes packageIdentifier(), so that case's answer names this very application.
    server().answer("/free/", "app",
                    json(QString::fromStdString(c.body)
                             .replace(QStringLiteral("%SELF%"), MakerSettings::packageIdentifier())
                             .toStdString(),
                         c.status));
    // The object lives on the stack; the wait below keeps it alive until its check has ended.
    RecommendApp recommend;
    recommend.checkRecommendApp();
    ASSERT_TRUE(waitFor([&] { return !recommend.isChecking(); }));
    settle();
    EXPECT_EQ(recommend.attempts(), c.attempts);
    EXPECT_EQ(server().requestCount("/free/", "app"), c.attempts);
    if (!c.offered) {
        EXPECT_EQ(visibleAlert(), nullptr);
        return;
    }
    ASSERT_NE(visibleAlert(), nullptr);
    EXPECT_EQ(visibleAlert()->title(), "Harnel");
    EXPECT_EQ(visibleAlert()->message(), "Paint on your photos.");
    ASSERT_TRUE(testsupport::answerAlert(1));
    settle();
    EXPECT_EQ(openedSince(),
              QList<QUrl>{QUrl(QStringLiteral("https://store.platform.example/app/harnel"))});
}

// An answer naming this application is requested again up to kMaxAttempts times and never offered.
// A body that is not JSON, an HTTP 503 or an unsafe store link each end after one request with no
// alert.
const RecommendCase kCases[] = {
    {"AnotherApplication", 200,
     R"({"app_id": "example.harnel", "app_name": "Harnel", "app_info": "Paint on your photos.",
         "app_store_url": "https://store.platform.example/app/harnel"})",
     1, true},
    {"KeepsRecommendingItself", 200,
     R"({"app_id": "%SELF%", "app_name": "Pelmora",
         "app_store_url": "https://store.platform.example/app/pelmora"})",
     RecommendApp::kMaxAttempts, false},
    {"NotJson", 200, "<html>busy</html>", 1, false},
    {"HttpError", 503, "{}", 1, false},
    {"UnsafeStoreLink", 200,
     R"({"app_id": "example.harnel", "app_name": "Harnel", "app_store_url": "javascript:x"})", 1,
     false},
};

INSTANTIATE_TEST_SUITE_P(Answers, RecommendAppTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RecommendCase>& info) {
                             return info.param.name;
                         });

}  // namespace
