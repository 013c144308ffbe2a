/*
 * Checks RateMeUtility's launch counting and rating prompt. Each case calls initAndCheckRate once
 * per simulated launch, answers each "Enjoying Pelmora?" alert in turn from answers, and records
 * the launches at which one showed. It then compares those launches, the count under
 * kCheckTimesKey, the kDontCheckAgainKey flag and the opened URLs with the case. A handler for the
 * store scheme is registered so the review link counts as openable. A separate test pins the exact
 * review URL built from an identifier.
 */
#include "shell/notices/RateMeUtility.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Application.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "support/AlertHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// These are the button indices given to answerAlert.
constexpr int kCancel = 0;
constexpr int kRate = 1;

struct RateCase {
    const char* name;
    const char* appID;
    int launches;
    std::vector<int> answers;  // to the prompts, in order
    // promptedAt lists the launches expected to prompt, counter the expected stored count, and
    // done whether rating stopped the prompts for good.
    std::vector<int> promptedAt;
    qint64 counter;
    bool done;
};

class RateMeUtilityTest : public testsupport::UiTest,
                          public ::testing::WithParamInterface<RateCase> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        showRoot(new platform::ViewController);
        platform::Application::sharedApplication().registerSchemeHandler(
            QStringLiteral("itms-apps"), [](const QUrl&) { return true; });
    }
    void TearDown() override {
        platform::Application::sharedApplication().unregisterSchemeHandler(
            QStringLiteral("itms-apps"));
        UiTest::TearDown();
    }
};

TEST_P(RateMeUtilityTest, AsksEveryEleventhLaunchUntilRated) {
    const RateCase& c = GetParam();
    const qsizetype openedBefore = platform::Application::sharedApplication().openedURLs().size();
    std::vector<int> promptedAt;
    std::size_t answered = 0;
    for (int launch = 1; launch <= c.launches; ++launch) {
        RateMeUtility::initAndCheckRate(QString::fromLatin1(c.appID));
        testsupport::settle();
        if (platform::AlertView* alert = testsupport::visibleAlert()) {
            EXPECT_EQ(alert->title(), "Enjoying Pelmora?");
            promptedAt.push_back(launch);
            // The assertion stops the case when more prompts show than answers were given, before
            // answers is indexed past its end.
            ASSERT_LT(answered, c.answers.size()) << "an unexpected prompt at launch " << launch;
            ASSERT_TRUE(testsupport::answerAlert(c.answers[answered++]));
            testsupport::settle();
        }
    }
    EXPECT_EQ(promptedAt, c.promptedAt);
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.integerForKey(RateMeUtility::kCheckTimesKey), c.counter);
    EXPECT_EQ(defaults.boolForKey(RateMeUtility::kDontCheckAgainKey), c.done);
    const QList<QUrl> opened =
        platform::Application::sharedApplication().openedURLs().mid(openedBefore);
    // Only rating opens a URL, and it must be the review page for this identifier.
    if (c.done) {
        EXPECT_EQ(opened,
                  QList<QUrl>{RateMeUtility::getAppReviewsURLString(QString::fromLatin1(c.appID))});
    } else {
        EXPECT_TRUE(opened.isEmpty());
    }
}

// Twenty-two launches with two cancels prompt at 11 and 22. After a rating at launch 11, launches
// up to 30 prompt no more and the counter stays at 11. With an empty identifier, 15 launches
// neither count nor prompt.
INSTANTIATE_TEST_SUITE_P(
    Launches, RateMeUtilityTest,
    ::testing::Values(
        RateCase{"TenthQuietEleventhAsks", "123456789", 11, {kCancel}, {11}, 11, false},
        RateCase{
            "CancelAsksAgainElevenLater", "123456789", 22, {kCancel, kCancel}, {11, 22}, 22, false},
        RateCase{"RateStopsCountingForGood", "123456789", 30, {kRate}, {11}, 11, true},
        RateCase{"NoIdentifierCountsNothing", "", 15, {}, {}, 0, false}),
    [](const ::testing::TestParamInfo<RateCase>& info) { return info.param.name; });

TEST(RateMeUtilityLinkTest, ReviewPageOfTheStoreApplication) {
    EXPECT_EQ(RateMeUtility::getAppReviewsURLString(QStringLiteral("123456789")).toString(),
              QStringLiteral("itms-apps://store.platform.example/WebObjects/MZStore.woa/wa/"
                             "viewContentsUserReviews?type=Purple+Software&id=123456789"));
}

}  // namespace
