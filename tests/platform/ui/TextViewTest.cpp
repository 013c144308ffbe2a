/*
 * UI tests for the multi-line TextView. They cover editing across lines with keys, the delegate
 * being asked before each change, scrolling to keep the cursor visible, tap versus drag, and
 * clamping of the selected range. The fixture adds a 300 by 100 point view with a 17-point system
 * font and a delegate that records each callback as a string. TearDown ends editing in the window
 * view before the base teardown, so the keyboard state does not carry into the next test.
 */
#include "platform/ui/TextView.h"

#include <gtest/gtest.h>

#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::TextRange;
using platform::TextView;
using testsupport::pressKey;
using testsupport::typeText;

class NotesDelegate : public platform::TextViewDelegate {
public:
    QStringList calls;
    // When set, a "\n" replacement makes the delegate resign the view and refuse the change.
    // Return then ends editing instead of inserting a line break.
    bool returnEnds = false;  // the common "Return closes the keyboard" pattern

    bool textViewShouldChangeTextInRangeReplacementText(TextView* view, TextRange range,
                                                        const QString& text) override {
        calls
            << QStringLiteral("change %1+%2 '%3'").arg(range.location).arg(range.length).arg(text);
        // Only a replacement that is exactly one newline is caught. Other text is accepted and
        // recorded.
        if (returnEnds && text == "\n") {
            view->resignFirstResponder();
            return false;
        }
        return true;
    }
    void textViewDidChange(TextView*) override { calls << "didChange"; }
    void textViewDidChangeSelection(TextView*) override { calls << "didChangeSelection"; }
};

class TextViewTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        view = new TextView(QRectF(10, 60, 300, 100));
        view->setFont(platform::Font::systemFontOfSize(17));
        window()->windowView()->addSubview(view);
        view->setDelegate(&delegate);
    }
    void TearDown() override {
        platform::Keyboard::endEditing(window()->windowView(), true);
        UiTest::TearDown();
    }

    NotesDelegate delegate;
    TextView* view = nullptr;
};

TEST_F(TextViewTest, KeysEditLinesAtTheCursor) {
    struct Case {
        const char* what;
        // The keys are a callable. It runs after the view has been emptied and made first
        // responder.
        std::function<void()> keys;
        QString text;
        TextRange selection;
    };
    Case cases[] = {
        {"typing and Return", [&] { typeText(window(), "ab\ncd"); }, "ab\ncd", {5, 0}},
        {"backspace joins lines",
         [&] {
             typeText(window(), "ab\ncd");
             // Home goes to the start of the second line, position 3. Backspace then removes the
             // newline, leaving "abcd" with the cursor at 2.
             pressKey(window(), Qt::Key_Home);
             pressKey(window(), Qt::Key_Backspace);
         },
         "abcd",
         {2, 0}},
        {"up moves to the line above",
         [&] {
             typeText(window(), "ab\ncd");
             // Up from the end of "cd" lands at the end of "ab". X goes in at 2, leaving the
             // cursor at 3.
             pressKey(window(), Qt::Key_Up);
             typeText(window(), "X");
         },
         "abX\ncd",
         {3, 0}},
        {"shift-arrows select",
         [&] {
             typeText(window(), "abc");
             pressKey(window(), Qt::Key_Left, Qt::ShiftModifier);
             pressKey(window(), Qt::Key_Left, Qt::ShiftModifier);
         },
         "abc",
         {1, 2}},
        {"delete forward",
         [&] {
             typeText(window(), "abc");
             pressKey(window(), Qt::Key_Home);
             pressKey(window(), Qt::Key_Delete);
         },
         "bc",
         {0, 0}},
        {"select all and replace",
         [&] {
             typeText(window(), "one\ntwo");
             pressKey(window(), Qt::Key_A, Qt::ControlModifier);
             // Typing over a select-all replaces both lines, leaving "z" with the cursor after it.
             typeText(window(), "z");
         },
         "z",
         {1, 0}},
    };
    for (Case& c : cases) {
        view->setText({});
        ASSERT_TRUE(view->becomeFirstResponder());
        c.keys();
        EXPECT_EQ(view->text(), c.text) << c.what;
        EXPECT_EQ(view->selectedRange(), c.selection) << c.what;
        view->resignFirstResponder();
    }
}

