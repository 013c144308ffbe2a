// The share job as the sharer list runs it: one sharer at a time, one outcome each, progress in
// the status-bar strip, failures as alerts and the completion message at the end.
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/core/Bundle.h"
#include "platform/ui/AlertView.h"
#include "share/ScriptedSharer.h"
#include "share/container/SharersContainerService.h"
#include "share/container/ShortcutSharerService.h"
#include "share/container/SimpleProgressView.h"
#include "shell/widgets/PstActivityIndicator.h"
#include "support/AlertHelpers.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using Outcome = ScriptedSharer::Outcome;
using Script = ScriptedSharer::Script;

namespace {

// Looks a key up in the localized strings, so the expected texts follow the current translation.
QString text(const char* key) {
    return platform::localizedString(QString::fromUtf8(key));
}

class SharersContainerServiceTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window();
        ScriptedSharer::sendLog().clear();
        // Each test starts from the same outcome timeout; tests that need a silent sharer to time
        // out or to keep running set their own.
        service()->setOutcomeTimeoutMs(0);
    }
    void TearDown() override {
        // The job is waited out first, with its alerts answered, so nothing from this test is
        // still running when the scripts are removed.
        waitForJobEnd();
        ScriptedSharer::setScripts({});
        UiTest::TearDown();
    }
    static SharersContainerService* service() { return SharersContainerService::getInstance(); }

    // Scripts the sharers (in list order of their names) and picks them all.
    void pick(const QMap<QString, Script>& scripts) {
        ScriptedSharer::setScripts(scripts);
        for (const QString& name : scripts.keys()) {
            PstSharer::setCanShare(name, true);
        }
    }
    // Shares an 8x8 red image with the given title. append asks the service to add each followable
    // sharer's account to the text.
    SharersContainerService::ShareResult share(const QString& title, bool append = false) {
        PstShareItem item;
        item.shareType = PstShareType::Image;
        item.image = QImage(8, 8, QImage::Format_RGB32);
        item.image.fill(Qt::red);
        item.title = title;
        return service()->shareShouldAppendUserName(item, append);
    }
    // Answers every failure alert on the way and waits until no job is queued.
    QStringList waitForJobEnd() {
        QStringList alerts;
        const bool ended = QTest::qWaitFor(
            [&] {
                if (platform::AlertView* alert = testsupport::visibleAlert()) {
                    alerts.append(alert->title() + QStringLiteral(" | ") + alert->message());
                    testsupport::answerAlert(0);
                }
                return service()->sharerQueue().isEmpty() && !testsupport::visibleAlert();
            },
            20000);
        EXPECT_TRUE(ended) << "the share job did not end";
        return alerts;
    }
    // Gives the activity indicator's sub-message, or an empty string when no indicator exists.
    static QString completion() {
        PstActivityIndicator* indicator = PstActivityIndicator::existingIndicator();
        return indicator ? indicator->subMessageLabel()->text() : QString();
    }
};

TEST_F(SharersContainerServiceTest, NoPickedSharerStartsNothing) {
    // Scripting a sharer does not pick it, so the share starts nothing: no progress strip and no
    // queued job.
    ScriptedSharer::setScripts({{QStringLiteral("PstTwitter"), {}}});
    EXPECT_EQ(share(QStringLiteral("hello")), SharersContainerService::ShareResult::NoSharerPicked);
    EXPECT_EQ(SimpleProgressView::currentProgressView(), nullptr);
    EXPECT_TRUE(service()->sharerQueue().isEmpty());
}

