/*
 * UI tests that drive a real TextField in the test window through simulated keys, taps and the
 * system clipboard. The fixture adds one rounded field to the window, attaches a recording
 * delegate, and registers a target for four editing control events; that target appends each
 * event's number to events. Tests then compare the delegate's call log and the event list with
 * exact expected sequences. The tests cover key editing, the delegate refusing changes, Return or
 * clearing, tap-to-edit, the clipboard, secure entry, the placeholder, vertical centring of the
 * drawn line, the clear button and horizontal scrolling.
 */
#include "platform/ui/TextField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/ui/Font.h"
#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::ControlEvent;
using platform::TextField;
using platform::TextRange;
using testsupport::pressKey;
using testsupport::typeText;

// Records the delegate's calls; optionally lets only digits in or refuses to end editing.
class FieldDelegate : public platform::TextFieldDelegate {
public:
    // Each callback appends one entry. Change requests are written as "change location+length
    // 'string'", so a test can compare a whole sequence in one assertion.
    QStringList calls;
    // When set, a change is accepted only if every character of its replacement is a digit.
    bool digitsOnly = false;
    // The answer textFieldShouldReturn gives; false keeps the field editing.
    bool allowReturn = true;
    // The answer textFieldShouldClear gives; false leaves the text untouched.
    bool allowClear = true;

    void textFieldDidBeginEditing(TextField*) override { calls << "didBegin"; }
    void textFieldDidEndEditing(TextField*) override { calls << "didEnd"; }
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField*, TextRange range,
                                                                 const QString& string) override {
        calls << QStringLiteral("change %1+%2 '%3'")
                     .arg(range.location)
                     .arg(range.length)
                     .arg(string);
        if (!digitsOnly) {
            return true;
        }
        // A deletion sends an empty string, and all_of over an empty range is true, so deletions
        // always pass the digits-only rule.
        return std::all_of(string.cbegin(), string.cend(), [](QChar c) { return c.isDigit(); });
    }
    bool textFieldShouldReturn(TextField*) override {
        calls << "shouldReturn";
        return allowReturn;
    }
    bool textFieldShouldClear(TextField*) override {
        calls << "shouldClear";
        return allowClear;
    }
};

class TextFieldTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A 200 by 31 point field at (20, 100) in window coordinates.
        field = new TextField(QRectF(20, 100, 200, 31));
        field->setBorderStyle(platform::TextBorderStyle::RoundedRect);
        window()->windowView()->addSubview(field);
        // The delegate is a fixture member, so it lives as long as the test does.
        field->setDelegate(&delegate);
        for (ControlEvent event :
             {ControlEvent::EditingDidBegin, ControlEvent::EditingChanged,
              ControlEvent::EditingDidEnd, ControlEvent::EditingDidEndOnExit}) {
            // A null target with a lambda action. The event is stored as an int so events can be
            // compared with plain integer lists.
            field->addTarget(
                nullptr, [this, event] { events << int(event); }, event);
        }
    }

    FieldDelegate delegate;
    TextField* field = nullptr;
    QList<int> events;
};

TEST_F(TextFieldTest, KeysEditTheTextAtTheCursor) {
    using K = Qt::Key;
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    // A step whose key is 0 means "type this text". Any other key is pressed with its modifiers.
    auto type = [](const QString& text) { return Step{0, {}, text}; };
    auto key = [](int k, Qt::KeyboardModifiers m = Qt::NoModifier) { return Step{k, m, {}}; };
    struct Case {
        const char* what;
        QList<Step> steps;
        QString text;
        int cursor;
    };
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // Worked cases. In "shift-select then type", two shift-lefts from 4 select "cd", and typing X
    // replaces it, leaving the cursor at 3. In "arrows step over a pair", smile plus "b" is three
    // units, so two lefts go 3 to 2 to 0.
    const QList<Case> cases = {
        {"typing", {type("abc")}, "abc", 3},
        {"backspace", {type("abc"), key(K::Key_Backspace)}, "ab", 2},
        {"backspace at the start", {type("ab"), key(K::Key_Home), key(K::Key_Backspace)}, "ab", 0},
        {"delete forward",
         {type("abc"), key(K::Key_Left), key(K::Key_Left), key(K::Key_Delete)},
         "ac",
         1},
        {"insert in the middle", {type("ac"), key(K::Key_Left), type("b")}, "abc", 2},
        {"home and end",
         {type("bc"), key(K::Key_Home), type("a"), key(K::Key_End), type("d")},
         "abcd",
         4},
        {"shift-select then type",
         {type("abcd"), key(K::Key_Left, Qt::ShiftModifier), key(K::Key_Left, Qt::ShiftModifier),
          type("X")},
         "abX",
         3},
        {"select all then delete",
         {type("abc"), key(K::Key_A, Qt::ControlModifier), key(K::Key_Backspace)},
         "",
         0},
        {"a surrogate pair goes whole", {type("a" + smile), key(K::Key_Backspace)}, "a", 1},
        {"arrows step over a pair",
         {type(smile + "b"), key(K::Key_Left), key(K::Key_Left)},
         smile + "b",
         0},
        {"cursor stays in range", {type("a"), key(K::Key_Right), key(K::Key_Right)}, "a", 1},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty field and ends by resigning, so no case inherits focus,
        // text or cursor from the one before.
        field->setText({});
        ASSERT_TRUE(field->becomeFirstResponder());
        for (const Step& step : c.steps) {
            if (step.key == 0) {
                typeText(window(), step.text);
            } else {
                pressKey(window(), step.key, step.modifiers);
            }
        }
        EXPECT_EQ(field->text(), c.text) << c.what;
        EXPECT_EQ(field->cursorPosition(), c.cursor) << c.what;
        field->resignFirstResponder();
    }
}

