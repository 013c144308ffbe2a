/*
 * Tests the blocking ModalAlert and ModalAlertSheet calls, each of which shows an alert or action
 * sheet and returns only once a button is pressed. Because the calls block, every answer is
 * scheduled first with a timer or pollUntil, and runs inside the call's wait. A parameterised
 * table maps each question and pressed button to the call's result, turned into text by shown().
 * Further tests check the sheet's style, the text field's layout and rise, nested questions, and
 * questions that cannot be answered.
 */
#include "shell/widgets/ModalAlert.h"

#include <QTimer>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/core/Bundle.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertButton.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shell/widgets/ModalAlertDelegate.h"
#include "shell/widgets/ModalAlertSheet.h"
#include "support/AlertHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::AlertView;
using platform::TextField;

namespace {

// Looks up localised titles, so the table can press the standard buttons by the text they show.
QString tr(const char* key) {
    return platform::localizedString(QString::fromLatin1(key));
}

// Overloads turn every return type into text, so a single table column can hold all the expected
// answers; kNoButton reads "none".
QString shown(std::uint32_t index) {
    return index == ModalAlertDelegate::kNoButton ? QStringLiteral("none") : QString::number(index);
}
QString shown(bool answer) {
    return answer ? QStringLiteral("true") : QStringLiteral("false");
}
// An empty optional reads "nil", which keeps it apart from an empty answer "".
QString shown(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("nil");
}

TextField* queryField(AlertView* alert) {
    return qobject_cast<TextField*>(alert->viewWithTag(ModalAlertDelegate::kTextFieldTag));
}

// Once the question shows, types `typed` into its text field (if it has one) and presses the
// button with `title`, like a user would.
void answerLater(const QString& title, const QString& typed = {}) {
    // The lambda holds the shared_ptr it lives in, so it can schedule itself again every 10 ms
    // until an alert or action sheet shows.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, title, typed] {
        if (AlertView* alert = testsupport::visibleAlert()) {
            // The text is typed before the button is pressed, so the call's answer sees it.
            if (TextField* field = queryField(alert)) {
                field->setText(typed);
            }
            testsupport::answerAlertWithTitle(title);
        } else if (testsupport::visibleActionSheet()) {
            testsupport::answerActionSheetWithTitle(title);
        } else {
            QTimer::singleShot(10, *poll);
            return;
        }
        *poll = nullptr;  // ends the cycle
    };
    // The first check runs once the call under test is waiting for its answer.
    QTimer::singleShot(0, *poll);
}

AlertView* alertTitled(const QString& title) {
    // Searches every alert in the key window, not only the visible one, so an alert covered by
    // another can still be found.
    for (AlertView* alert :
         testsupport::findViewsOfType<AlertView>(platform::Window::keyWindow()->windowView())) {
        if (alert->title() == title) {
            return alert;
        }
    }
    return nullptr;
}

// Generous: what a test waits for normally comes within a second.
constexpr int kRaiseDeadlineMs = 30000;

class ModalAlertTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Called up front so that the questions have a window to show in.
        window();
    }
};

// One row per question and pressed button: what the call returns, shown as text.
struct MappingCase {
    const char* name;
    std::function<QString()> ask;
    QString press;
    QString expected;
    // Rows whose question has no text field leave this empty.
    QString typed = {};
};

class ModalAlertMappingTest : public ModalAlertTest,
                              public ::testing::WithParamInterface<MappingCase> {};

TEST_P(ModalAlertMappingTest, ReturnsTheAnswerOfThePressedButton) {
    const MappingCase& c = GetParam();
    // Scheduled before asking, because ask() does not return until a button is pressed.
    answerLater(c.press, c.typed);
    EXPECT_EQ(c.ask(), c.expected);
    // settle lets the dismissal finish; after it no alert, sheet or keyboard may remain.
    testsupport::settle();
    EXPECT_EQ(testsupport::visibleAlert(), nullptr);
    EXPECT_EQ(testsupport::visibleActionSheet(), nullptr);
    EXPECT_FALSE(platform::Keyboard::shared().isShown());
}

