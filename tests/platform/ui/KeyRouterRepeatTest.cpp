// A key held down: the desktop's auto-repeat sends it again and again. Letters, Backspace and the
// arrows repeat in a text input as in any desktop field; a repeated Return, Enter or Escape
// answers nothing, so holding it answers an alert, a sheet, a menu or a field's return once, and
// what the first press brought up (a refusal for the password sent) stays. A multi-line text view
// takes a held Return as new lines.
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/KeyRouter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "support/AlertHelpers.h"
#include "support/KeyRouterRecorders.h"
#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::TextField;
using platform::View;
using testsupport::keyText;

// Where the held key lands.
enum class Landing {
    Alert,      // an alert (Cancel, OK) over a field that edits
    Sheet,      // an action sheet (Save, Cancel) over a field that edits
    Menu,       // a menu holding the keys over a field that edits
    Field,      // a single-line field whose return sends, and a refusal alert comes up
    MultiLine,  // a multi-line text view
};

struct HeldKey {
    const char* name;
    Landing landing;
    int key;
    int repeats;  // 0: pressed once
    // What is heard: the answers of the alert, sheet or menu, the field's returns and the refusal
    // alert's answers.
    QStringList heard;
    // The text of the input that edits afterwards (the field beneath an alert, sheet or menu).
    const char* text;
};

const QStringList kNothing;
const QStringList kAlertOk = {QStringLiteral("alert 1")};
const QStringList kAlertCancel = {QStringLiteral("alert 0")};
const QStringList kSheetCancel = {QStringLiteral("sheet 1")};
const QStringList kMenuEscape = {QStringLiteral("menu escape")};
const QStringList kMenuReturn = {QStringLiteral("menu return")};
const QStringList kSent = {QStringLiteral("return")};

const HeldKey kHeldKeys[] = {
    {"AlertReturnOnce", Landing::Alert, Qt::Key_Return, 0, kAlertOk, "secret"},
    {"AlertReturnHeld", Landing::Alert, Qt::Key_Return, 3, kAlertOk, "secret"},
    {"AlertEnterHeld", Landing::Alert, Qt::Key_Enter, 3, kAlertOk, "secret"},
    {"AlertEscapeHeld", Landing::Alert, Qt::Key_Escape, 3, kAlertCancel, "secret"},
    {"AlertLetterHeld", Landing::Alert, Qt::Key_A, 3, kNothing, "secret"},
    {"SheetEscapeOnce", Landing::Sheet, Qt::Key_Escape, 0, kSheetCancel, "secret"},
    {"SheetEscapeHeld", Landing::Sheet, Qt::Key_Escape, 3, kSheetCancel, "secret"},
    {"SheetReturnHeld", Landing::Sheet, Qt::Key_Return, 3, kNothing, "secret"},
    {"MenuEscapeHeld", Landing::Menu, Qt::Key_Escape, 3, kMenuEscape, "secret"},
    {"MenuReturnOnce", Landing::Menu, Qt::Key_Return, 0, kMenuReturn, "secret"},
    {"MenuReturnHeld", Landing::Menu, Qt::Key_Return, 3, kMenuReturn, "secret"},
    {"MenuBackspaceHeld", Landing::Menu, Qt::Key_Backspace, 3, kNothing, "secret"},
    {"FieldReturnOnce", Landing::Field, Qt::Key_Return, 0, kSent, "abcdef"},
    {"FieldReturnHeld", Landing::Field, Qt::Key_Return, 3, kSent, "abcdef"},
    {"FieldEnterHeld", Landing::Field, Qt::Key_Enter, 3, kSent, "abcdef"},
    {"FieldEscapeHeld", Landing::Field, Qt::Key_Escape, 3, kNothing, "abcdef"},
    {"FieldLetterHeld", Landing::Field, Qt::Key_A, 3, kNothing, "abcdefaaaa"},
    {"FieldBackspaceHeld", Landing::Field, Qt::Key_Backspace, 3, kNothing, "ab"},
    {"FieldLeftHeld", Landing::Field, Qt::Key_Left, 3, kNothing, "abxcdef"},
    {"MultiLineReturnOnce", Landing::MultiLine, Qt::Key_Return, 0, kNothing, "abc\n"},
    {"MultiLineReturnHeld", Landing::MultiLine, Qt::Key_Return, 3, kNothing, "abc\n\n\n\n"},
    {"MultiLineEscapeHeld", Landing::MultiLine, Qt::Key_Escape, 3, kNothing, "abc"},
    {"MultiLineLetterHeld", Landing::MultiLine, Qt::Key_A, 3, kNothing, "abcaaaa"},
    {"MultiLineBackspaceHeld", Landing::MultiLine, Qt::Key_Backspace, 3, kNothing, ""},
};

QString typedBy(int key) {
    return key == Qt::Key_A ? QStringLiteral("a") : keyText(key);
}