TEST_F(TextFieldTest, TheDelegateSeesEveryChangeAndMayRefuseIt) {
    // Only digits pass, so typing "1a2" is asked as three changes. 'a' is refused, so '2' is asked
    // at location 1 again.
    delegate.digitsOnly = true;
    field->becomeFirstResponder();
    events.clear();
    delegate.calls.clear();
    typeText(window(), "1a2");
    // Left moves the cursor from 2 to 1. Backspace then asks to remove 0+1, the '1'. Its empty
    // replacement passes the digit rule, leaving "2".
    pressKey(window(), Qt::Key_Left);
    pressKey(window(), Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "2");
    EXPECT_EQ(delegate.calls,
              (QStringList{"change 0+0 '1'", "change 1+0 'a'", "change 1+0 '2'", "change 0+1 ''"}));
    // Three changes were accepted ('1', '2' and the deletion), so exactly three EditingChanged
    // events are expected.
    EXPECT_EQ(events, (QList<int>(3, int(ControlEvent::EditingChanged))))
        << "only accepted changes are reported";

    // Programmatic text is not the user's change: nobody is asked or told.
    delegate.calls.clear();
    events.clear();
    field->setText("abc");
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(TextFieldTest, ReturnAsksTheDelegateAndEndsEditingWhenSomeoneListens) {
    field->becomeFirstResponder();
    delegate.calls.clear();
    events.clear();
    // The fourth argument is the key's text, so the field receives Return carrying "\r" as a
    // keyboard would send it.
    pressKey(window(), Qt::Key_Return, Qt::NoModifier, "\r");
    // The delegate allows the return, so editing ends. EditingDidEndOnExit is sent before
    // EditingDidEnd, and the field gives up first responder.
    EXPECT_EQ(delegate.calls, (QStringList{"shouldReturn", "didEnd"}));
    EXPECT_EQ(events, (QList<int>{int(ControlEvent::EditingDidEndOnExit),
                                  int(ControlEvent::EditingDidEnd)}));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "") << "Return types nothing in a field";

    // With the return refused, no end-of-editing event is sent and the field stays first
    // responder.
    delegate.allowReturn = false;
    field->becomeFirstResponder();
    events.clear();
    pressKey(window(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(TextFieldTest, ATapStartsEditingWithTheCursorAtTheEndAndASecondTapMovesIt) {
    field->setText("hello");
    testsupport::tap(field);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    // Tapping a field that is not editing puts the cursor after all five characters, not where the
    // tap landed.
    EXPECT_EQ(field->cursorPosition(), 5);
    EXPECT_EQ(delegate.calls, QStringList{"didBegin"});
    EXPECT_EQ(events, QList<int>{int(ControlEvent::EditingDidBegin)});

    // Field coordinates. Once editing, a tap near the text's left edge places the cursor before
    // the first character.
    testsupport::tapAt(field, QPointF(9, 15));  // just inside the text's left edge
    EXPECT_EQ(field->cursorPosition(), 0);

    // Disabling alone does not end editing here, so the field resigns explicitly before the tap
    // that must be ignored.
    field->setEnabled(false);
    field->resignFirstResponder();
    testsupport::tap(field);
    EXPECT_FALSE(field->isFirstResponder()) << "a disabled field does not edit";
}

TEST_F(TextFieldTest, ClipboardCopiesCutsAndPastesOneLine) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    field->becomeFirstResponder();
    typeText(window(), "abc");
    // Ctrl+A selects all and Ctrl+C copies it. End then collapses the selection, so the paste
    // appends instead of replacing.
    pressKey(window(), Qt::Key_A, Qt::ControlModifier);
    pressKey(window(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "abc");
    pressKey(window(), Qt::Key_End);
    pressKey(window(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "abcabc");

    // The newline in pasted text becomes a single space, as oneLine does in the model test.
    clipboard->setText("two\nlines");
    pressKey(window(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "abcabctwo lines");

    // Home followed by shift-right selects only "a". Ctrl+X puts it on the clipboard and removes
    // it.
    pressKey(window(), Qt::Key_Home);
    pressKey(window(), Qt::Key_Right, Qt::ShiftModifier);
    pressKey(window(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "a");
    EXPECT_EQ(field->text(), "bcabctwo lines");

    // A secure field keeps its text to itself.
    field->setSecureTextEntry(true);
    pressKey(window(), Qt::Key_A, Qt::ControlModifier);
    pressKey(window(), Qt::Key_C, Qt::ControlModifier);
    // The clipboard still holds "a" from the cut, which shows that copying from the secure field
    // wrote nothing.
    EXPECT_EQ(clipboard->text(), "a");
}

TEST_F(TextFieldTest, SecureEntryDrawsBulletsButKeepsTheText) {
    field->setSecureTextEntry(true);
    field->setText("pass");
    EXPECT_EQ(field->text(), "pass");
    // One bullet per character of the four-character text.
    EXPECT_EQ(field->displayedText(), QString(4, QChar(0x2022)));

    // A reference field with the same frame and border that shows four bullets as ordinary text.
    // The secure field must render identically at scale 2, and differently once secure entry is
    // off.
    auto* shown = new TextField(field->frame());
    shown->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    shown->setText(QString(4, QChar(0x2022)));
    window()->windowView()->addSubview(shown);
    EXPECT_EQ(field->renderImage(2.0), shown->renderImage(2.0));
    field->setSecureTextEntry(false);
    EXPECT_NE(field->renderImage(2.0), shown->renderImage(2.0));
}

TEST_F(TextFieldTest, PlaceholderShowsOnlyWhileEmpty) {
    field->setPlaceholder("Title");
    EXPECT_EQ(field->displayedText(), "Title");
    // Rendered with the placeholder and no text. After text is set and cleared, the image must
    // come back unchanged.
    const QImage empty = field->renderImage(1.0);
    field->setText("x");
    EXPECT_EQ(field->displayedText(), "x");
    field->setText("");
    EXPECT_EQ(field->renderImage(1.0), empty);
    field->setPlaceholder("");
    EXPECT_NE(field->renderImage(1.0), empty) << "the placeholder was drawn";
}

// The rows (in points, top and bottom) where `drawn` differs clearly from `blank`; none when equal.
std::optional<std::pair<qreal, qreal>> inkRows(const QImage& drawn, const QImage& blank,
                                               qreal scale) {
    // Stays empty until a row differs. Afterwards it keeps the first inked row's top and moves its
    // bottom to each later inked row, so unmarked rows between them are included.
    std::optional<std::pair<qreal, qreal>> rows;
    // Both images are read at the same (x, y), so they must be the same size.
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = blank.pixel(x, y);
            // A row counts as inked once any pixel differs by at least 48 in some colour channel.
            // Smaller differences, such as faint antialiasing, are ignored.
            if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))}) >= 48) {
                // Pixel rows become points by dividing by the scale. At scale 2, pixel row 30
                // spans 15 to 15.5 points.
                const qreal top = y / scale;
                const qreal bottom = (y + 1) / scale;
                rows = rows ? std::pair(rows->first, bottom) : std::pair(top, bottom);
                // One inked pixel settles the row, so the scan moves on to the next row.
                break;
            }
        }
    }
    return rows;
}