TEST_F(SharersContainerServiceTest, FailureWithoutStopGoesOnAndCompletes) {
    pick({{QStringLiteral("PstTwitter"), {}},
          {QStringLiteral("PstTumblr"), {Outcome::Fail}},
          {QStringLiteral("PstFlickr"), {}}});
    ASSERT_EQ(share(QStringLiteral("hello")), SharersContainerService::ShareResult::Started);
    SimpleProgressView* progress = SimpleProgressView::currentProgressView();
    ASSERT_NE(progress, nullptr);
    // The total counts every picked sharer, including the one that will fail.
    EXPECT_EQ(progress->total(), 3u);
    // The first sharer is sending and none has ended yet.
    EXPECT_TRUE(progress->progressLabel()->text().contains(QStringLiteral("(0/3)")))
        << progress->progressLabel()->text().toStdString();
    const QStringList alerts = waitForJobEnd();
    EXPECT_EQ(ScriptedSharer::sendLog(),
              QStringList({QStringLiteral("PstTwitter: hello"), QStringLiteral("PstTumblr: hello"),
                           QStringLiteral("PstFlickr: hello")}));
    ASSERT_EQ(alerts.size(), 1);
    // The failure alert's title is the sharer's title followed by the localized error text, and
    // its message is the sharer's refusal.
    EXPECT_EQ(alerts.first(),
              QStringLiteral("PstTumblr Title %1 | PstTumblr refused").arg(text("error")));
    EXPECT_EQ(completion(), text("分享完成!"));
    EXPECT_EQ(SimpleProgressView::currentProgressView(), nullptr);
    // The shared count is back to 0 once the job has ended.
    EXPECT_EQ(SharersContainerService::nBeShared(), 0);
}

TEST_F(SharersContainerServiceTest, FailureWithStopEndsTheJobAndTheNextJobCountsFromZero) {
    // FailAndStop on the first sharer ends the whole job: only Twitter sends, and the completion
    // message never shows.
    pick({{QStringLiteral("PstTwitter"), {Outcome::FailAndStop}},
          {QStringLiteral("PstTumblr"), {}},
          {QStringLiteral("PstFlickr"), {}}});
    ASSERT_EQ(share(QStringLiteral("first")), SharersContainerService::ShareResult::Started);
    const QStringList alerts = waitForJobEnd();
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(ScriptedSharer::sendLog(), QStringList({QStringLiteral("PstTwitter: first")}));
    EXPECT_NE(completion(), text("分享完成!"));
    EXPECT_EQ(SimpleProgressView::currentProgressView(), nullptr);

    ScriptedSharer::sendLog().clear();
    // A new job right after the stopped one must send to both picked sharers and complete, so no
    // count from the stopped job carries over.
    pick({{QStringLiteral("PstTumblr"), {}}, {QStringLiteral("PstFlickr"), {}}});
    ASSERT_EQ(share(QStringLiteral("second")), SharersContainerService::ShareResult::Started);
    waitForJobEnd();
    EXPECT_EQ(ScriptedSharer::sendLog().size(), 2);
    EXPECT_EQ(completion(), text("分享完成!"));
}

// Each row: the second sharer's behaviour; the job must still give every sharer exactly one turn
// and end once.
struct OutcomeCase {
    const char* name;
    Outcome outcome;
    int failureAlerts;
};

class SharersContainerOutcomeTest : public SharersContainerServiceTest,
                                    public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(SharersContainerOutcomeTest, EverySharerGetsOneTurnAndTheJobEndsOnce) {
    // The short timeout turns a Silent sharer into one failure alert, as its row expects, without
    // waiting long.
    service()->setOutcomeTimeoutMs(300);
    LogCapture log;
    pick({{QStringLiteral("PstTwitter"), {}},
          {QStringLiteral("PstTumblr"), {GetParam().outcome}},
          {QStringLiteral("PstFlickr"), {}}});
    ASSERT_EQ(share(QStringLiteral("t")), SharersContainerService::ShareResult::Started);
    const QStringList alerts = waitForJobEnd();
    EXPECT_EQ(ScriptedSharer::sendLog().size(), 3)
        << ScriptedSharer::sendLog().join(", ").toStdString();
    EXPECT_EQ(alerts.size(), GetParam().failureAlerts) << alerts.join("; ").toStdString();
    EXPECT_EQ(completion(), text("分享完成!"));
    EXPECT_EQ(SharersContainerService::nBeShared(), 0);
    // A second report from the same sharer is logged as a warning and otherwise ignored: still
    // three sends, no alert and one completion.
    if (GetParam().outcome == Outcome::FinishTwice) {
        EXPECT_TRUE(log.contains(QStringLiteral("Warning: an outcome of PstTumblr")));
    }
    // A later job is not disturbed by anything the ended one left behind.
    ScriptedSharer::sendLog().clear();
    pick({{QStringLiteral("PstFlickr"), {}}});
    ASSERT_EQ(share(QStringLiteral("u")), SharersContainerService::ShareResult::Started);
    waitForJobEnd();
    EXPECT_EQ(ScriptedSharer::sendLog(), QStringList({QStringLiteral("PstFlickr: u")}));
}

