// Where the desktop's keys go, driven with key presses only and read back from the drawn window:
// Tab and Shift+Tab walk a screen's text inputs in the order they lie on the screen, wrapping and
// passing hidden and disabled ones, with the caret drawn where the focus went; nothing typed
// under an alert, an action sheet or a presented screen reaches the screen beneath, nor a screen
// that is leaving; the field the caret enters is drawn in view.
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

using testsupport::RecordingDelegate;

// One input of a screen, in its box's coordinates (box -1: the screen itself).
struct Input {
    enum class Kind { Field, Text, ReadOnlyText };
    const char* name;
    QRectF frame;
    int box = -1;
    Kind kind = Kind::Field;
    bool hidden = false;
    bool disabled = false;
};

struct Box {
    QRectF frame;
    bool hidden = false;
    bool untouchable = false;  // takes no touches: what lies in it cannot be tapped
};

struct TabScreen {
    const char* name;
    std::vector<Box> boxes;
    std::vector<Input> inputs;       // in the order they are added to the view tree
    std::vector<std::string> order;  // where Tab stops, in the order of the rule
};

// Views are added in an order unlike the screen's, so that only their places can give the order.
const TabScreen kTabScreens[] = {
    {"Column",
     {},
     {{"bottom", QRectF(20, 300, 200, 31)},
      {"top", QRectF(20, 40, 200, 31)},
      {"middle", QRectF(20, 170, 200, 31)}},
     {"top", "middle", "bottom"}},
    {"RowsLeftToRight",
     {},
     {{"lowerRight", QRectF(170, 120, 120, 31)},
      {"upperRight", QRectF(170, 40, 120, 31)},
      {"lowerLeft", QRectF(20, 120, 120, 31)},
      {"upperLeft", QRectF(20, 40, 120, 31)}},
     {"upperLeft", "upperRight", "lowerLeft", "lowerRight"}},
    // Places in the window count, not in the box: the box moves its input below the others.
    {"InABoxFurtherDown",
     {{QRectF(0, 250, 320, 100)}},
     {{"inBox", QRectF(20, 10, 200, 31), 0},
      {"first", QRectF(20, 40, 200, 31)},
      {"second", QRectF(20, 200, 200, 31)}},
     {"first", "second", "inBox"}},
    {"HiddenAndDisabledPassed",
     {{QRectF(0, 200, 320, 60), true}, {QRectF(0, 270, 320, 60), false, true}},
     {{"one", QRectF(20, 40, 200, 31)},
      {"hidden", QRectF(20, 80, 200, 31), -1, Input::Kind::Field, true},
      {"disabled", QRectF(20, 120, 200, 31), -1, Input::Kind::Field, false, true},
      {"two", QRectF(20, 160, 200, 31)},
      {"inHiddenBox", QRectF(20, 10, 200, 31), 0},
      {"inUntouchableBox", QRectF(20, 10, 200, 31), 1},
      {"three", QRectF(20, 360, 200, 31)}},
     {"one", "two", "three"}},
    {"FieldsAndTextViews",
     {},
     {{"notes", QRectF(20, 120, 280, 80), -1, Input::Kind::Text},
      {"title", QRectF(20, 40, 280, 31)},
      {"shownOnly", QRectF(20, 220, 280, 80), -1, Input::Kind::ReadOnlyText},
      {"place", QRectF(20, 320, 280, 31)}},
     {"title", "notes", "place"}},
};