// A field that centres its content vertically draws its one line in the middle of the field:
// capitals (no descenders) have as much room above their ink as below it, give or take a point,
// for the typed text and the placeholder alike, whatever the border, font and height.
TEST_F(TextFieldTest, ACentredFieldDrawsItsLineInTheMiddle) {
    using platform::ContentVerticalAlignment;
    using platform::TextBorderStyle;
    constexpr qreal kScale = 2;
    const std::pair<const char*, TextBorderStyle> borders[] = {
        {"None", TextBorderStyle::None},
        {"Line", TextBorderStyle::Line},
        {"Bezel", TextBorderStyle::Bezel},
        {"RoundedRect", TextBorderStyle::RoundedRect}};
    const std::pair<const char*, ContentVerticalAlignment> alignments[] = {
        {"Center", ContentVerticalAlignment::Center}, {"Fill", ContentVerticalAlignment::Fill}};
    for (const auto& [borderName, border] : borders) {
        for (const auto& [alignmentName, alignment] : alignments) {
            // Four borders, two alignments, two font sizes, two heights and text or placeholder
            // make 64 fields in all.
            for (const qreal size : {12.0, 20.0}) {
                for (const qreal height : {31.0, 44.0}) {
                    for (const bool placeholder : {false, true}) {
                        // Labels every failure inside this iteration with its combination.
                        SCOPED_TRACE(
                            QStringLiteral("%1 %2, %3 pt font, %4 pt high, %5")
                                .arg(QLatin1String(borderName), QLatin1String(alignmentName))
                                .arg(size)
                                .arg(height)
                                .arg(placeholder ? "placeholder" : "text")
                                .toStdString());
                        auto* shown = new TextField(QRectF(20, 200, 200, height));
                        shown->setBackgroundColor(Qt::white);  // ink shows on white
                        shown->setBorderStyle(border);
                        shown->setContentVerticalAlignment(alignment);
                        shown->setFont(platform::Font::systemFontOfSize(size));
                        window()->windowView()->addSubview(shown);
                        // Captured before any text is set, so inkRows sees only the pixels the
                        // line adds. RGB32 drops alpha from the comparison.
                        const QImage blank =
                            shown->renderImage(kScale).convertToFormat(QImage::Format_RGB32);
                        if (placeholder) {
                            // "HEH" is all capitals with no descenders, so its ink extent is
                            // symmetric about the line's centre.
                            shown->setPlaceholder(QStringLiteral("HEH"));
                        } else {
                            shown->setText(QStringLiteral("HEH"));
                        }
                        const QImage drawn =
                            shown->renderImage(kScale).convertToFormat(QImage::Format_RGB32);
                        const auto ink = inkRows(drawn, blank, kScale);
                        ASSERT_TRUE(ink.has_value());
                        const qreal above = ink->first;
                        // Space below the ink, measured from the field's bottom. For a 31-point
                        // field with ink from 10 to 21, above is 10 and below is 10.
                        const qreal below = height - ink->second;
                        EXPECT_NEAR(above, below, 2.0)
                            << "ink from " << ink->first << " to " << ink->second << " pt";
                        // Each combination adds its own field to the window, so it is removed
                        // before the next one.
                        delete shown;
                    }
                }
            }
        }
    }
}

