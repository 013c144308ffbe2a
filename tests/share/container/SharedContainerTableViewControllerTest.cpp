// The share dialog: its text limit as a table of edits, Share's three answers, and the dialog as
// its openers bring it up.
#include <QTest>

#include <gtest/gtest.h>

#include "factory/editor/FactoryViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "share/ScriptedSharer.h"
#include "share/container/PubExportViewControllerDelegate.h"
#include "share/container/ShareContainerScreens.h"
#include "share/container/SharedContainerTableViewController.h"
#include "share/container/SharedElementsCell.h"
#include "share/container/SharersContainerService.h"
#include "share/container/ShortcutSharerService.h"
#include "shell/base/PictureShareScreen.h"
#include "support/AlertHelpers.h"
#include "support/EditorHelpers.h"
#include "support/KeyboardBars.h"
#include "support/LogCapture.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

using platform::TextRange;

namespace {

// One edit case: the text is textLength 'a's, the range gives a start and a length to replace, and
// the inserted text is insertLength 'b's. accepted is whether the change is expected to pass under
// limit.
struct LimitCase {
    const char* name;
    int textLength;
    TextRange range;
    int insertLength;
    unsigned limit;
    bool accepted;
};

class SharedItemPreviewLimitTest : public ::testing::TestWithParam<LimitCase> {};

// The rows show the rule: a change is refused only when the result grows past the limit. Examples:
// 130 chars with {10,3} replaced by 4 gives 131 and is refused; 150 chars with 1 deleted gives
// 149, still over 130, and is accepted because it shrinks.
TEST_P(SharedItemPreviewLimitTest, ChangeIsAcceptedOnlyWithinTheLimit) {
    const LimitCase& c = GetParam();
    EXPECT_EQ(
        SharedItemPreviewCell::acceptsChange(QString(c.textLength, QLatin1Char('a')), c.range,
                                             QString(c.insertLength, QLatin1Char('b')), c.limit),
        c.accepted);
}

// The empty prefix names the cases after the suite alone, and the lambda gives each case its own
// name.
INSTANTIATE_TEST_SUITE_P(
    , SharedItemPreviewLimitTest,
    ::testing::Values(LimitCase{"TypingUpToTheLimit", 129, {129, 0}, 1, 130, true},
                      LimitCase{"TypingPastTheLimit", 130, {130, 0}, 1, 130, false},
                      LimitCase{"PastingPastTheLimit", 120, {120, 0}, 11, 130, false},
                      LimitCase{"ShorterReplacementAtTheLimit", 130, {0, 5}, 2, 130, true},
                      LimitCase{"EqualReplacementAtTheLimit", 130, {10, 3}, 3, 130, true},
                      LimitCase{"LongerReplacementAtTheLimit", 130, {10, 3}, 4, 130, false},
                      LimitCase{"DeletingAtTheLimit", 130, {0, 10}, 0, 130, true},
                      LimitCase{"DeletingOverTheLimit", 150, {0, 1}, 0, 130, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit starts at 140. A sharer with a following name takes room for a blank, the "@" and the
// longest such name among the sharers: 1 + 1 + 13 = 15, giving 125. A sharer with no following
// name, like plain, takes nothing.
TEST(SharedContainerTextLimitTest, FollowTakesTheBlankTheSignAndTheLongestAccount) {
    ScriptedSharer::Script shortName;
    shortName.followingUserName = QStringLiteral("ab");
    ScriptedSharer::Script longName;
    longName.followingUserName = QStringLiteral("pelmora_photo");  // 13
    ScriptedSharer plain(QStringLiteral("PstTumblr"), {});
    ScriptedSharer a(QStringLiteral("PstTwitter"), shortName);
    ScriptedSharer b(QStringLiteral("PstQQ"), longName);
    EXPECT_EQ(SharedContainerTableViewController::textLimit({}), 140u);
    EXPECT_EQ(SharedContainerTableViewController::textLimit({&plain}), 140u);
    EXPECT_EQ(SharedContainerTableViewController::textLimit({&plain, &a, &b}), 140u - 15u);
}

TEST(SharedContainerTextTest, BlankTextsAreSharedAsTheDefaultText) {
    // A null string, spaces with tab and newline, and a lone NUL character all count as blank.
    for (const QString& blank : {QString(), QStringLiteral(" \t\n"), QString(QChar(0))}) {
        EXPECT_TRUE(CheckIsEmpty(blank));
    }
    // Carriage returns are not treated as blank, so this text counts as real content.
    EXPECT_FALSE(CheckIsEmpty(QStringLiteral(" \r ")));
    // The default text is the localized template with its "%@" replaced by "Quivra".
    EXPECT_EQ(GetDefaultString(), platform::localizedString(QStringLiteral("通过#%@#分享图片"))
                                      .replace(QStringLiteral("%@"), QStringLiteral("Quivra")));
}

class SharedContainerTableViewControllerTest : public testsupport::EditorTest {
protected:
    // The container screens are registered here so the dialog can be created by class name and
    // opened from the export sheet.
    void SetUp() override {
        EditorTest::SetUp();
        ShareContainerScreens::registerClasses();
        ScriptedSharer::sendLog().clear();
    }
    // The fixture waits up to 20 s for queued share jobs to drain before removing the scripts, so
    // no running job is left without them.
    void TearDown() override {
        (void)QTest::qWaitFor(
            [] { return SharersContainerService::getInstance()->sharerQueue().isEmpty(); }, 20000);
        ScriptedSharer::setScripts({});
        EditorTest::TearDown();
    }
    // The dialog the editor presents, once its appearance has settled.
    SharedContainerTableViewController* presentedDialog() {
        testsupport::settle();
        auto* shown =
            qobject_cast<platform::NavigationController*>(editor->presentedViewController());
        return shown ? qobject_cast<SharedContainerTableViewController*>(shown->topViewController())
                     : nullptr;
    }
};

TEST_F(SharedContainerTableViewControllerTest, EditorShareAndTheExportSheetOpenTheDialog) {
    ScriptedSharer::setScripts({{QStringLiteral("PstTwitter"), {}}});
    const auto photo = testsupport::filedPhoto(false, qRgb(10, 200, 30));
    openEditor(photo);
    // The capture starts before the openers run, so any message they log is caught.
    LogCapture log;
    testsupport::tap(editor->shareButton());
    SharedContainerTableViewController* dialog = presentedDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->image().isNull());
    // Only PstTwitter is scripted, so the sharer section (section 1) holds one row.
    EXPECT_EQ(dialog->tableView()->numberOfRowsInSection(1), 1);
    dialog->close();
    testsupport::settle();
    EXPECT_EQ(editor->presentedViewController(), nullptr);

    // The export sheet's SNS button must open the same dialog the Share button does.
    editor->didClickButtonAtIndex(PubExportViewControllerDelegate::kSnsButtonIndex);
    ASSERT_NE(presentedDialog(), nullptr);
    // That log line would mean the dialog class was not found by name.
    EXPECT_FALSE(
        log.contains(QStringLiteral("Not available yet: SharedContainerTableViewController")));
    presentedDialog()->close();
    testsupport::settle();
}

TEST_F(SharedContainerTableViewControllerTest, TheAlbumScreensMakeItByNameAndHandItThePicture) {
    // The other rooms make the dialog by class name, as a screen that shares one picture, and
    // give it the picture through that contract.
    PictureShareScreen* screen = platform::ClassRegistry::create<PictureShareScreen>(
        QStringLiteral("SharedContainerTableViewController"));
    auto* dialog = qobject_cast<SharedContainerTableViewController*>(screen);
    ASSERT_NE(dialog, nullptr);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    screen->setImage(picture);
    EXPECT_EQ(dialog->image().size(), QSize(30, 20));
    // The dialog was never presented, so the test owns it and deletes it.
    delete dialog;
}

TEST_F(SharedContainerTableViewControllerTest, ShareAnswers) {
    ScriptedSharer::setScripts({{QStringLiteral("PstTwitter"), {}}});
    const auto photo = testsupport::filedPhoto(false, qRgb(10, 200, 30));
    openEditor(photo);

    // Nothing picked: the dialog says so and stays.
    testsupport::tap(editor->shareButton());
    SharedContainerTableViewController* dialog = presentedDialog();
    ASSERT_NE(dialog, nullptr);
    // Committing with no sharer picked must raise the alert instead of starting a job.
    dialog->sharerCommit();
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), platform::localizedString(
                                    QStringLiteral("Turn on at least one service to share to.")));
    testsupport::answerAlert(0);
    // After the alert is answered, the same dialog stays presented.
    EXPECT_EQ(presentedDialog(), dialog);

    // Picked through the row's switch: Share hands the default text over and closes.
    auto* row =
        qobject_cast<SharedElementsCell*>(dialog->tableView()->cellForRowAtIndexPath({1, 0}));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->pickSwitch(), nullptr);
    // setOn only moves the switch, so the row's change handler is called next by hand to record
    // the pick.
    row->pickSwitch()->setOn(true);
    row->switchValueChange();
    // With following off, no account is appended, so the sent text is just the default text.
    dialog->followingSwitch()->setOn(false);
    // With a sharer picked and a blank message, Share closes the dialog and queues a job.
    dialog->sharerCommit();
    EXPECT_EQ(presentedDialog(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return SharersContainerService::getInstance()->sharerQueue().isEmpty(); }, 20000));
    // The send log records "sharer id: text". The message was left empty, so the default text was
    // sent.
    EXPECT_EQ(ScriptedSharer::sendLog(),
              QStringList({QStringLiteral("PstTwitter: ") + GetDefaultString()}));
}

