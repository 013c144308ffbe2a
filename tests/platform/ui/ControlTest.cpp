/*
 * Checks that a Control turns touch sequences into control events the way the phone does, and that
 * its target and action bookkeeping holds up. The sequences cover presses, drags inside and beyond
 * a 70-point margin, releases, cancels, repeated taps and disabling. Each test adds a control to
 * the test window's view and records its events with ControlEventRecorder as one comma-joined
 * string. It then drives touches through the support helpers and compares that string, and the
 * highlight and tracking flags, with what the phone would give.
 */
#include "platform/ui/Control.h"

#include <vector>

#include "platform/ui/TouchDispatcher.h"
#include "support/ControlHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::Control;
using platform::ControlEvent;
using platform::ControlState;
using platform::ControlStates;
using platform::View;

namespace {

class ControlTest : public testsupport::UiTest {
protected:
    // A 100 x 40 control well inside the screen, so that 70 points around it are on screen.
    Control* addControl() {
        // The frame spans 110 to 210 across and 200 to 240 down, so the 70-point margin reaches 40
        // to 280 across and 130 to 310 down.
        auto* control = new Control(QRectF(110, 200, 100, 40));
        window()->windowView()->addSubview(control);
        return control;
    }
    // A tap far away, so that the next press does not count as a repeated tap.
    void forgetLastTap() { testsupport::tapAt(window()->windowView(), QPointF(5, 470)); }
};

// The view under a control, noting what reaches it.
class Backdrop : public View {
public:
    using View::View;
    // Counts calls to touchesBegan; the disabled-control test expects exactly one, which shows the
    // touch fell through to this view.
    int began = 0;
    void touchesBegan(const platform::TouchList&) override { ++began; }
    // Ends are accepted and ignored; only beginnings are counted.
    void touchesEnded(const platform::TouchList&) override {}
};

// One scripted touch action; Cancel takes no point because it cancels every touch through the
// dispatcher.
enum class Step { Press, Move, Release, Cancel };
// Steps carry points in the control's coordinates, events is the expected joined list, and
// highlightedBeforeEnd is the highlight expected just before the release or cancel.
struct TrackingCase {
    const char* name;
    std::vector<std::pair<Step, QPointF>> steps;
    const char* events;
    bool highlightedBeforeEnd;
};

}  // namespace

TEST_F(ControlTest, TracksTouchesLikeThePhone) {
    // Points in the control's own coordinates; it is 100 x 40, so x = 170 is exactly 70 points
    // past its right edge.
    const std::vector<TrackingCase> cases = {
        {"tap inside",
         {{Step::Press, {50, 20}}, {Step::Release, {50, 20}}},
         "TouchDown,TouchUpInside",
         true},
        {"released outside but within 70 points",
         {{Step::Press, {50, 20}}, {Step::Move, {169, 20}}, {Step::Release, {169, 20}}},
         "TouchDown,TouchDragInside,TouchUpInside",
         true},
        {"released beyond 70 points",
         {{Step::Press, {50, 20}}, {Step::Move, {175, 20}}, {Step::Release, {175, 20}}},
         "TouchDown,TouchDragExit,TouchDragOutside,TouchUpOutside",
         false},
        {"beyond 70 points above",
         {{Step::Press, {50, 20}}, {Step::Move, {50, -75}}, {Step::Release, {50, -75}}},
         "TouchDown,TouchDragExit,TouchDragOutside,TouchUpOutside",
         false},
        {"leaves and comes back",
         {{Step::Press, {50, 20}},
          {Step::Move, {200, 20}},
          {Step::Move, {60, 20}},
          {Step::Release, {60, 20}}},
         "TouchDown,TouchDragExit,TouchDragOutside,TouchDragEnter,TouchDragInside,TouchUpInside",
         true},
        {"cancelled", {{Step::Press, {50, 20}}, {Step::Cancel, {}}}, "TouchDown,TouchCancel", true},
    };
    // Each case gets its own control and recorder, so neither events nor tracking state carry over
    // between cases.
    for (const TrackingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case presses near (50, 20), so without this the previous case's release would make
        // this press a repeat and add TouchDownRepeat.
        forgetLastTap();
        Control* control = addControl();
        testsupport::ControlEventRecorder recorder(control);
        for (const auto& [step, point] : c.steps) {
            switch (step) {
                case Step::Press:
                    testsupport::press(control, point);
                    // A press must highlight and start tracking at once, before any move.
                    EXPECT_TRUE(control->isHighlighted());
                    EXPECT_TRUE(control->isTracking());
                    break;
                case Step::Move:
                    testsupport::moveTo(control, point);
                    break;
                case Step::Release:
                    // Checked before the ending step because afterwards the control is always
                    // expected unhighlighted; at x = 175, 5 points past the margin, it is already
                    // off.
                    EXPECT_EQ(control->isHighlighted(), c.highlightedBeforeEnd);
                    testsupport::release(control, point);
                    break;
                case Step::Cancel:
                    EXPECT_EQ(control->isHighlighted(), c.highlightedBeforeEnd);
                    // The cancel comes from the dispatcher, not from the control, and still yields
                    // TouchCancel.
                    window()->touchDispatcher()->cancelAll();
                    break;
            }
        }
        EXPECT_EQ(recorder.joined(), c.events);
        // Whatever the ending, release or cancel, the highlight and tracking end with it.
        EXPECT_FALSE(control->isHighlighted());
        EXPECT_FALSE(control->isTracking());
        // Detached from the window view before it is deleted, because the next case adds a fresh
        // control.
        control->removeFromSuperview();
        delete control;
    }
}