class Recorder : public platform::AlertViewDelegate,
                 public platform::ActionSheetDelegate,
                 public platform::TextFieldDelegate {
public:
    QStringList heard;
    void alertViewClickedButtonAtIndex(platform::AlertView*, int index) override {
        heard << QStringLiteral("alert %1").arg(index);
    }
    void actionSheetClickedButtonAtIndex(platform::ActionSheet*, int index) override {
        heard << QStringLiteral("sheet %1").arg(index);
    }
    // The form's return: it sends, and the service refuses.
    bool textFieldShouldReturn(TextField*) override {
        heard << QStringLiteral("return");
        (new platform::AlertView(QStringLiteral("Error"), QStringLiteral("Wrong password."), this,
                                 QStringLiteral("Close"), {}))
            ->show();
        return false;
    }
};

class KeyRouterRepeatTest
    : public testsupport::UiTest,
      public ::testing::WithParamInterface<std::tuple<HeldKey, testsupport::Repeats>> {
protected:
    void TearDown() override {
        while (testsupport::visibleAlert()) {
            testsupport::answerAlert(0);
            testsupport::settle();
        }
        if (testsupport::visibleActionSheet()) {
            testsupport::answerActionSheet(0);
            testsupport::settle();
        }
        UiTest::TearDown();
    }

    Recorder recorder;
};

TEST_P(KeyRouterRepeatTest, AHeldKeyAnswersOnceAndTypesOnRepeat) {
    const HeldKey& held = std::get<0>(GetParam());
    auto* screen = showRoot(new platform::ViewController);
    auto* field = new TextField(QRectF(20, 60, 280, 31));
    auto* multiLine = new platform::TextView(QRectF(20, 120, 280, 80));
    screen->view()->addSubview(field);
    screen->view()->addSubview(multiLine);
    const bool onMultiLine = held.landing == Landing::MultiLine;
    if (onMultiLine) {
        multiLine->setText(QStringLiteral("abc"));
        ASSERT_TRUE(multiLine->becomeFirstResponder());
    } else {
        field->setText(held.landing == Landing::Field ? QStringLiteral("abcdef")
                                                      : QStringLiteral("secret"));
        ASSERT_TRUE(field->becomeFirstResponder());
        field->setDelegate(&recorder);
    }
    View* menu = nullptr;
    switch (held.landing) {
        case Landing::Alert:
            (new platform::AlertView(QStringLiteral("Question"), QStringLiteral("Go on?"),
                                     &recorder, QStringLiteral("Cancel"), {QStringLiteral("OK")}))
                ->show();
            break;
        case Landing::Sheet:
            (new platform::ActionSheet(QString(), &recorder, QStringLiteral("Cancel"), QString(),
                                       {QStringLiteral("Save")}))
                ->showInView(nullptr);
            break;
        case Landing::Menu:
            menu = new View(QRectF(0, 300, 320, 100));
            menu->setKeyLayer(true);
            platform::KeyRouter::setAnswers(
                menu,
                [this, &menu] {
                    recorder.heard << QStringLiteral("menu escape");
                    menu->setHidden(true);
                },
                [this, &menu] {
                    recorder.heard << QStringLiteral("menu return");
                    menu->setHidden(true);
                });
            screen->view()->addSubview(menu);
            break;
        case Landing::Field:
        case Landing::MultiLine:
            break;
    }
    testsupport::settle();  // drawn: what the user has not seen takes no key

    testsupport::holdKey(window(), held.key, held.repeats, typedBy(held.key),
                         std::get<1>(GetParam()));
    if (held.key == Qt::Key_Left) {
        testsupport::typeText(window(), QStringLiteral("x"));
    }
    testsupport::settle();
    EXPECT_EQ(recorder.heard, held.heard);
    const QString text = onMultiLine ? multiLine->text() : field->text();
    EXPECT_EQ(text, QString::fromLatin1(held.text));
    // What the first press brought up stays: the refusal of the password it sent.
    if (held.heard == kSent) {
        EXPECT_NE(testsupport::visibleAlert(), nullptr) << "the refusal was answered unseen";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyRouterRepeatTest,
    ::testing::Combine(::testing::ValuesIn(kHeldKeys),
                       ::testing::Values(testsupport::Repeats::Marked,
                                         testsupport::Repeats::Unmarked)),
    [](const ::testing::TestParamInfo<std::tuple<HeldKey, testsupport::Repeats>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == testsupport::Repeats::Marked ? "Marked" : "Unmarked");
    });

class KeyRouterPressAgainTest : public testsupport::UiTest {};

// Return pressed again and again, each press a new one (released a while before): each answers.
TEST_F(KeyRouterPressAgainTest, ReturnPressedAgainIsNoRepeat) {
    auto* screen = showRoot(new platform::ViewController);
    auto* multiLine = new platform::TextView(QRectF(20, 120, 280, 80));
    screen->view()->addSubview(multiLine);
    multiLine->setText(QStringLiteral("abc"));
    ASSERT_TRUE(multiLine->becomeFirstResponder());
    testsupport::settle();
    quint64 moment = 1000;
    for (int i = 0; i < 3; ++i, moment += 300) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, keyText(Qt::Key_Return));
        press.setTimestamp(moment);
        QApplication::sendEvent(window(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier,
                          keyText(Qt::Key_Return));
        release.setTimestamp(moment + 90);
        QApplication::sendEvent(window(), &release);
    }
    EXPECT_EQ(multiLine->text(), QStringLiteral("abc\n\n\n"));
}

}  // namespace
