// The keys that answer what lies in front, driven with key presses only and read back from the
// drawn window: Return and Escape answer every alert, sheet and menu, the screen beneath left
// untouched; an alert's field takes the typing; the screen in front owns the keyboard, its hosted
// page included, and Tab walks only the presented screen.
#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/KeyRouter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "support/AlertHelpers.h"
#include "support/KeyRouterRecorders.h"
#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

namespace {

using platform::TextField;
using platform::View;
using testsupport::pressKey;
using testsupport::pressShiftTab;
using testsupport::pressTab;

using testsupport::answered;
using testsupport::keyText;
using testsupport::RecordingDelegate;

struct AlertKeys {
    const char* name;
    const char* cancel;  // "" for none
    QStringList others;
    int key;
    int pressed;  // the button the key presses; -1 for none: the alert stays
};

const AlertKeys kAlertKeys[] = {
    {"ReturnPressesTheOnlyButton", "Close", {}, Qt::Key_Return, 0},
    {"EscapePressesTheOnlyButton", "Close", {}, Qt::Key_Escape, 0},
    {"ReturnPressesTheOtherButton", "Cancel", {QStringLiteral("OK")}, Qt::Key_Return, 1},
    {"EscapePressesCancel", "Cancel", {QStringLiteral("OK")}, Qt::Key_Escape, 0},
    {"EnterPressesTheFirstOfTheOthers",
     "Cancel",
     {QStringLiteral("Retry"), QStringLiteral("Details")},
     Qt::Key_Enter,
     1},
    {"ReturnWithoutCancelPressesTheFirst",
     "",
     {QStringLiteral("Yes"), QStringLiteral("No")},
     Qt::Key_Return,
     0},
    {"EscapeWithoutCancelPressesNothing",
     "",
     {QStringLiteral("Yes"), QStringLiteral("No")},
     Qt::Key_Escape,
     -1},
    {"OtherKeysPressNothing", "Cancel", {QStringLiteral("OK")}, Qt::Key_Space, -1},
};

class AlertRecorder : public platform::AlertViewDelegate {
public:
    QStringList calls;
    void alertViewClickedButtonAtIndex(platform::AlertView*, int index) override {
        calls << QStringLiteral("clicked %1").arg(index);
    }
    void alertViewWillDismissWithButtonIndex(platform::AlertView*, int index) override {
        calls << QStringLiteral("will dismiss %1").arg(index);
    }
    void alertViewDidDismissWithButtonIndex(platform::AlertView*, int index) override {
        calls << QStringLiteral("did dismiss %1").arg(index);
    }
};

class KeyRouterBeneathTest : public testsupport::UiTest {
protected:
    void showScreen(double scale) {
        window()->setScale(scale);
        screen = showRoot(new platform::ViewController);
        beneath = new TextField(QRectF(20, 60, 280, 31));
        beneath->setBorderStyle(platform::TextBorderStyle::RoundedRect);
        beneath->setText(QStringLiteral("secret"));
        screen->view()->addSubview(beneath);
        ASSERT_TRUE(beneath->becomeFirstResponder());
        beneath->setDelegate(&beneathDelegate);
        testsupport::settle();
    }
    void expectBeneathUntouched() {
        EXPECT_EQ(beneath->text(), QStringLiteral("secret"));
        EXPECT_EQ(beneathDelegate.calls, QStringList()) << "the field beneath was asked something";
    }