TEST_F(SharedContainerTableViewControllerTest, ShareRefusedWhileAJobRunsKeepsTheDialogAndItsText) {
    // A Silent outcome never reports. With the 60000 ms timeout set below, the job started here
    // stays running through the test.
    ScriptedSharer::setScripts({{QStringLiteral("PstTwitter"), {ScriptedSharer::Outcome::Silent}}});
    PstSharer::setCanShare(QStringLiteral("PstTwitter"), true);
    SharersContainerService::getInstance()->setOutcomeTimeoutMs(60000);
    PstShareItem running;
    running.shareType = PstShareType::Image;
    running.image = QImage(4, 4, QImage::Format_RGB32);
    // The job is started directly on the service, not through a dialog, so the dialog meets a
    // queue that is already busy.
    ASSERT_EQ(SharersContainerService::getInstance()->shareShouldAppendUserName(running, false),
              SharersContainerService::ShareResult::Started);

    const auto photo = testsupport::filedPhoto(false, qRgb(10, 200, 30));
    openEditor(photo);
    testsupport::tap(editor->shareButton());
    SharedContainerTableViewController* dialog = presentedDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->previewCell()->textView()->setText(QStringLiteral("my words"));
    // Sharing while the job runs must be refused with an alert, leaving the dialog open with the
    // typed words kept.
    dialog->sharerCommit();
    ASSERT_NE(testsupport::visibleAlert(), nullptr);
    testsupport::answerAlert(0);
    EXPECT_EQ(presentedDialog(), dialog);
    EXPECT_EQ(dialog->previewCell()->detailInfo(), QStringLiteral("my words"));

    // End the running job.
    ShortcutSharerService* job = SharersContainerService::getInstance()->sharerQueue().first();
    // Cancelling the only sharer's send ends the silent job. The timeout is then set back to 0,
    // the value the service tests start from.
    job->sharerCancelledSending(job->sharerArray().first());
    SharersContainerService::getInstance()->setOutcomeTimeoutMs(0);
    dialog->close();
    testsupport::settle();
}