QString askWithCancel() {
    return shown(ModalAlert::askWithCancelWithButtons(QStringLiteral("Delete?"),
                                                      QStringLiteral("Keep"),
                                                      {QStringLiteral("A"), QStringLiteral("B")}));
}
QString askWithoutCancel() {
    // An empty cancel title gives no cancel button, so the first further button is 0.
    return shown(ModalAlert::askWithCancelWithButtons(QStringLiteral("Pick"), QString(),
                                                      {QStringLiteral("A"), QStringLiteral("B")}));
}
QString askQuestion() {
    return shown(ModalAlert::askQuestionWithCancelWithButtons(
        QStringLiteral("Save"), QStringLiteral("Save before leaving?"), QStringLiteral("Keep"),
        {QStringLiteral("A"), QStringLiteral("B")}));
}
QString confirm() {
    return shown(ModalAlert::confirm(QStringLiteral("Delete %1 photos?").arg(3)));
}
QString askYesNo() {
    return shown(ModalAlert::ask(QStringLiteral("Really?")));
}
QString say() {
    ModalAlert::say(QStringLiteral("Done"));
    return QStringLiteral("returned");
}
QString textQuery() {
    return shown(ModalAlert::textQueryWithPromptButton1Button2(
        QStringLiteral("Album name"), QStringLiteral("Name"), QStringLiteral("Skip"),
        QStringLiteral("Save")));
}
QString textPrompt() {
    return shown(
        ModalAlert::askWithTextPrompt(QStringLiteral("Album name"), QStringLiteral("Name")));
}
QString sheetWithIndexes() {
    return shown(ModalAlertSheet::askWithButtonsCancelButtonIndexDestructiveButtonIndexWithView(
        QStringLiteral("Source"),
        {QStringLiteral("Camera"), QStringLiteral("Library"), QStringLiteral("Close")}, 2, -1,
        nullptr));
}
QString sheetWithTitles() {
    return shown(ModalAlertSheet::askWithCancelWithDestructiveWithButtonsWithView(
        QStringLiteral("Photo"), QStringLiteral("Close"), QStringLiteral("Delete"),
        {QStringLiteral("Share")}, nullptr));
}

// Alerts number their cancel button 0 and further buttons from 1. Sheets built from titles number
// the destructive button 0, the cancel button 1 and further buttons from 2. A text query returns
// nil for its first button even when text was typed, but empty text through its second.
const MappingCase kMappingCases[] = {
    {"CancelFirst", askWithCancel, "Keep", "0"},
    {"FurtherAfterCancel1", askWithCancel, "A", "1"},
    {"FurtherAfterCancel2", askWithCancel, "B", "2"},
    {"NoCancelFirst", askWithoutCancel, "A", "0"},
    {"NoCancelSecond", askWithoutCancel, "B", "1"},
    {"QuestionCancel", askQuestion, "Keep", "0"},
    {"QuestionFurther", askQuestion, "B", "2"},
    {"ConfirmCancel", confirm, tr("MODAL_ALERT_CANCEL_BTN"), "false"},
    {"ConfirmOk", confirm, tr("MODAL_ALERT_OK_BTN"), "true"},
    {"AskYes", askYesNo, tr("MODAL_ALERT_YES_BTN"), "true"},
    {"AskNo", askYesNo, tr("MODAL_ALERT_NO_BTN"), "false"},
    {"SayOk", say, tr("MODAL_ALERT_OK_BTN"), "returned"},
    {"TextQueryFirstButtonIsNilEvenWithText", textQuery, "Skip", "nil", "Holiday"},
    {"TextQuerySecondButton", textQuery, "Save", "Holiday", "Holiday"},
    {"TextQueryEmptyText", textQuery, "Save", "", ""},
    {"TextPromptCancel", textPrompt, tr("MODAL_ALERT_CANCEL_BTN"), "nil", "Holiday"},
    {"TextPromptOk", textPrompt, tr("MODAL_ALERT_OK_BTN"), "Holiday", "Holiday"},
    {"SheetFirstTitle", sheetWithIndexes, "Camera", "0"},
    {"SheetSecondTitle", sheetWithIndexes, "Library", "1"},
    {"SheetCancelIndex", sheetWithIndexes, "Close", "2"},
    {"SheetTitlesDestructive", sheetWithTitles, "Delete", "0"},
    {"SheetTitlesCancel", sheetWithTitles, "Close", "1"},
    {"SheetTitlesFurther", sheetWithTitles, "Share", "2"},
};

INSTANTIATE_TEST_SUITE_P(Questions, ModalAlertMappingTest, ::testing::ValuesIn(kMappingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModalAlertTest, SheetMarksTheGivenCancelButtonInTheBlackOpaqueStyle) {
    // Runs during the sheet's wait and inspects it: cancel index 2, no destructive button.
    // Pressing index 1 makes the call return "1".
    QTimer::singleShot(0, [] {
        platform::ActionSheet* sheet = testsupport::visibleActionSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->cancelButtonIndex(), 2);
        EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
        EXPECT_EQ(sheet->actionSheetStyle(), platform::ActionSheet::Style::BlackOpaque);
        testsupport::answerActionSheet(1);
    });
    EXPECT_EQ(sheetWithIndexes(), QStringLiteral("1"));
}