// Two quick taps at one place: the second press sends TouchDown and then TouchDownRepeat.
TEST_F(ControlTest, SecondQuickTapAlsoSendsTouchDownRepeat) {
    Control* control = addControl();
    testsupport::ControlEventRecorder recorder(control);
    testsupport::multiTap(control, 2);
    EXPECT_EQ(recorder.joined(), "TouchDown,TouchUpInside,TouchDown,TouchDownRepeat,TouchUpInside");
}

// The backdrop sits at (0, 100), so the control is at 50 to 150 across and 150 to 190 down in the
// window.
TEST_F(ControlTest, DisabledControlSendsNothingAndPassesTheTouchToItsSuperview) {
    auto* backdrop = new Backdrop(QRectF(0, 100, 320, 300));
    window()->windowView()->addSubview(backdrop);
    auto* control = new Control(QRectF(50, 50, 100, 40));
    backdrop->addSubview(control);
    testsupport::ControlEventRecorder recorder(control);
    control->setEnabled(false);
    // A disabled control that is not selected or highlighted has Disabled as its only state flag.
    EXPECT_EQ(control->state(), ControlStates(ControlState::Disabled));

    testsupport::tap(control);
    EXPECT_EQ(recorder.joined(), "");
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_EQ(backdrop->began, 1);
}

// Disabling while pressed drops the highlight at once, and the later move and release send
// nothing, so TouchDown stays the only event.
TEST_F(ControlTest, DisablingDuringATouchEndsItQuietly) {
    Control* control = addControl();
    testsupport::ControlEventRecorder recorder(control);
    testsupport::press(control, {50, 20});
    control->setEnabled(false);
    EXPECT_FALSE(control->isHighlighted());
    testsupport::moveTo(control, {60, 20});
    testsupport::release(control, {60, 20});
    EXPECT_EQ(recorder.joined(), "TouchDown");

    control->setEnabled(true);
    testsupport::tapAt(control, {10, 5});  // away from the last touch: not a repeated tap
    // After re-enabling, a new tap records TouchDown and TouchUpInside with no TouchDownRepeat.
    EXPECT_EQ(recorder.joined(), "TouchDown,TouchDown,TouchUpInside");
}

