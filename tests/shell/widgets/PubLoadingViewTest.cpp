/*
 * Checks the shared loading overlay in its three modes: spinner, progress bar, and message with an
 * OK button. Each show lays a rounded box around the message label and its mode's parts, centred
 * on the overlay, which covers the application frame above every screen. The progress bar reads
 * its values from user defaults on a timer. The OK mode blocks inside showMessageWithDoneButton
 * until the button or a key presses it, or a dismissal, a new message or the window going away
 * ends the wait. Steps meant to run during that wait are therefore queued beforehand with later().
 */
#include "shell/widgets/PubLoadingView.h"

#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shell/widgets/RoundedRectView.h"
#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

using platform::UserDefaults;
using platform::View;

namespace {

// The overlay's expected frame: 320 by 460, starting 20 points from the top.
const QRectF kApplicationFrame(0, 20, 320, 460);
const QString kLongMessage = QStringLiteral(
    "Saving the photo into the photo album can take a while when the picture is large");

enum class Mode { Indicator, Progress, Done };

// Runs `step` from the event loop, after the call that is about to block has started waiting.
void later(std::function<void()> step) {
    // A zero-delay single shot runs on a later pass of the event loop. The blocking show keeps
    // that loop turning, so a step queued before it runs while it waits.
    QTimer::singleShot(0, std::move(step));
}

class PubLoadingViewTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window();
    }
    // The overlay outlives the test: leave it hidden with no caller waiting.
    void TearDown() override {
        // Ends any wait still open and hides the shared overlay, which is reused by the next test.
        loading().dismissLoadingViewWithMessage();
        UiTest::TearDown();
    }
    static PubLoadingView& loading() { return PubLoadingView::sharedPubLoadingView(); }

    // Shows the mode; the OK mode is answered by a press from the event loop.
    static void show(Mode mode, const QString& message) {
        switch (mode) {
            case Mode::Indicator:
                loading().showMessageWithIndicator(message);
                break;
            case Mode::Progress:
                loading().showMessageWithProgressBar(message);
                break;
            case Mode::Done:
                // The press is queued before the call because showMessageWithDoneButton only
                // returns once it is answered.
                later([] { testsupport::tap(loading().doneButton()); });
                loading().showMessageWithDoneButton(message);
                break;
        }
    }
    // False for a null part or one not directly inside the overlay.
    static bool isPart(View* part) { return part && part->superview() == &loading(); }
};

TEST_F(PubLoadingViewTest, CoversTheApplicationFrameAboveEveryScreenAndStartsHidden) {
    EXPECT_EQ(&loading(), &PubLoadingView::sharedPubLoadingView());
    loading().showMessageWithIndicator(QStringLiteral("Loading"));
    EXPECT_EQ(loading().frame(), kApplicationFrame);
    EXPECT_EQ(window()->windowView()->subviews().constLast(), &loading());
    EXPECT_TRUE(testsupport::isShown(&loading()));
    // It takes the touches meant for the screens below.
    EXPECT_TRUE(window()->windowView()->hitTest(QPointF(10, 300))->isDescendantOfView(&loading()));

    loading().dismissLoadingViewWithMessage();
    EXPECT_TRUE(loading().isHidden());
    loading().dismissLoadingViewWithMessage();  // while hidden: nothing changes
    EXPECT_TRUE(loading().isHidden());
}

struct LayoutCase {
    const char* name;
    Mode mode;
    QString message;
};