TEST_F(ModalAlertTest, TextQueryPlacesItsFieldThenRisesAboveTheKeyboard) {
    QTimer::singleShot(0, [] {
        AlertView* alert = testsupport::visibleAlert();
        ASSERT_NE(alert, nullptr);
        TextField* field = queryField(alert);
        ASSERT_NE(field, nullptr);
        // The field is 260 by 30, centred horizontally and 10 points above the alert's middle, and
        // does not have the keyboard at first.
        EXPECT_EQ(field->bounds().size(), QSizeF(260, 30));
        EXPECT_EQ(field->center(),
                  QPointF(alert->bounds().width() / 2, alert->bounds().height() / 2 - 10));
        EXPECT_EQ(field->placeholder(), QStringLiteral("Name"));
        EXPECT_EQ(field->borderStyle(), platform::TextBorderStyle::RoundedRect);
        EXPECT_FALSE(field->isFirstResponder());
    });
    // After 0.7 seconds the alert moves up and the field takes the keyboard; a loaded machine
    // may take much longer to get there, so this waits for the keyboard instead of a fixed time.
    testsupport::pollUntil(
        [] {
            AlertView* alert = testsupport::visibleAlert();
            TextField* field = alert ? queryField(alert) : nullptr;
            if (!field || !field->isFirstResponder()) {
                return false;
            }
            EXPECT_EQ(alert->center(), QPointF(160, 180));
            testsupport::answerAlert(1);
            return true;
        },
        kRaiseDeadlineMs, QStringLiteral("text field with the keyboard"),
        [] { testsupport::answerAlert(1); });
    EXPECT_EQ(textQuery(), QString());
    EXPECT_FALSE(platform::Keyboard::shared().isShown());
}

TEST_F(ModalAlertTest, NestedQuestionsEachEndTheirOwnWait) {
    QStringList returned;
    std::uint32_t inner = 0;
    // Runs inside the outer question's wait and asks the inner one. Its nested timer runs inside
    // the inner wait, so it presses the outer question's "B" (2) while the inner call is still on
    // the stack.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            // The outer question is answered while the inner one waits (its button pressed
            // directly: the inner alert covers it); the inner caller must go on waiting.
            AlertView* outerAlert = alertTitled(QStringLiteral("Outer"));
            ASSERT_NE(outerAlert, nullptr);
            testsupport::alertButtonAtIndex(outerAlert, 2)
                ->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
            // After 20 ms neither call may have returned. Then pressing "Yes" (index 1, after
            // cancel "No") ends the inner wait first, and the outer call returns its 2 after it.
            QTimer::singleShot(20, [&] {
                EXPECT_TRUE(returned.isEmpty());
                EXPECT_EQ(testsupport::visibleAlert(), alertTitled(QStringLiteral("Inner")));
                testsupport::answerAlert(1);
            });
        });
        inner = ModalAlert::askWithCancelWithButtons(QStringLiteral("Inner"), QStringLiteral("No"),
                                                     {QStringLiteral("Yes")});
        returned << QStringLiteral("inner");
    });
    const std::uint32_t outer =
        ModalAlert::askWithCancelWithButtons(QStringLiteral("Outer"), QStringLiteral("Cancel"),
                                             {QStringLiteral("A"), QStringLiteral("B")});
    returned << QStringLiteral("outer");

    EXPECT_EQ(returned, QStringList({QStringLiteral("inner"), QStringLiteral("outer")}));
    EXPECT_EQ(inner, 1U);
    EXPECT_EQ(outer, 2U);
}

// Questions nobody can answer return at once instead of holding their caller forever.
TEST_F(ModalAlertTest, UnanswerableQuestionsReturnNoButton) {
    // No buttons at all.
    EXPECT_EQ(ModalAlert::askWithCancelWithButtons(QStringLiteral("Empty"), QString(), {}),
              ModalAlertDelegate::kNoButton);
    // With no buttons, both kinds of call return kNoButton at once instead of waiting.
    EXPECT_EQ(ModalAlertSheet::askWithButtonsCancelButtonIndexDestructiveButtonIndexWithView(
                  QStringLiteral("Empty"), {}, -1, -1, nullptr),
              ModalAlertDelegate::kNoButton);

    // The alert is destroyed before anyone answered.
    QTimer::singleShot(0, [] { delete testsupport::visibleAlert(); });
    // The alert is deleted during the wait, so the call returns without any button being pressed.
    EXPECT_FALSE(ModalAlert::ask(QStringLiteral("Really?")));
    QTimer::singleShot(0, [] { delete testsupport::visibleActionSheet(); });
    EXPECT_EQ(sheetWithTitles(), QStringLiteral("none"));

    // No window to show in.
    auto* other = new platform::Window(1.0);
    // Making another window key and then deleting it leaves no key window for the three questions
    // below.
    other->makeKey();
    delete other;
    ASSERT_EQ(platform::Window::keyWindow(), nullptr);
    EXPECT_FALSE(ModalAlert::confirm(QStringLiteral("Delete?")));
    EXPECT_EQ(textQuery(), QStringLiteral("nil"));
    EXPECT_EQ(sheetWithIndexes(), QStringLiteral("none"));
}

}  // namespace