class InputScreen : public platform::ViewController {
public:
    explicit InputScreen(const TabScreen& screen) : m_screen(screen) {}
    std::map<std::string, QPointer<View>> inputs;

protected:
    void loadView() override {
        auto* root = new View(QRectF(0, 0, 320, 460));
        root->setBackgroundColor(Qt::white);
        std::vector<View*> boxes;
        for (const Box& box : m_screen.boxes) {
            auto* view = new View(box.frame);
            view->setBackgroundColor(QColor(235, 235, 240));
            view->setHidden(box.hidden);
            view->setUserInteractionEnabled(!box.untouchable);
            root->addSubview(view);
            boxes.push_back(view);
        }
        for (const Input& input : m_screen.inputs) {
            View* view = nullptr;
            if (input.kind == Input::Kind::Field) {
                auto* field = new TextField(input.frame);
                field->setBorderStyle(platform::TextBorderStyle::RoundedRect);
                field->setText(QString::fromLatin1(input.name));
                field->setEnabled(!input.disabled);
                view = field;
            } else {
                auto* text = new platform::TextView(input.frame);
                text->setText(QString::fromLatin1(input.name));
                text->setEditable(input.kind == Input::Kind::Text);
                view = text;
            }
            view->setHidden(input.hidden);
            (input.box < 0 ? root : boxes[size_t(input.box)])->addSubview(view);
            inputs[input.name] = view;
        }
        setView(root);
    }

private:
    const TabScreen& m_screen;
};

class KeyRouterTabTest : public testsupport::UiTest,
                         public ::testing::WithParamInterface<std::tuple<TabScreen, double>> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window()->setScale(std::get<1>(GetParam()));
        screen = showRoot(new InputScreen(std::get<0>(GetParam())));
        testsupport::settle();
    }
    // The name of the input that edits now, checked against the drawn caret: it shows in that
    // input and in no other one.
    std::string editing() {
        View* responder = platform::Keyboard::shared().firstResponder();
        std::string found = "none";
        for (const auto& [name, view] : screen->inputs) {
            if (view == responder) {
                found = name;
            }
            if (!view || !testsupport::isShown(view)) {
                continue;
            }
            const int caret = testsupport::caretPixelsDrawnIn(window(), view);
            if (view == responder) {
                EXPECT_GT(caret, 0) << "no caret is drawn in " << name;
            } else {
                EXPECT_EQ(caret, 0) << "a caret is drawn in " << name << ", which does not edit";
            }
        }
        return found;
    }

    InputScreen* screen = nullptr;
};

TEST_P(KeyRouterTabTest, TabAndShiftTabWalkTheInputsInScreenOrderAndWrap) {
    const std::vector<std::string>& order = std::get<0>(GetParam()).order;
    const size_t count = order.size();
    EXPECT_EQ(editing(), "none");

    // From nothing, Tab starts at the first input; each Tab goes on; the last one wraps.
    for (size_t i = 0; i <= count; ++i) {
        pressTab(window());
        EXPECT_EQ(editing(), order[(i) % count]) << "after Tab number " << i + 1;
    }
    // Shift+Tab walks back, wrapping from the first input to the last.
    for (size_t i = 0; i <= count; ++i) {
        pressShiftTab(window());
        EXPECT_EQ(editing(), order[(2 * count - 1 - i) % count])
            << "after Shift+Tab number " << i + 1;
    }
    // From nothing, Shift+Tab starts at the last input.
    platform::Keyboard::endEditing(window()->windowView(), true);
    EXPECT_EQ(editing(), "none");
    pressShiftTab(window());
    EXPECT_EQ(editing(), order.back());
}

TEST_P(KeyRouterTabTest, TabTypesNothing) {
    pressTab(window());
    const std::string first = editing();
    auto* field = qobject_cast<TextField*>(screen->inputs[first].data());
    ASSERT_NE(field, nullptr);
    const QString before = field->text();
    testsupport::typeText(window(), QStringLiteral("ab"));
    EXPECT_EQ(field->text(), before + QStringLiteral("ab")) << "typing goes to the input in focus";
    for (size_t i = 0; i < std::get<0>(GetParam()).order.size(); ++i) {
        pressTab(window());
    }
    EXPECT_EQ(editing(), first);
    EXPECT_EQ(field->text(), before + QStringLiteral("ab"));
}

INSTANTIATE_TEST_SUITE_P(Screens, KeyRouterTabTest, testsupport::atEveryScale(kTabScreens),
                         testsupport::SweepName());