TEST_F(TextFieldTest, TheClearButtonEmptiesTheFieldWhenTheDelegateAllows) {
    // Always shows the button even when the field is not editing, so it can be tapped before
    // editing starts.
    field->setClearButtonMode(platform::TextFieldViewMode::Always);
    field->setText("something");
    // The centre of the clear button, computed from the field's own bounds, so it is already in
    // the field coordinates tapAt takes.
    const QPointF clear = field->clearButtonRectForBounds(field->bounds()).center();
    // When the delegate refuses, the tap on the button leaves the text as it was.
    delegate.allowClear = false;
    testsupport::tapAt(field, clear);
    EXPECT_EQ(field->text(), "something");

    delegate.allowClear = true;
    delegate.calls.clear();
    testsupport::tapAt(field, clear);
    EXPECT_EQ(field->text(), "");
    // shouldClear is asked before editing begins.
    EXPECT_EQ(delegate.calls, (QStringList{"shouldClear", "didBegin"}));
    EXPECT_TRUE(events.contains(int(ControlEvent::EditingChanged)));
}

TEST_F(TextFieldTest, LongTextScrollsToKeepTheCursorInTheField) {
    field->becomeFirstResponder();
    // Eighty 'w' characters are far wider than the 200-point field, so the view must scroll to
    // keep the cursor at the end.
    typeText(window(), QString(80, QChar('w')));
    const QImage atEnd = field->renderImage(1.0);
    pressKey(window(), Qt::Key_Home);
    // Home moves the cursor to the start, and the rendering must change to show it. The text
    // itself is unchanged.
    EXPECT_NE(field->renderImage(1.0), atEnd) << "the text moved back to show the start";
    EXPECT_EQ(field->text().size(), 80);
}

}  // namespace