class PubLoadingViewLayoutTest : public PubLoadingViewTest,
                                 public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PubLoadingViewLayoutTest, CentresTheBoxAroundTheModesParts) {
    const LayoutCase& c = GetParam();
    show(c.mode, c.message);
    platform::Label* label = loading().loadingLabel();
    const QRectF l = label->frame();
    const QRectF box = loading().roundRectView()->frame();
    const QPointF middle = loading().bounds().center();

    EXPECT_EQ(label->text(), c.message);
    EXPECT_LE(l.width(), 220);
    // The box lies behind the rest and is centred across; the progress bar adds 15 points below.
    EXPECT_EQ(loading().subviews().constFirst(), loading().roundRectView());
    EXPECT_DOUBLE_EQ(box.center().x(), middle.x());
    // Progress mode is 15 points taller below, so its box centre lies half of that, 7.5 points,
    // below the middle.
    EXPECT_DOUBLE_EQ(box.center().y(), middle.y() + (c.mode == Mode::Progress ? 7.5 : 0));
    EXPECT_EQ(isPart(loading().actView()), c.mode != Mode::Done);
    EXPECT_EQ(isPart(loading().playProgressView()), c.mode == Mode::Progress);
    EXPECT_EQ(isPart(loading().doneButton()), c.mode == Mode::Done);

    if (c.mode == Mode::Done) {
        EXPECT_EQ(label->textAlignment(), platform::TextAlignment::Center);
        // Around the label: 10 points on each side and above; below it a 5-point gap, the 37-point
        // button and 15 points more, giving 67 added to the height.
        EXPECT_EQ(box, QRectF(l.x() - 10, l.y() - 10, l.width() + 20, l.height() + 67));
        EXPECT_EQ(loading().doneButton()->frame(), QRectF(l.x(), l.bottom() + 5, l.width(), 37));
        EXPECT_EQ(loading().doneButton()->currentTitle(),
                  platform::localizedString(QStringLiteral("MODAL_ALERT_OK_BTN")));
        // The white outline follows the button's size.
        auto* outline = qobject_cast<RoundedRectView*>(loading().doneButton()->subviews().last());
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->frame(), loading().doneButton()->bounds());
        return;
    }
    EXPECT_EQ(label->textAlignment(), platform::TextAlignment::Left);
    // The spinner sits 20 points inside the box's left edge, level with the message.
    EXPECT_EQ(loading().actView()->frame(), QRectF(box.x() + 20, l.center().y() - 10, 20, 20));
    EXPECT_TRUE(loading().actView()->isAnimating());
    if (c.mode == Mode::Progress) {
        EXPECT_EQ(loading().playProgressView()->frame(),
                  QRectF(l.x() - 35, l.bottom() + 5, l.width() + 20, 10));
    }
}

const LayoutCase kLayoutCases[] = {
    {"IndicatorShort", Mode::Indicator, QStringLiteral("Loading")},
    {"IndicatorLong", Mode::Indicator, kLongMessage},
    {"ProgressShort", Mode::Progress, QStringLiteral("Loading")},
    {"ProgressLong", Mode::Progress, kLongMessage},
    {"DoneShort", Mode::Done, QStringLiteral("Saved")},
    {"DoneLong", Mode::Done, kLongMessage},
};

INSTANTIATE_TEST_SUITE_P(Modes, PubLoadingViewLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PubLoadingViewTest, LongMessageWrapsAtTwoHundredPointsAndGrowsBothWays) {
    loading().showMessageWithIndicator(QStringLiteral("Loading"));
    const QRectF shortBox = loading().roundRectView()->frame();
    loading().showMessageWithIndicator(kLongMessage);
    const QRectF longBox = loading().roundRectView()->frame();
    EXPECT_GT(loading().loadingLabel()->visibleLines().size(), 1);
    // The bound is the 200-point wrap width plus the 70 points that the test allows the box around
    // it.
    EXPECT_LE(longBox.width(), 200 + 20 + 50);
    EXPECT_LT(longBox.top(), shortBox.top());
    // The box grows by equal amounts above and below, so it stays centred.
    EXPECT_DOUBLE_EQ(shortBox.top() - longBox.top(), longBox.bottom() - shortBox.bottom());
}