struct Cover {
    const char* name;
    std::function<void(platform::ViewController* screen)> cover;
    std::function<void(platform::ViewController* screen)> uncover;
    // A screen that comes in front owns the keyboard: the input beneath stops editing. An alert
    // or a sheet leaves it editing, to take the keys again once answered.
    bool endsEditingBeneath = false;
};

const Cover kCovers[] = {
    {"Alert",
     [](platform::ViewController*) {
         (new platform::AlertView(QStringLiteral("Error"),
                                  QStringLiteral("Invalid email or password."), nullptr,
                                  QStringLiteral("Close"), {}))
             ->show();
         testsupport::settle();
     },
     [](platform::ViewController*) { testsupport::answerAlert(0); }},
    {"AlertWithTwoButtons",
     [](platform::ViewController*) {
         (new platform::AlertView(QStringLiteral("Delete"), QStringLiteral("Delete it?"), nullptr,
                                  QStringLiteral("Cancel"), {QStringLiteral("Delete")}))
             ->show();
         testsupport::settle();
     },
     [](platform::ViewController*) { testsupport::answerAlert(0); }},
    {"ActionSheet",
     [](platform::ViewController*) {
         (new platform::ActionSheet(QString(), nullptr, QStringLiteral("Cancel"), QString(),
                                    {QStringLiteral("Take Photo")}))
             ->showInView(nullptr);
         testsupport::settle();
     },
     [](platform::ViewController*) { testsupport::answerActionSheet(1); }},
    // Once it has come in, the screen beneath leaves the window; while it comes in (no turn of the
    // event loop lets its animation end), both are there.
    {"PresentedScreenComingIn",
     [](platform::ViewController* screen) {
         platform::Animation::setInstant(false);
         screen->presentModalViewControllerAnimated(new platform::ViewController, true);
     },
     [](platform::ViewController* screen) {
         platform::Animation::setInstant(true);
         platform::Animation::finishAll();
         testsupport::settle();
         screen->dismissModalViewControllerAnimated(true);
     },
     true},
};

class KeyRouterCoverTest : public testsupport::UiTest,
                           public ::testing::WithParamInterface<std::tuple<Cover, double>> {};

TEST_P(KeyRouterCoverTest, NoKeyReachesTheScreenBeneath) {
    window()->setScale(std::get<1>(GetParam()));
    auto* screen = showRoot(new platform::ViewController);
    screen->view()->setBackgroundColor(Qt::white);
    auto* field = new TextField(QRectF(20, 100, 280, 31));
    field->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    field->setSecureTextEntry(true);
    screen->view()->addSubview(field);
    RecordingDelegate delegate;
    field->setDelegate(&delegate);
    field->setText(QStringLiteral("secret"));
    ASSERT_TRUE(field->becomeFirstResponder());
    testsupport::settle();
    const QImage before = testsupport::drawnIn(window(), field);
    delegate.calls.clear();

    std::get<0>(GetParam()).cover(screen);
    pressKey(window(), Qt::Key_End);
    pressKey(window(), Qt::Key_Backspace);
    pressKey(window(), Qt::Key_Backspace);
    testsupport::typeText(window(), QStringLiteral("xy"));
    pressKey(window(), Qt::Key_Home);
    pressKey(window(), Qt::Key_Delete);
    pressKey(window(), Qt::Key_A, Qt::ControlModifier);
    pressKey(window(), Qt::Key_Backspace);
    pressTab(window());
    pressShiftTab(window());
    EXPECT_EQ(field->text(), QStringLiteral("secret"));
    EXPECT_EQ(delegate.calls, QStringList()) << "the field beneath was asked something";
    const bool ends = std::get<0>(GetParam()).endsEditingBeneath;
    EXPECT_EQ(field->isFirstResponder(), !ends);

    std::get<0>(GetParam()).uncover(screen);
    testsupport::settle();
    if (ends) {
        EXPECT_EQ(testsupport::caretPixelsDrawnIn(window(), field), 0);
        return;
    }
    EXPECT_EQ(testsupport::drawnIn(window(), field), before)
        << "the field beneath is drawn otherwise than before";
    // Uncovered, the field hears the keys again.
    testsupport::typeText(window(), QStringLiteral("z"));
    EXPECT_EQ(field->text(), QStringLiteral("secretz"));
}