// The message's keyboard bar, which the dialog's row puts over the whole screen, is drawn on the
// keyboard's edge while the message edits, at every window scale.
class SharedDialogKeyboardBar : public SharedContainerTableViewControllerTest,
                                public ::testing::WithParamInterface<double> {};

// The bar is checked only after the text view has taken focus, because the bar sits on the
// keyboard's edge only while the message is edited.
TEST_P(SharedDialogKeyboardBar, TheMessagesBarIsDrawnOnTheKeyboardsEdge) {
    ScriptedSharer::setScripts({{QStringLiteral("PstTwitter"), {}}});
    window()->setScale(GetParam());
    openEditor(testsupport::filedPhoto(false, qRgb(10, 200, 30)));
    testsupport::tap(editor->shareButton());
    SharedContainerTableViewController* dialog = presentedDialog();
    ASSERT_NE(dialog, nullptr);
    testsupport::tap(dialog->previewCell()->textView());
    testsupport::settle();
    ASSERT_TRUE(dialog->previewCell()->textView()->isFirstResponder());
    testsupport::expectDrawnOnKeyboardEdge(window(), dialog->previewCell()->keyboardTabbar());
    dialog->close();
    testsupport::settle();
}

// Runs the keyboard-bar check once per scale in kCheckedScales, each case named by scaleName.
INSTANTIATE_TEST_SUITE_P(Scales, SharedDialogKeyboardBar,
                         ::testing::ValuesIn(testsupport::kCheckedScales),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return testsupport::scaleName(info.param);
                         });

}  // namespace