    platform::ViewController* screen = nullptr;
    TextField* beneath = nullptr;
    RecordingDelegate beneathDelegate;
};

class KeyRouterAlertKeysTest : public KeyRouterBeneathTest,
                               public ::testing::WithParamInterface<std::tuple<AlertKeys, double>> {
};

TEST_P(KeyRouterAlertKeysTest, AKeyPressesTheButtonItStandsFor) {
    const AlertKeys& keys = std::get<0>(GetParam());
    showScreen(std::get<1>(GetParam()));
    AlertRecorder recorder;
    auto* alert = new platform::AlertView(QStringLiteral("Question"), QStringLiteral("Go on?"),
                                          &recorder, QString::fromLatin1(keys.cancel), keys.others);
    alert->show();
    testsupport::settle();
    pressKey(window(), keys.key, Qt::NoModifier, keyText(keys.key));
    testsupport::settle();
    if (keys.pressed >= 0) {
        EXPECT_EQ(recorder.calls, answered(keys.pressed));
        EXPECT_EQ(testsupport::visibleAlert(), nullptr);
    } else {
        EXPECT_EQ(recorder.calls, QStringList());
        EXPECT_NE(testsupport::visibleAlert(), nullptr) << "the alert went without an answer";
        testsupport::answerAlert(0);
        testsupport::settle();
    }
    expectBeneathUntouched();
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyRouterAlertKeysTest, testsupport::atEveryScale(kAlertKeys),
                         testsupport::SweepName());

class KeyRouterScaleTest : public KeyRouterBeneathTest,
                           public ::testing::WithParamInterface<double> {};

// The alert's own field is the screen in front's input: it takes the typing, and Return still
// answers the alert.
TEST_P(KeyRouterScaleTest, AnAlertsFieldTakesTheTypingAndReturnAnswersTheAlert) {
    showScreen(GetParam());
    AlertRecorder recorder;
    auto* alert = new platform::AlertView(QStringLiteral("Password"), QString(), &recorder,
                                          QStringLiteral("Cancel"), {QStringLiteral("OK")});
    alert->setAlertViewStyle(platform::AlertView::Style::SecureTextInput);
    alert->show();
    testsupport::settle();
    beneathDelegate.calls.clear();  // it was asked to end: the alert's field took the keyboard
    TextField* pin = alert->textFieldAtIndex(0);
    testsupport::typeText(window(), QStringLiteral("pin"));
    pressTab(window());
    EXPECT_EQ(pin->text(), QStringLiteral("pin"));
    EXPECT_GT(testsupport::caretPixelsDrawnIn(window(), pin), 0);
    pressKey(window(), Qt::Key_Return, Qt::NoModifier, keyText(Qt::Key_Return));
    testsupport::settle();
    EXPECT_EQ(recorder.calls, answered(1));
    expectBeneathUntouched();
}

// Tab stays within the screen in front: the inputs beneath it are no stops.
TEST_P(KeyRouterScaleTest, TabWalksOnlyThePresentedScreen) {
    showScreen(GetParam());
    auto* presented = new platform::ViewController;
    auto* upper = new TextField(QRectF(20, 100, 280, 31));
    auto* lower = new TextField(QRectF(20, 200, 280, 31));
    presented->view()->addSubview(lower);
    presented->view()->addSubview(upper);
    screen->presentModalViewControllerAnimated(presented, true);
    testsupport::settle();
    for (TextField* next : {upper, lower, upper}) {
        pressTab(window());
        EXPECT_TRUE(next->isFirstResponder());
        EXPECT_GT(testsupport::caretPixelsDrawnIn(window(), next), 0);
    }
    testsupport::typeText(window(), QStringLiteral("up"));
    EXPECT_EQ(upper->text(), QStringLiteral("up"));
    EXPECT_EQ(beneath->text(), QStringLiteral("secret"));
}

// A screen's own Escape (a form's Cancel while it sends) is answered by the presented screen that
// shows it; taken back, Escape is the screen's inputs' again, also once the screen has left that
// presented screen.
TEST_P(KeyRouterScaleTest, AScreensEscapeIsAnsweredUntilTakenBack) {
    showScreen(GetParam());
    auto* presented = new platform::ViewController;
    auto* form = new View(QRectF(0, 0, 320, 300));
    auto* field = new TextField(QRectF(20, 100, 280, 31));
    form->addSubview(field);
    presented->view()->addSubview(form);
    screen->presentModalViewControllerAnimated(presented, true);
    testsupport::settle();
    int escapes = 0;
    auto escape = [this] {
        pressKey(window(), Qt::Key_Escape, Qt::NoModifier, keyText(Qt::Key_Escape));
        testsupport::settle();
    };
    platform::KeyRouter::setScreenEscape(form, [&escapes] { ++escapes; });
    escape();
    EXPECT_EQ(escapes, 1);
    platform::KeyRouter::setScreenEscape(form, {});
    escape();
    EXPECT_EQ(escapes, 1) << "Escape was not taken back";

    platform::KeyRouter::setScreenEscape(form, [&escapes] { ++escapes; });
    form->removeFromSuperview();
    platform::KeyRouter::setScreenEscape(form, {});
    escape();
    EXPECT_EQ(escapes, 1) << "the presented screen kept the Escape of a screen that left it";
    EXPECT_EQ(presented->presentingViewController(), screen) << "Escape closed the screen";
    delete form;
}

// A widget hosted in a presented screen (as a web page is), clicked into: the typing is its own,
// and Tab and Shift+Tab walk its fields rather than ours; an alert over it takes every key.
TEST_P(KeyRouterScaleTest, AHostedPageTakesEveryKeyTabIncluded) {
    window()->setScale(GetParam());
    screen = showRoot(new platform::ViewController);
    auto* presented = new platform::ViewController;
    auto* ours = new TextField(QRectF(20, 300, 280, 31));
    presented->view()->addSubview(ours);
    auto* page = new QWidget;
    auto* user = new QLineEdit(page);
    auto* password = new QLineEdit(page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(user);
    layout->addWidget(password);
    auto* host = new View(QRectF(0, 44, 320, 200));
    auto* proxy = new QGraphicsProxyWidget(host);
    proxy->setWidget(page);
    presented->view()->addSubview(host);
    screen->presentModalViewControllerAnimated(presented, true);
    testsupport::settle();
    // Clicked into its first field.
    proxy->setFocus(Qt::MouseFocusReason);
    user->setFocus(Qt::MouseFocusReason);
    testsupport::settle();

    testsupport::typeText(window(), QStringLiteral("ann"));
    pressTab(window());
    testsupport::typeText(window(), QStringLiteral("pw"));
    pressShiftTab(window());
    // Come back to by Tab, a field has its text selected.
    pressKey(window(), Qt::Key_End);
    testsupport::typeText(window(), QStringLiteral("e"));
    EXPECT_EQ(user->text(), QStringLiteral("anne"));
    EXPECT_EQ(password->text(), QStringLiteral("pw"));
    EXPECT_FALSE(ours->isFirstResponder()) << "Tab left the page for our field";

    (new platform::AlertView(QStringLiteral("Error"), QStringLiteral("Invalid email or password."),
                             nullptr, QStringLiteral("Close"), {}))
        ->show();
    testsupport::settle();
    testsupport::typeText(window(), QStringLiteral("zz"));
    pressTab(window());
    pressKey(window(), Qt::Key_Backspace);
    EXPECT_EQ(user->text(), QStringLiteral("anne"));
    EXPECT_EQ(password->text(), QStringLiteral("pw"));
    testsupport::answerAlert(0);
    testsupport::settle();
}

INSTANTIATE_TEST_SUITE_P(Scales, KeyRouterScaleTest,
                         ::testing::ValuesIn(testsupport::kCheckedScales),
                         [](const auto& info) { return testsupport::scaleName(info.param); });

// ---- The screen in front owns the keyboard -------------------------------------------------

// A page hosted in a screen (as a web sign-in page is): two fields of its own.
struct HostedPage {
    QPointer<QGraphicsProxyWidget> proxy;
    QPointer<QLineEdit> user;
    QPointer<QLineEdit> password;
};

HostedPage hostPage(View* in) {
    auto* page = new QWidget;
    HostedPage hosted{nullptr, new QLineEdit(page), new QLineEdit(page)};
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(hosted.user);
    layout->addWidget(hosted.password);
    auto* host = new View(QRectF(0, 44, 320, 200));
    hosted.proxy = new QGraphicsProxyWidget(host);
    hosted.proxy->setWidget(page);
    in->addSubview(host);
    return hosted;
}

// How a screen with a hosted page comes over the screen whose field edits.
struct FrontScreen {
    const char* name;
    std::function<void(platform::NavigationController* navigation, platform::ViewController*)> show;
};

const FrontScreen kFrontScreens[] = {
    {"Presented",
     [](platform::NavigationController* navigation, platform::ViewController* front) {
         navigation->presentModalViewControllerAnimated(front, true);
     }},
    {"PresentedInANavigationController",
     [](platform::NavigationController* navigation, platform::ViewController* front) {
         navigation->presentModalViewControllerAnimated(new platform::NavigationController(front),
                                                        true);
     }},
    {"Pushed",
     [](platform::NavigationController* navigation, platform::ViewController* front) {
         navigation->pushViewControllerAnimated(front, true);
     }},
};

class KeyRouterFrontScreenTest
    : public testsupport::UiTest,
      public ::testing::WithParamInterface<std::tuple<FrontScreen, double>> {};

// The path of a web sign-in page reached from a screen whose text input was editing: the page,
// clicked into, takes the typing and Tab; the input beneath edits no more and keeps its text.
TEST_P(KeyRouterFrontScreenTest, APageInTheScreenInFrontTakesTheKeys) {
    window()->setScale(std::get<1>(GetParam()));
    auto* beneath = new platform::ViewController;
    auto* navigation = showRoot(new platform::NavigationController(beneath));
    auto* message = new platform::TextView(QRectF(20, 40, 280, 80));
    message->setText(QStringLiteral("note"));
    beneath->view()->addSubview(message);
    testsupport::settle();
    ASSERT_TRUE(message->becomeFirstResponder());

    auto* front = new platform::ViewController;
    const HostedPage page = hostPage(front->view());
    std::get<0>(GetParam()).show(navigation, front);
    testsupport::settle();
    EXPECT_FALSE(message->isFirstResponder()) << "the input beneath still edits";
    page.proxy->setFocus(Qt::MouseFocusReason);
    page.user->setFocus(Qt::MouseFocusReason);
    testsupport::settle();

    testsupport::typeText(window(), QStringLiteral("ann"));
    pressTab(window());
    testsupport::typeText(window(), QStringLiteral("pw"));
    EXPECT_EQ(page.user->text(), QStringLiteral("ann"));
    EXPECT_EQ(page.password->text(), QStringLiteral("pw"));
    EXPECT_EQ(message->text(), QStringLiteral("note"));
}

INSTANTIATE_TEST_SUITE_P(Ways, KeyRouterFrontScreenTest, testsupport::atEveryScale(kFrontScreens),
                         testsupport::SweepName());

// An input that leaves the window (its screen taken away by any means) edits no more, and the
// keys it would have taken reach nothing.
TEST_P(KeyRouterScaleTest, AnInputThatLeavesTheWindowStopsEditing) {
    showScreen(GetParam());
    auto* box = new View(QRectF(0, 200, 320, 100));
    auto* field = new TextField(QRectF(20, 20, 280, 31));
    field->setText(QStringLiteral("kept"));
    box->addSubview(field);
    screen->view()->addSubview(box);
    ASSERT_TRUE(field->becomeFirstResponder());
    box->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(platform::Keyboard::shared().firstResponder(), nullptr);
    testsupport::typeText(window(), QStringLiteral("x"));
    EXPECT_EQ(field->text(), QStringLiteral("kept"));
    delete box;
}

// ---- Every alert, sheet and menu takes the keys ---------------------------------------------

class SheetRecorder : public platform::ActionSheetDelegate {
public:
    QStringList calls;
    void actionSheetClickedButtonAtIndex(platform::ActionSheet*, int index) override {
        calls << QStringLiteral("clicked %1").arg(index);
    }
    void actionSheetWillDismissWithButtonIndex(platform::ActionSheet*, int index) override {
        calls << QStringLiteral("will dismiss %1").arg(index);
    }
    void actionSheetDidDismissWithButtonIndex(platform::ActionSheet*, int index) override {
        calls << QStringLiteral("did dismiss %1").arg(index);
    }
};

struct SheetKeys {
    const char* name;
    const char* cancel;       // "" for none
    const char* destructive;  // "" for none
    int key;
    // What the sheet's delegate hears.
    QStringList heard;
    bool stays;
};

const SheetKeys kSheetKeys[] = {
    {"EscapePressesCancel", "Cancel", "", Qt::Key_Escape, answered(2), false},
    {"EscapePressesCancelBesideADestructiveButton", "Cancel", "Discard Changes", Qt::Key_Escape,
     answered(3), false},
    {"EscapeWithoutCancelClosesUnanswered",
     "",
     "",
     Qt::Key_Escape,
     {QStringLiteral("will dismiss -1"), QStringLiteral("did dismiss -1")},
     false},
    {"ReturnPressesNothing", "Cancel", "", Qt::Key_Return, {}, true},
    {"OtherKeysPressNothing", "Cancel", "", Qt::Key_Space, {}, true},
};

class KeyRouterSheetKeysTest : public KeyRouterBeneathTest,
                               public ::testing::WithParamInterface<std::tuple<SheetKeys, double>> {
};

TEST_P(KeyRouterSheetKeysTest, AKeyPressesTheButtonItStandsFor) {
    const SheetKeys& keys = std::get<0>(GetParam());
    showScreen(std::get<1>(GetParam()));
    SheetRecorder recorder;
    auto* sheet = new platform::ActionSheet(QString(), &recorder, QString::fromLatin1(keys.cancel),
                                            QString::fromLatin1(keys.destructive),
                                            {QStringLiteral("Save"), QStringLiteral("Export")});
    sheet->showInView(nullptr);
    testsupport::settle();
    pressKey(window(), keys.key, Qt::NoModifier, keyText(keys.key));
    testsupport::settle();
    EXPECT_EQ(recorder.calls, keys.heard);
    EXPECT_EQ(testsupport::visibleActionSheet() != nullptr, keys.stays);
    if (keys.stays) {
        testsupport::answerActionSheet(0);
        testsupport::settle();
    }
    expectBeneathUntouched();
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyRouterSheetKeysTest, testsupport::atEveryScale(kSheetKeys),
                         testsupport::SweepName());

// A key layer of any other kind (a menu, a card, a message with a button) answers Escape and
// Return with what it was given, and swallows the rest.
TEST_P(KeyRouterScaleTest, AKeyLayersAnswersStandForItsButtons) {
    showScreen(GetParam());
    QStringList heard;
    auto* menu = new View(QRectF(0, 200, 320, 100));
    menu->setKeyLayer(true);
    platform::KeyRouter::setAnswers(
        menu, [&heard] { heard << QStringLiteral("escape"); },
        [&heard] { heard << QStringLiteral("return"); });
    screen->view()->addSubview(menu);
    testsupport::settle();  // drawn: what the user has not seen takes no key
    testsupport::typeText(window(), QStringLiteral("Q"));
    pressKey(window(), Qt::Key_Escape, Qt::NoModifier, keyText(Qt::Key_Escape));
    pressKey(window(), Qt::Key_Return, Qt::NoModifier, keyText(Qt::Key_Return));
    EXPECT_EQ(heard, QStringList({QStringLiteral("escape"), QStringLiteral("return")}));
    expectBeneathUntouched();
    menu->removeFromSuperview();
    delete menu;
}

}  // namespace