// failureAlerts is how many failure alerts each outcome of the second sharer must produce.
INSTANTIATE_TEST_SUITE_P(, SharersContainerOutcomeTest,
                         ::testing::Values(OutcomeCase{"Finished", Outcome::Finish, 0},
                                           OutcomeCase{"Cancelled", Outcome::Cancel, 0},
                                           OutcomeCase{"Silent", Outcome::Silent, 1},
                                           OutcomeCase{"ReportsTwice", Outcome::FinishTwice, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SharersContainerServiceTest, ShareWhileAJobRunsIsRefused) {
    pick({{QStringLiteral("PstTwitter"), {Outcome::Silent}}});
    // The long timeout keeps the silent sharer running, so the second share meets a busy queue.
    service()->setOutcomeTimeoutMs(60000);
    ASSERT_EQ(share(QStringLiteral("one")), SharersContainerService::ShareResult::Started);
    SimpleProgressView* progress = SimpleProgressView::currentProgressView();
    ASSERT_NE(progress, nullptr);
    const unsigned before = progress->currentProgress();
    // The refused share raises its own alert and leaves the running job's progress strip and count
    // as they were.
    EXPECT_EQ(share(QStringLiteral("two")), SharersContainerService::ShareResult::Refused);
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), text("error"));
    EXPECT_EQ(alert->message(), text("已有图片在分享中，请稍候再试"));
    testsupport::answerAlert(0);
    EXPECT_EQ(SimpleProgressView::currentProgressView(), progress);
    EXPECT_EQ(progress->currentProgress(), before);
    // End the silent job.
    service()->sharerQueue().first()->sharerCancelledSending(
        service()->sharerQueue().first()->sharerArray().first());
    waitForJobEnd();
}

TEST_F(SharersContainerServiceTest, FollowAppendsTheAccountOnlyForFollowableSharers) {
    Script follows;
    follows.followingUserName = QStringLiteral("pelmora");
    // Only Twitter's script has a following name, so with append set only its text gains "
    // @pelmora".
    pick({{QStringLiteral("PstTwitter"), follows}, {QStringLiteral("PstTumblr"), {}}});
    ASSERT_EQ(service()->canShareSharersArray().size(), 2);
    ASSERT_EQ(share(QStringLiteral("look"), true), SharersContainerService::ShareResult::Started);
    waitForJobEnd();
    EXPECT_EQ(ScriptedSharer::sendLog(), QStringList({QStringLiteral("PstTwitter: look @pelmora"),
                                                      QStringLiteral("PstTumblr: look")}));
}

TEST_F(SharersContainerServiceTest, ListIsBuiltAnewAfterAJobIsQueued) {
    pick({{QStringLiteral("PstTwitter"), {}}});
    // The list is read once before the job and once after it is queued.
    const QList<PstSharer*> before = service()->allSharersArray();
    ASSERT_EQ(before.size(), 1);
    ASSERT_EQ(share(QStringLiteral("x")), SharersContainerService::ShareResult::Started);
    const QList<PstSharer*> after = service()->allSharersArray();
    ASSERT_EQ(after.size(), 1);
    // After a job is queued, the list holds a different sharer object from the one read before.
    EXPECT_NE(after.first(), before.first());
    waitForJobEnd();
}

}  // namespace