// A current value is stored first, to show that opening the bar resets it: the maximum becomes 1,
// the current value 0, and a timer refreshes every 200 ms.
TEST_F(PubLoadingViewTest, ProgressBarFollowsTheUserDefaults) {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setFloatForKey(0.5F, PubLoadingView::kProgressCurValueKey);
    loading().showMessageWithProgressBar(QStringLiteral("Working"));
    EXPECT_FLOAT_EQ(defaults.floatForKey(PubLoadingView::kProgressMaxValueKey), 1.0F);
    EXPECT_FLOAT_EQ(defaults.floatForKey(PubLoadingView::kProgressCurValueKey), 0.0F);
    EXPECT_FLOAT_EQ(loading().playProgressView()->progress(), 0.0F);
    EXPECT_TRUE(loading().progressTimer()->isActive());
    EXPECT_EQ(loading().progressTimer()->interval(), 200);

    defaults.setFloatForKey(8.0F, PubLoadingView::kProgressMaxValueKey);
    defaults.setFloatForKey(2.0F, PubLoadingView::kProgressCurValueKey);
    loading().refreshProgress();
    // 2 of 8 gives 0.25.
    EXPECT_FLOAT_EQ(loading().playProgressView()->progress(), 0.25F);

    defaults.setFloatForKey(0.0F, PubLoadingView::kProgressMaxValueKey);
    loading().refreshProgress();
    // A maximum of 0 gives progress 0.
    EXPECT_FLOAT_EQ(loading().playProgressView()->progress(), 0.0F);

    loading().dismissLoadingViewWithMessage();
    EXPECT_FALSE(loading().progressTimer()->isActive());
}

TEST_F(PubLoadingViewTest, DoneModeReturnsOnlyAfterThePressAndLetsTouchesThrough) {
    bool returned = false;
    // Runs during the wait: it taps beside the button, then queues the real press for a further
    // pass, so the stray tap has had a chance to answer first.
    later([&] {
        EXPECT_FALSE(returned);
        EXPECT_TRUE(loading().isWaitingForDone());
        EXPECT_TRUE(testsupport::isShown(loading().doneButton()));
        // A touch beside the button does not answer.
        testsupport::tapAt(&loading(), QPointF(5, 5));
        later([&] {
            EXPECT_FALSE(returned);
            testsupport::tap(loading().doneButton());
        });
    });
    loading().showMessageWithDoneButton(QStringLiteral("Saved"));
    returned = true;

    EXPECT_FALSE(loading().isWaitingForDone());
    EXPECT_FALSE(loading().isHidden());
    EXPECT_EQ(loading().alpha(), 0);
    // After the press the overlay stays in place but fully transparent, and a touch at the centre
    // reaches the window view beneath it.
    EXPECT_EQ(window()->windowView()->hitTest(QPointF(160, 240)), window()->windowView());

    // Showing the spinner over the transparent overlay brings it back whole.
    loading().showMessageWithIndicator(QStringLiteral("Loading"));
    EXPECT_EQ(loading().alpha(), 1);
    EXPECT_TRUE(isPart(loading().actView()));
    EXPECT_FALSE(isPart(loading().doneButton()));
}

// Whatever takes the button away ends the wait: no caller is left behind a vanished button.
struct EndCase {
    const char* name;
    std::function<void()> end;
    bool hiddenAfter;
};

class PubLoadingViewEndTest : public PubLoadingViewTest,
                              public ::testing::WithParamInterface<EndCase> {};

TEST_P(PubLoadingViewEndTest, EndsTheDoneWait) {
    later(GetParam().end);
    loading().showMessageWithDoneButton(QStringLiteral("Saved"));
    EXPECT_FALSE(loading().isWaitingForDone());
    EXPECT_EQ(loading().isHidden(), GetParam().hiddenAfter);
}

const EndCase kEndCases[] = {
    {"Dismissal", [] { PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage(); },
     true},
    {"NewSpinnerMessage",
     [] { PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(QStringLiteral("x")); },
     false},
    {"NewProgressMessage",
     [] { PubLoadingView::sharedPubLoadingView().showMessageWithProgressBar(QStringLiteral("x")); },
     false},
};