// A target that has been destroyed loses its action, while a null target means the action runs for
// no particular object.
TEST_F(ControlTest, ActionsOfDestroyedTargetsAreSkipped) {
    Control control;
    int forGone = 0;
    int forLiving = 0;
    int forAnyone = 0;
    auto* gone = new QObject;
    QObject living;
    control.addTarget(
        gone, [&] { ++forGone; }, ControlEvent::ValueChanged);
    control.addTarget(
        &living, [&] { ++forLiving; }, ControlEvent::ValueChanged);
    control.addTarget(
        nullptr, [&] { ++forAnyone; }, ControlEvent::ValueChanged);
    delete gone;
    // Three actions were added and the destroyed target's action is no longer counted, leaving 2.
    EXPECT_EQ(control.actionCount(ControlEvent::ValueChanged), 2);

    control.sendActionsForControlEvents(ControlEvent::ValueChanged);
    EXPECT_EQ(forGone, 0);
    EXPECT_EQ(forLiving, 1);
    EXPECT_EQ(forAnyone, 1);

    // An action that destroys a later action's target stops that action too.
    auto* victim = new QObject;
    int forVictim = 0;
    control.addTarget(
        nullptr, [&] { delete victim; }, ControlEvent::TouchDown);
    control.addTarget(
        victim, [&] { ++forVictim; }, ControlEvent::TouchDown);
    // The actions run in the order they were added, so the victim is already deleted when its turn
    // comes.
    control.sendActionsForControlEvents(ControlEvent::TouchDown);
    EXPECT_EQ(forVictim, 0);
}

// removeTarget with an event drops only that pairing; without one it drops every event for the
// target.
TEST_F(ControlTest, RemoveTargetForgetsOneEventOrAll) {
    Control control;
    QObject target;
    int calls = 0;
    control.addTarget(
        &target, [&] { ++calls; }, ControlEvent::TouchDown);
    control.addTarget(
        &target, [&] { ++calls; }, ControlEvent::TouchUpInside);
    control.addTarget(
        nullptr, [&] { ++calls; }, ControlEvent::TouchUpInside);

    control.removeTarget(&target, ControlEvent::TouchDown);
    EXPECT_EQ(control.actionCount(ControlEvent::TouchDown), 0);
    // Only the TouchDown pairing went; TouchUpInside still has the target's action and the
    // target-less one.
    EXPECT_EQ(control.actionCount(ControlEvent::TouchUpInside), 2);
    control.removeTarget(&target);
    EXPECT_EQ(control.actionCount(ControlEvent::TouchUpInside), 1);
    // Only the target-less action was left, and removing nullptr takes the count to 0.
    control.removeTarget(nullptr);
    EXPECT_EQ(control.actionCount(ControlEvent::TouchUpInside), 0);
}

// The first TouchDown action deletes the control in the middle of dispatch; the test needs the
// remaining actions and the later release to go on without it.
TEST_F(ControlTest, AnActionMayDeleteTheControl) {
    Control* control = addControl();
    int after = 0;
    control->addTarget(
        nullptr,
        [control] {
            control->removeFromSuperview();
            delete control;
        },
        ControlEvent::TouchDown);
    control->addTarget(
        nullptr, [&] { ++after; }, ControlEvent::TouchDown);
    testsupport::press(control, {50, 20});
    EXPECT_EQ(after, 1);  // the actions already under way still run
    // Sent to the window view because the control is gone; (160, 220) was the control's middle,
    // (110 + 50, 200 + 20).
    testsupport::release(window()->windowView(), QPointF(160, 220));
    EXPECT_TRUE(testsupport::findViewsOfType<Control>(window()->windowView()).isEmpty());
}

// With no flag set the state is Normal; selected and highlighted are reported together.
TEST_F(ControlTest, StateCombinesTheFlags) {
    Control control;
    EXPECT_EQ(control.state(), ControlStates(ControlState::Normal));
    control.setSelected(true);
    control.setHighlighted(true);
    EXPECT_EQ(control.state(), ControlState::Selected | ControlState::Highlighted);
    control.setEnabled(false);
    // Tested with testFlag because Disabled now comes on top of Selected and Highlighted.
    EXPECT_TRUE(control.state().testFlag(ControlState::Disabled));
}