INSTANTIATE_TEST_SUITE_P(Covers, KeyRouterCoverTest, testsupport::atEveryScale(kCovers),
                         testsupport::SweepName());

// How a screen whose field edits goes away, animated: taken away from over the screen beneath,
// or covered by a screen pushed over it.
struct Leave {
    const char* name;
    std::function<void(platform::NavigationController* navigation, platform::ViewController*)> show;
    std::function<void(platform::NavigationController* navigation)> leave;
};

const Leave kLeaves[] = {
    {"Dismissed",
     [](platform::NavigationController* navigation, platform::ViewController* leaving) {
         navigation->presentModalViewControllerAnimated(leaving, true);
     },
     [](platform::NavigationController* navigation) {
         navigation->dismissModalViewControllerAnimated(true);
     }},
    {"DismissedInANavigationController",
     [](platform::NavigationController* navigation, platform::ViewController* leaving) {
         navigation->presentModalViewControllerAnimated(new platform::NavigationController(leaving),
                                                        true);
     },
     [](platform::NavigationController* navigation) {
         navigation->dismissModalViewControllerAnimated(true);
     }},
    {"Popped",
     [](platform::NavigationController* navigation, platform::ViewController* leaving) {
         navigation->pushViewControllerAnimated(leaving, true);
     },
     [](platform::NavigationController* navigation) {
         navigation->popViewControllerAnimated(true);
     }},
    {"CoveredByAPush",
     [](platform::NavigationController* navigation, platform::ViewController* leaving) {
         navigation->pushViewControllerAnimated(leaving, true);
     },
     [](platform::NavigationController* navigation) {
         navigation->pushViewControllerAnimated(new platform::ViewController, true);
     }},
};

class KeyRouterLeaveTest : public testsupport::UiTest,
                           public ::testing::WithParamInterface<std::tuple<Leave, double>> {};

