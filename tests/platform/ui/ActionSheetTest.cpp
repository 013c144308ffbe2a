/*
 * Checks ActionSheet through its public calls: how titles map to button indexes and looks, how
 * index changes after buttons are added relayout them, where the sheet rests and slides from, and
 * the order of delegate callbacks when a button is answered. Sheets are shown on the fixture's
 * screen view, settled, and answered through the support helpers. RecordingSheetDelegate turns
 * each callback into a string, so a whole callback sequence is checked with one list comparison.
 */
#include "platform/ui/ActionSheet.h"

#include <QPointer>

#include "platform/ui/AlertButton.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/AlertHelpers.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::ActionSheet;
using platform::AlertButton;
using platform::Animation;
using platform::View;

namespace {

// A window with a screen-sized view for sheets to rise from.
class ActionSheetTest : public testsupport::UiTest {
protected:
    // Inserting at index 0 puts the screen view beneath every subview the window view already
    // holds. showInView(screen) in the tests then presents from a view whose frame is the window's
    // application frame.
    void SetUp() override {
        UiTest::SetUp();
        screen = new View(window()->applicationFrame());
        window()->windowView()->insertSubviewAtIndex(screen, 0);
    }
    // Null until SetUp runs; the tests only use it after SetUp.
    View* screen = nullptr;
};

// Records each callback with its button index where there is one, in the order heard.
class RecordingSheetDelegate : public platform::ActionSheetDelegate {
public:
    QStringList heard;
    bool goneAtDidDismiss = false;
    void actionSheetClickedButtonAtIndex(ActionSheet*, int index) override {
        heard.append(QString("clicked %1").arg(index));
    }
    void willPresentActionSheet(ActionSheet*) override { heard.append("willPresent"); }
    void didPresentActionSheet(ActionSheet*) override { heard.append("didPresent"); }
    void actionSheetWillDismissWithButtonIndex(ActionSheet*, int index) override {
        heard.append(QString("willDismiss %1").arg(index));
    }
    void actionSheetDidDismissWithButtonIndex(ActionSheet* sheet, int index) override {
        heard.append(QString("didDismiss %1").arg(index));
        // Read inside the did-dismiss callback, not afterwards. The flag proves the sheet already
        // has no superview, no dimming view and is not visible at the moment the delegate is told.
        goneAtDidDismiss = !sheet->superview() && !sheet->dimmingView() && !sheet->isVisible();
    }
};

}  // namespace