TEST_F(TextViewTest, TheDelegateIsAskedFirstAndMayTurnReturnIntoDone) {
    delegate.returnEnds = true;
    view->becomeFirstResponder();
    typeText(window(), "hi\n");
    EXPECT_EQ(view->text(), "hi");
    EXPECT_FALSE(view->isFirstResponder());
    // Each accepted character is followed by didChange. The refused newline gets no didChange, and
    // the view has already resigned.
    EXPECT_EQ(delegate.calls, (QStringList{"change 0+0 'h'", "didChange", "change 1+0 'i'",
                                           "didChange", "change 2+0 '\n'"}));

    delegate.calls.clear();
    view->becomeFirstResponder();
    pressKey(window(), Qt::Key_Left);
    // Moving the cursor asks for no change and reports only the selection change.
    EXPECT_EQ(delegate.calls, QStringList{"didChangeSelection"});
}

TEST_F(TextViewTest, TypingPastTheBottomScrollsTheCursorIntoSight) {
    view->becomeFirstResponder();
    // Nine lines in a 100-point-high view overflow it, so typing must scroll.
    typeText(window(), "1\n2\n3\n4\n5\n6\n7\n8\n9");
    EXPECT_GT(view->contentSize().height(), view->bounds().height());
    EXPECT_GT(view->contentOffset().y(), 0);
    // Bounds move with contentOffset, so a caret rect inside the bounds is on screen.
    const QRectF caret = view->caretRectForPosition(view->selectedRange().location);
    EXPECT_TRUE(view->bounds().contains(caret)) << "the cursor is visible";

    // Scrolling the first character back into view returns the offset to the top.
    view->scrollRangeToVisible(TextRange{0, 1});
    EXPECT_EQ(view->contentOffset().y(), 0);
}

TEST_F(TextViewTest, ATapEditsWhereItLandsButADragOnlyScrolls) {
    view->setText("first line\nsecond line\nthird line\nfourth line\nfifth line\nsixth line");
    // Window coordinates. An upward drag of 70 points scrolls the content, but it does not start
    // editing.
    testsupport::drag(window()->windowView(), QPointF(160, 150), QPointF(160, 80));
    EXPECT_GT(view->contentOffset().y(), 0);
    EXPECT_FALSE(view->isFirstResponder());

    view->setContentOffset(QPointF(0, 0));
    // Field coordinates with the offset reset to 0. A tap here selects position 0 and starts
    // editing.
    testsupport::tapAt(view, QPointF(9, 10));  // the start of the first line
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_EQ(view->selectedRange(), (TextRange{0, 0}));

    view->resignFirstResponder();
    // A view that is not editable ignores taps for editing.
    view->setEditable(false);
    testsupport::tap(view);
    EXPECT_FALSE(view->isFirstResponder());
}

TEST_F(TextViewTest, SelectedRangeStaysWithinTheText) {
    view->setText("hello");
    // Location 3 in five characters leaves room for two, so the length is clamped from 100 to 2.
    view->setSelectedRange(TextRange{3, 100});
    EXPECT_EQ(view->selectedRange(), (TextRange{3, 2}));
    view->setSelectedRange(TextRange{-4, 2});
    // A range starting before the text collapses to the empty range at 0.
    EXPECT_EQ(view->selectedRange(), (TextRange{0, 0}));
    view->setSelectedRange(TextRange{50, 0});
    // A location past the end is clamped to 5, the end.
    EXPECT_EQ(view->selectedRange(), (TextRange{5, 0}));
}

}  // namespace