// From the moment a screen starts to go, it owns the keyboard no more: while it slides away
// (no turn of the event loop lets its animation end), Return, typing, Tab and Shift+Tab reach
// none of its fields, so Return pressed twice a frame apart cannot send its form twice.
TEST_P(KeyRouterLeaveTest, NoKeyReachesTheLeavingScreen) {
    window()->setScale(std::get<1>(GetParam()));
    auto* navigation = showRoot(new platform::NavigationController(new platform::ViewController));
    auto* leaving = new platform::ViewController;
    leaving->view()->setBackgroundColor(Qt::white);
    RecordingDelegate delegate;
    QList<QPointer<TextField>> fields;
    for (int i = 0; i < 2; ++i) {
        auto* field = new TextField(QRectF(20, 60 + 50 * i, 280, 31));
        field->setBorderStyle(platform::TextBorderStyle::RoundedRect);
        field->setText(QStringLiteral("sent"));
        field->setDelegate(&delegate);
        leaving->view()->addSubview(field);
        fields << field;
    }
    std::get<0>(GetParam()).show(navigation, leaving);
    testsupport::settle();
    ASSERT_TRUE(fields[1]->becomeFirstResponder());
    delegate.calls.clear();

    platform::Animation::setInstant(false);
    std::get<0>(GetParam()).leave(navigation);
    delegate.calls.clear();
    pressKey(window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    testsupport::typeText(window(), QStringLiteral("xy"));
    pressTab(window());
    pressKey(window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    pressShiftTab(window());
    testsupport::typeText(window(), QStringLiteral("z"));
    pressKey(window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(delegate.calls, QStringList()) << "a field of the leaving screen was asked something";
    for (const QPointer<TextField>& field : fields) {
        ASSERT_TRUE(field);
        EXPECT_FALSE(field->isFirstResponder()) << "a field of the leaving screen edits";
        EXPECT_EQ(field->text(), QStringLiteral("sent"));
    }
    for (const QPointer<TextField>& field : fields) {
        field->setDelegate(nullptr);
    }
    platform::Animation::setInstant(true);
    platform::Animation::finishAll();
    testsupport::settle();
}

INSTANTIATE_TEST_SUITE_P(Ways, KeyRouterLeaveTest, testsupport::atEveryScale(kLeaves),
                         testsupport::SweepName());

// ---- A field that takes the caret is shown --------------------------------------------------

// A form in a scroll view under a navigation bar, with a dark keyboard bar on the keyboard's edge
// in front of it (screen points; the screen starts 64 points down the window).
constexpr qreal kScreenTop = 64;
constexpr qreal kKeyboardBarHeight = 40;

struct Reveal {
    const char* name;
    qreal offset;   // the scroll view's offset before the key
    int from;       // the field that edits before the key
    bool backward;  // Shift+Tab rather than Tab
    int to;
};

// Fields at content y 20, 150 and 600; the scroll view shows 416 points from its offset.
const qreal kRevealFieldY[] = {20, 150, 600};

const Reveal kReveals[] = {
    {"TabWrapsToAFieldUnderTheNavigationBar", 560, 2, false, 0},
    {"ShiftTabToAFieldUnderTheNavigationBar", 140, 1, true, 0},
    {"TabToAFieldBehindTheKeyboardBar", 0, 0, false, 1},
    {"TabToAFieldBelowTheKeyboard", 0, 1, false, 2},
};

class KeyRouterRevealTest : public testsupport::UiTest,
                            public ::testing::WithParamInterface<std::tuple<Reveal, double>> {};

TEST_P(KeyRouterRevealTest, TheFieldTheCaretEntersIsDrawnInView) {
    const Reveal& reveal = std::get<0>(GetParam());
    window()->setScale(std::get<1>(GetParam()));
    auto* form = new platform::ViewController;
    showRoot(new platform::NavigationController(form));
    form->setTitle(QStringLiteral("Info"));
    auto* scroll = new platform::ScrollView(form->view()->bounds());
    scroll->setBackgroundColor(Qt::white);
    scroll->setContentSize(QSizeF(320, 1000));
    form->view()->addSubview(scroll);
    QList<TextField*> fields;
    for (qreal y : kRevealFieldY) {
        auto* field = new TextField(QRectF(20, y, 280, 31));
        field->setBorderStyle(platform::TextBorderStyle::RoundedRect);
        scroll->addSubview(field);
        fields << field;
    }
    const qreal keyboardTop = platform::Keyboard::shownFrame().top();
    auto* bar =
        new View(QRectF(0, keyboardTop - kKeyboardBarHeight - kScreenTop, 320, kKeyboardBarHeight));
    bar->setBackgroundColor(Qt::black);
    form->view()->addSubview(bar);
    testsupport::settle();
    ASSERT_EQ(form->view()->convertRectToView(form->view()->bounds(), nullptr).top(), kScreenTop);
    ASSERT_TRUE(fields[reveal.from]->becomeFirstResponder());
    scroll->setContentOffset(QPointF(0, reveal.offset));
    testsupport::settle();

    reveal.backward ? pressShiftTab(window()) : pressTab(window());
    testsupport::settle();
    TextField* field = fields[reveal.to];
    ASSERT_TRUE(field->isFirstResponder());
    const QRectF drawn = field->convertRectToView(field->bounds(), nullptr);
    EXPECT_GE(drawn.top(), kScreenTop) << "under the navigation bar";
    EXPECT_LE(drawn.bottom(), keyboardTop - kKeyboardBarHeight) << "behind the keyboard bar";
    // Read back: the whole field, caret and all, is drawn where it lies.
    EXPECT_GT(testsupport::caretPixelsDrawnIn(window(), field), 0);
    testsupport::typeText(window(), QStringLiteral("seen"));
    EXPECT_EQ(field->text(), QStringLiteral("seen"));
}

INSTANTIATE_TEST_SUITE_P(Fields, KeyRouterRevealTest, testsupport::atEveryScale(kReveals),
                         testsupport::SweepName());

}  // namespace