// Sheets order buttons with destructive first, then the others in the order given, then cancel
// last; -1 marks a kind with no button. For "all kinds" that gives Delete 0, Copy 1, Move 2 and
// Cancel 3, with the first other at 1.
TEST_F(ActionSheetTest, ButtonIndexesPutDestructiveFirstAndCancelLast) {
    struct Case {
        const char* name;
        QString cancel;
        QString destructive;
        QStringList others;
        QStringList byIndex;
        int cancelIndex;
        int destructiveIndex;
        int firstOther;
    };
    // In "others only" nothing precedes the others, so the first other is 0; with no others the
    // first other is -1.
    const Case cases[] = {
        {"all kinds",
         "Cancel",
         "Delete",
         {"Copy", "Move"},
         {"Delete", "Copy", "Move", "Cancel"},
         3,
         0,
         1},
        {"destructive and cancel",
         "cancel",
         "Delete Folder",
         {},
         {"Delete Folder", "cancel"},
         1,
         0,
         -1},
        {"cancel only", "Cancel", "", {}, {"Cancel"}, 0, -1, -1},
        {"others only", "", "", {"One", "Two"}, {"One", "Two"}, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null delegate suffices here, since only titles, looks and indexes are read.
        ActionSheet sheet("Title", nullptr, c.cancel, c.destructive, c.others);
        EXPECT_EQ(sheet.numberOfButtons(), c.byIndex.size());
        for (int i = 0; i < c.byIndex.size(); ++i) {
            EXPECT_EQ(sheet.buttonTitleAtIndex(i), c.byIndex[i]);
            AlertButton* button = testsupport::alertButtonAtIndex(&sheet, i);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->title(), c.byIndex[i]);
            // No case gives one index both roles. Every button that is neither cancel nor
            // destructive must have the plain sheet look.
            const auto look = i == c.cancelIndex        ? AlertButton::Look::SheetCancel
                              : i == c.destructiveIndex ? AlertButton::Look::SheetDestructive
                                                        : AlertButton::Look::Sheet;
            EXPECT_EQ(button->look(), look);
        }
        EXPECT_EQ(sheet.cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(sheet.destructiveButtonIndex(), c.destructiveIndex);
        EXPECT_EQ(sheet.firstOtherButtonIndex(), c.firstOther);
    }
}

// Save, Don't save and Cancel get indexes 0, 1 and 2 in the order added. Setting the cancel index
// to 0 afterwards must move the button at 0 below the rest, whatever its title.
TEST_F(ActionSheetTest, IndexesSetAfterAddingButtonsMoveTheCancelButtonDown) {
    // As a blocking sheet builds it: titles in order, then the cancel index.
    ActionSheet sheet("Save first?", nullptr, "", "", {});
    EXPECT_EQ(sheet.addButtonWithTitle("Save"), 0);
    EXPECT_EQ(sheet.addButtonWithTitle("Don't save"), 1);
    EXPECT_EQ(sheet.addButtonWithTitle("Cancel"), 2);
    sheet.setCancelButtonIndex(0);
    sheet.setDestructiveButtonIndex(1);
    // Frames are read by index, so "cancel" is the button titled Save.
    const QRectF cancel = testsupport::alertButtonAtIndex(&sheet, 0)->frame();
    const QRectF dontSave = testsupport::alertButtonAtIndex(&sheet, 1)->frame();
    const QRectF last = testsupport::alertButtonAtIndex(&sheet, 2)->frame();
    EXPECT_LT(dontSave.bottom(), last.top());
    EXPECT_LT(last.bottom(), cancel.top()) << "the cancel button sits apart at the bottom";
    EXPECT_EQ(testsupport::alertButtonAtIndex(&sheet, 1)->look(),
              AlertButton::Look::SheetDestructive);
    // With 0 as cancel and 1 as destructive, 2 is the first index of neither kind.
    EXPECT_EQ(sheet.firstOtherButtonIndex(), 2);

    // Index 7 is past the three buttons, so the call is refused with a logged warning and the
    // earlier cancel index 0 stays.
    LogCapture capture;
    sheet.setCancelButtonIndex(7);
    EXPECT_EQ(sheet.cancelButtonIndex(), 0);
    EXPECT_TRUE(capture.contains("out of range"));
}

// Animations are left running so the start of the slide can be read. frame() already holds the
// resting rect, while presentationCenter() holds where the sheet is drawn now.
TEST_F(ActionSheetTest, SlidesUpFromTheBottomOfTheView) {
    Animation::setInstant(false);
    auto* sheet = new ActionSheet("Pick", nullptr, "Cancel", "", {"One"});
    sheet->setActionSheetStyle(ActionSheet::Style::BlackTranslucent);
    sheet->showInView(screen);
    const QRectF end = sheet->frame();
    EXPECT_EQ(end.bottom(), 480);
    EXPECT_EQ(end.width(), 320);
    // The start centre is the resting centre moved down one sheet height, so the sheet's top
    // begins at the view's bottom edge. For example, a 200-high sheet resting with its bottom at
    // 480 has centre y 380 and starts at 580.
    EXPECT_NEAR(sheet->presentationCenter().y(), end.center().y() + end.height(), 0.5)
        << "it starts below the view";
    // Once animations are instant, settling finishes the slide and the drawn centre reaches the
    // resting one.
    Animation::setInstant(true);
    testsupport::settle();
    EXPECT_EQ(sheet->presentationCenter(), end.center());
    // With One at 0 and Cancel last, index 1 answers Cancel.
    testsupport::answerActionSheet(1);
}

// The sheet is created with new and never deleted here; the QPointer shows it goes by itself after
// dismissal.
TEST_F(ActionSheetTest, TappingAButtonTellsTheDelegateInOrder) {
    RecordingSheetDelegate delegate;
    auto* sheet = new ActionSheet("Are you sure?", &delegate, "cancel", "Delete Folder", {});
    QPointer<ActionSheet> guard(sheet);
    sheet->showInView(screen);
    testsupport::settle();
    // Both present callbacks have arrived once the sheet has settled.
    EXPECT_EQ(delegate.heard, QStringList({"willPresent", "didPresent"}));
    EXPECT_EQ(testsupport::visibleActionSheet(), sheet);

    delegate.heard.clear();
    // Delete Folder is the destructive button, so it has index 0, and that index appears in all
    // three callbacks that follow.
    ASSERT_TRUE(testsupport::answerActionSheetWithTitle("Delete Folder"));
    testsupport::settle();
    EXPECT_EQ(delegate.heard, QStringList({"clicked 0", "willDismiss 0", "didDismiss 0"}));
    EXPECT_TRUE(delegate.goneAtDidDismiss);
    EXPECT_EQ(testsupport::visibleActionSheet(), nullptr);
    EXPECT_TRUE(guard.isNull());
}

// The answer is armed before the sheet is shown and must tap it once it is shown. With A and B
// first and cancel last, index 2 is Cancel.
TEST_F(ActionSheetTest, AnswerLaterTapsTheSheetOnceShown) {
    RecordingSheetDelegate delegate;
    auto* sheet = new ActionSheet("", &delegate, "Cancel", "", {"A", "B"});
    // The showInView(nullptr) below presents from the key window's view instead of a given one.
    testsupport::answerActionSheetLater(2);
    sheet->showInView(nullptr);  // the key window's view
    // The checks need the presentation, the delayed tap and the dismissal all done, so the test
    // settles twice.
    testsupport::settle();
    testsupport::settle();
    EXPECT_TRUE(delegate.heard.contains("clicked 2"));
    // didDismiss is the last callback, after the click.
    EXPECT_EQ(delegate.heard.last(), "didDismiss 2");
}
