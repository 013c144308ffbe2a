/*
 * Unit tests for the edit model behind a one-line text field, run without any window. They check
 * where each movement key puts the cursor, which range a deletion key removes, how a replacement
 * is clamped to shorter text, and how pasted line breaks are flattened. Every case builds its
 * model through modelWith, which sets the text and then places the anchor and the cursor with two
 * moveCursor calls.
 */
#include "platform/ui/TextFieldEditModel.h"

#include <gtest/gtest.h>

namespace {

using platform::TextFieldEditModel;
using platform::TextRange;
using Action = platform::TextEditKey::Action;

// A surrogate pair lets the cases check that the cursor and deletions never split one character
// into its two UTF-16 units.
const QString kSmile = QString::fromUcs4(U"\U0001F600");  // two UTF-16 units

// The text with the selection running from `anchor` to `cursor`.
TextFieldEditModel modelWith(const QString& text, int anchor, int cursor) {
    TextFieldEditModel model;
    model.setText(text);
    // The first call, with false, collapses the selection at the anchor. The second, with true,
    // extends it to the cursor. So anchor 3 and cursor 1 on "abcd" select "bc", with the cursor at
    // the selection's start.
    model.moveCursor(anchor, false);
    model.moveCursor(cursor, true);
    return model;
}

TEST(TextFieldEditModelTest, MovementKeysCollapseASelectionAndStepOverPairs) {
    struct Case {
        const char* what;
        QString text;
        int anchor;
        int cursor;
        Action key;
        bool extend;
        // The position cursorAfter should return, counted in UTF-16 units. In "a" plus the smile,
        // the end is 3, not 2.
        int expected;
    } const cases[] = {
        {"left stops at the selection's start", "abcd", 3, 1, Action::Left, false, 1},
        {"right stops at the selection's end", "abcd", 3, 1, Action::Right, false, 3},
        {"shift-left widens from the cursor", "abcd", 3, 2, Action::Left, true, 1},
        {"shift-right narrows from the cursor", "abcd", 3, 1, Action::Right, true, 2},
        {"left steps over a pair", "a" + kSmile, 3, 3, Action::Left, false, 1},
        {"right steps over a pair", kSmile + "b", 0, 0, Action::Right, false, 2},
        {"left stays at the start", "ab", 0, 0, Action::Left, false, 0},
        {"right stays at the end", "ab", 2, 2, Action::Right, false, 2},
        {"up goes to the start", "abc", 2, 2, Action::Up, false, 0},
        {"line end goes to the end", "abc", 1, 1, Action::LineEnd, false, 3},
    };
    for (const Case& c : cases) {
        const TextFieldEditModel model = modelWith(c.text, c.anchor, c.cursor);
        EXPECT_EQ(model.cursorAfter(c.key, c.extend), c.expected) << c.what;
    }
}

TEST(TextFieldEditModelTest, DeletionTakesTheSelectionOrOneWholeCharacter) {
    struct Case {
        const char* what;
        QString text;
        int anchor;
        int cursor;
        Action key;
        // Location and length in UTF-16 units. When nothing can be deleted, the empty range sits
        // at the cursor: {0, 0} at the start and {2, 0} at the end of "ab".
        TextRange expected;
    } const cases[] = {
        {"backspace takes the selection", "abcd", 3, 1, Action::Backspace, {1, 2}},
        {"delete takes the selection", "abcd", 1, 3, Action::DeleteForward, {1, 2}},
        {"backspace takes a pair whole", "a" + kSmile, 3, 3, Action::Backspace, {1, 2}},
        {"delete takes a pair whole", kSmile + "b", 0, 0, Action::DeleteForward, {0, 2}},
        {"nothing before the start", "ab", 0, 0, Action::Backspace, {0, 0}},
        {"nothing after the end", "ab", 2, 2, Action::DeleteForward, {2, 0}},
    };
    for (const Case& c : cases) {
        const TextFieldEditModel model = modelWith(c.text, c.anchor, c.cursor);
        EXPECT_EQ(model.rangeToDelete(c.key), c.expected) << c.what;
    }
}

TEST(TextFieldEditModelTest, ReplacementsAreClampedToTheText) {
    // A delegate may shorten the text while it is asked about a range of the longer one.
    TextFieldEditModel model = modelWith("abcdef", 2, 6);
    model.setText("ab");
    // Location 4 lies past the two-unit text, so the range is clamped to the end. "X" is appended
    // to give "abX", and the selection collapses after it at 3.
    model.replace(4, 2, "X");
    EXPECT_EQ(model.text(), "abX");
    EXPECT_EQ(model.cursor(), 3);
    EXPECT_EQ(model.selectedRange(), (TextRange{3, 0}));
}

TEST(TextFieldEditModelTest, PastedLineBreaksBecomeSingleSpaces) {
    // CRLF counts as one break, so each of the five separators becomes exactly one space.
    EXPECT_EQ(TextFieldEditModel::oneLine("a\r\nb\nc\rd\u2028e\u2029f"), "a b c d e f");
}

}  // namespace