INSTANTIATE_TEST_SUITE_P(Ends, PubLoadingViewEndTest, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The message with its button holds the keys as an alert does: Return and Escape press OK, at
// every scale; other keys (typing under it) press nothing and reach no field beneath. Once it is
// answered the keys go to the screen again.
struct DoneKey {
    const char* name;
    int key;
    QString text;
};

// Each key is sent together with the text its key event carries.
const DoneKey kDoneKeys[] = {
    {"Return", Qt::Key_Return, QStringLiteral("\r")},
    {"Escape", Qt::Key_Escape, QStringLiteral("\x1b")},
};

class PubLoadingViewKeysTest : public PubLoadingViewTest,
                               public ::testing::WithParamInterface<std::tuple<DoneKey, double>> {};

TEST_P(PubLoadingViewKeysTest, ReturnAndEscapePressOkAndNothingReachesTheScreen) {
    // The scale comes from the second element of the parameter, so every key is tried at each
    // scale.
    window()->setScale(std::get<1>(GetParam()));
    auto* screen = showRoot(new platform::ViewController);
    auto* field = new platform::TextField(QRectF(20, 60, 280, 31));
    screen->view()->addSubview(field);
    // The field holds the focus, so any key that got past the overlay would show up in its text.
    ASSERT_TRUE(field->becomeFirstResponder());
    const DoneKey& done = std::get<0>(GetParam());
    bool pressedWhileWaiting = false;
    // Runs during the wait: letters first, which must not answer, then the key under test. If that
    // key did not answer either, the wait is ended so the blocking call returns.
    later([&] {
        testsupport::settle();  // drawn: a message not yet seen takes no key
        testsupport::typeText(window(), QStringLiteral("ab"));
        EXPECT_TRUE(loading().isWaitingForDone()) << "a letter answered the message";
        testsupport::pressKey(window(), done.key, Qt::NoModifier, done.text);
        pressedWhileWaiting = !loading().isWaitingForDone();
        // Unanswered, the test ends rather than hang.
        if (loading().isWaitingForDone()) {
            loading().dismissLoadingViewWithMessage();
        }
    });
    loading().showMessageWithDoneButton(QStringLiteral("The picture was saved to Saved Photos."));
    EXPECT_TRUE(pressedWhileWaiting) << done.name << " did not press OK";
    // Neither the letters nor the answering key reached the field.
    EXPECT_EQ(field->text(), QString()) << "the typing reached the screen beneath";
    testsupport::typeText(window(), QStringLiteral("c"));
    EXPECT_EQ(field->text(), QStringLiteral("c"));
}

INSTANTIATE_TEST_SUITE_P(Keys, PubLoadingViewKeysTest, testsupport::atEveryScale(kDoneKeys),
                         testsupport::SweepName());

// The second show is made from inside the first one's wait. Pressing the newer button returns the
// second call, and the first call returns after it, its wait already ended by the newer message.
TEST_F(PubLoadingViewTest, NewDoneMessageEndsTheFormerWaitAndEachCallerReturnsOnce) {
    QStringList order;
    later([&] {
        later([&] {
            // Only the newer button is there to press.
            EXPECT_EQ(loading().loadingLabel()->text(), QStringLiteral("second"));
            testsupport::tap(loading().doneButton());
        });
        loading().showMessageWithDoneButton(QStringLiteral("second"));
        order << QStringLiteral("second");
    });
    loading().showMessageWithDoneButton(QStringLiteral("first"));
    order << QStringLiteral("first");
    EXPECT_EQ(order, QStringList({QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_FALSE(loading().isWaitingForDone());
}

// The other window is key, so the overlay goes into it; deleting that window during the wait ends
// the wait and leaves the overlay without a superview.
TEST_F(PubLoadingViewTest, WindowGoingAwayEndsTheDoneWait) {
    auto* other = new platform::Window(1.0);
    other->makeKey();
    later([other] { delete other; });
    loading().showMessageWithDoneButton(QStringLiteral("Saved"));
    EXPECT_FALSE(loading().isWaitingForDone());
    EXPECT_EQ(loading().superview(), nullptr);

    // The next show goes to the window that is key now.
    window()->makeKey();
    loading().showMessageWithIndicator(QStringLiteral("Loading"));
    EXPECT_EQ(loading().superview(), window()->windowView());
}

// Deleting the only key window leaves none, so the OK call returns at once without showing
// anything.
TEST_F(PubLoadingViewTest, WithoutAKeyWindowNothingShowsAndDoneReturnsAtOnce) {
    auto* other = new platform::Window(1.0);
    other->makeKey();
    delete other;
    ASSERT_EQ(platform::Window::keyWindow(), nullptr);
    loading().showMessageWithDoneButton(QStringLiteral("Saved"));
    EXPECT_FALSE(loading().isWaitingForDone());
    EXPECT_TRUE(loading().isHidden());
}

}  // namespace
