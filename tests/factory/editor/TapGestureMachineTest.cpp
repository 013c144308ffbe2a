/*
 * Drives the tap gesture machine with no window at all, feeding it scripted touch steps and
 * checking both what it reports and how it moves a frame. RecordingHost is the machine's host and
 * owns it: pans, pinches and double taps go back into machine calls that end up moving the host's
 * frame, and each report is logged with the machine's tap location. Each parameterised case is
 * replayed by the harness test. The harness logs clock ticks between the reports, so the moment a
 * delayed report fires shows in the expected list. Two plain tests check the machine's state flags
 * and the midpoint helper.
 */
#include "factory/editor/TapGestureMachine.h"

#include <QStringList>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

// A canvas without a window: the base behaviours move a frame, and every report is logged
// ("single 50,60", "double ...", "two ..."), as are clock ticks ("@0.45").
class RecordingHost : public TapGestureMachine::Host {
public:
    explicit RecordingHost(const QRectF& frame) : frame(frame) {}

    void oneFingerTouchBeganWithEvent(const TapTouchList&, const TapTouchEvent&) override {}
    void oneFingerTouchEndedWithEvent(const TapTouchList&, const TapTouchEvent&) override {}
    // One-finger moves pan through the machine. In the pan case the first move after the press
    // leaves the frame where it is; only the second move, from (20, 20) to (30, 25), shifts it by
    // (10, 5).
    void oneFingerMoveWithEvent(const TapTouchList& touches, const TapTouchEvent&) override {
        machine.panWithTouches(touches);
    }
    void twoFingersMoveWithEvent(const TapTouchList&, const TapTouchEvent& event) override {
        // Two-finger moves go to the machine's pinch. The frame changes only in
        // zoomAndMoveWithMiddlePointWithTimes below, so every pinch case depends on the machine
        // calling back into it.
        machine.pinchWithEvent(event);
    }
    void handleSingleTap() override { report("single"); }
    // The zoom runs before the report, so the frame has already changed when the entry is logged.
    // With the 200-point frame and a tap at (100, 100), the sides grow 1.5 times about the tap
    // point: x = 100 - 1.5 * 100 = -50, which gives (-50, -50, 300, 300).
    void handleDoubleTap() override {
        machine.zoomAboutTapLocation();
        report("double");
    }
    void handleTwoFingerTap() override { report("two"); }
    // Scales the frame by times using the given middle and the machine's current middle point. In
    // the pinch case the fingers go from 40 to 80 apart about (100, 100), so times is 2 and (0, 0,
    // 200, 200) becomes (-100, -100, 400, 400).
    void zoomAndMoveWithMiddlePointWithTimes(const QPointF& middle, double times) override {
        frame = TapGestureMachine::zoomedFrame(frame, middle, machine.currentMiddlePoint(), times);
    }

    // Logs "kind x,y" at the machine's tap location. For two fingers lifted together this is their
    // midpoint: (100, 100) and (200, 100) give "two 150,100".
    void report(const char* kind) {
        const QPointF at = machine.tapLocation();
        log << QStringLiteral("%1 %2,%3").arg(QLatin1String(kind)).arg(at.x()).arg(at.y());
    }

    QRectF frame;
    QStringList log;
    // Declared last, so frame and log are already constructed when the machine receives its
    // reference to this host.
    TapGestureMachine machine{*this};
};

// Time reaches the machine only for Up and Tick steps; the times written on Down steps are never
// passed on.
struct Step {
    enum Kind { Down, Move, Up, Cancel, Tick } kind;
    double time;
    TapTouchList touches;
};

// Sets both points of the touch to (x, y). A tapCount of 2 marks the second press of a double tap.
TapTouch finger(int id, double x, double y, int tapCount = 1) {
    return TapTouch{id, QPointF(x, y), QPointF(x, y), tapCount};
}
Step down(double t, TapTouchList touches) {
    return {Step::Down, t, std::move(touches)};
}
Step move(TapTouchList touches) {
    return {Step::Move, 0, std::move(touches)};
}
Step up(double t, TapTouchList touches) {
    return {Step::Up, t, std::move(touches)};
}
Step cancel(TapTouchList touches) {
    return {Step::Cancel, 0, std::move(touches)};
}
Step tick(double t) {
    return {Step::Tick, t, {}};
}

// A named script, its starting frame, the log it must produce (reports and tick markers in order)
// and the frame it must end with.
struct GestureCase {
    const char* name;
    QRectF frame;
    std::vector<Step> steps;
    QStringList reports;
    QRectF finalFrame;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const GestureCase& c, std::ostream* out) {
    *out << c.name;
}

class TapGestureMachineTest : public ::testing::TestWithParam<GestureCase> {};

TEST_P(TapGestureMachineTest, ReportsAndPicture) {
    const GestureCase& c = GetParam();
    RecordingHost host(c.frame);
    for (const Step& step : c.steps) {
        switch (step.kind) {
            case Step::Down:
                host.machine.touchesBegan(step.touches);
                break;
            case Step::Move:
                host.machine.touchesMoved(step.touches);
                break;
            case Step::Up:
                host.machine.touchesEnded(step.touches, step.time);
                break;
            case Step::Cancel:
                host.machine.touchesCancelled(step.touches);
                break;
            // advanceTo runs before the marker is appended, so any report a tick releases is
            // logged ahead of that tick. In the single-tap case tick(0.44) releases nothing, and
            // tick(0.45) yields "single 50,60" followed by "@0.45".
            case Step::Tick:
                host.machine.advanceTo(step.time);
                host.log << QStringLiteral("@%1").arg(step.time);
                break;
        }
    }
    EXPECT_EQ(host.log, c.reports);
    EXPECT_EQ(host.frame, c.finalFrame);
}

const QRectF kFrame(0, 0, 200, 200);

// Worked traces. Fingers resting at (100, 100) and (200, 100) and lifted in turn tap first at
// (100, 100), then at the midpoint of (100, 100) and the moved (200, 120), which is (150, 110).
// Halving 300 x 60 about (60, 50) gives 150 x 30 at (30, 25), and halving 202 x 40 gives 101 x 20.
// In the floor case the 120 x 90 frame refuses 60 x 45; moving from 50 back to 100 apart then
// doubles it to (-60, -50, 240, 180).
INSTANTIATE_TEST_SUITE_P(
    Sequences, TapGestureMachineTest,
    ::testing::Values(
        GestureCase{
            "SingleTapIsReportedAfterTheDelay",
            kFrame,
            {down(0, {finger(1, 50, 60)}), up(0.1, {finger(1, 50, 60)}), tick(0.44), tick(0.45)},
            {"@0.44", "single 50,60", "@0.45"},
            kFrame},
        GestureCase{
            "DoubleTapZoomsAboutTheTapWithoutSingleTap",
            kFrame,
            {down(0, {finger(1, 100, 100)}), up(0.1, {finger(1, 100, 100)}),
             down(0.2, {finger(1, 100, 100, 2)}), up(0.3, {finger(1, 100, 100, 2)}), tick(1)},
            {"double 100,100", "@1"},
            QRectF(-50, -50, 300, 300)},
        GestureCase{"PanMovesFromTheSecondMove",
                    kFrame,
                    {down(0, {finger(1, 10, 10)}), move({finger(1, 20, 20)}),
                     move({finger(1, 30, 25)}), cancel({finger(1, 30, 25)})},
                    {},
                    QRectF(10, 5, 200, 200)},
        GestureCase{"TwoFingersLiftedTogetherTapAtTheirMidpoint",
                    kFrame,
                    {down(0, {finger(1, 100, 100), finger(2, 200, 100)}),
                     up(0.1, {finger(1, 100, 100), finger(2, 200, 100)})},
                    {"two 150,100"},
                    kFrame},
        GestureCase{"RestingFingersLiftedInTurnTapTwice",
                    kFrame,
                    {down(0, {finger(1, 100, 100)}), down(0.05, {finger(2, 200, 100)}),
                     up(0.1, {finger(1, 100, 100)}), up(0.2, {finger(2, 200, 120)})},
                    {"two 100,100", "two 150,110"},
                    kFrame},
        GestureCase{"PinchThenLiftTogetherReportsNothing",
                    kFrame,
                    {down(0, {finger(1, 80, 100), finger(2, 120, 100)}),
                     move({finger(1, 80, 100), finger(2, 120, 100)}),
                     move({finger(1, 60, 100), finger(2, 140, 100)}),
                     up(0.5, {finger(1, 60, 100), finger(2, 140, 100)})},
                    {},
                    QRectF(-100, -100, 400, 400)},
        GestureCase{"PinchThenLiftInTurnTapsOnlyAtTheSecond",
                    kFrame,
                    {down(0, {finger(1, 80, 100), finger(2, 120, 100)}),
                     move({finger(1, 80, 100), finger(2, 120, 100)}),
                     move({finger(1, 60, 100), finger(2, 140, 100)}), up(0.5, {finger(1, 60, 100)}),
                     up(0.6, {finger(2, 140, 100)})},
                    {"two 100,100"},
                    QRectF(-100, -100, 400, 400)},
        // Shrinking to 60 x 45 is refused, but the new finger distance is the reference: moving
        // back to the first distance doubles the picture.
        GestureCase{"PinchStopsAtTheHundredPointFloor",
                    QRectF(0, 0, 120, 90),
                    {down(0, {finger(1, 10, 50), finger(2, 110, 50)}),
                     move({finger(1, 10, 50), finger(2, 110, 50)}),
                     move({finger(1, 35, 50), finger(2, 85, 50)}),
                     move({finger(1, 10, 50), finger(2, 110, 50)}),
                     cancel({finger(1, 10, 50), finger(2, 110, 50)})},
                    {},
                    QRectF(-60, -50, 240, 180)},
        // Halving: a long narrow picture keeps one side above 100 and shrinks; a picture whose
        // sides would both end at 100 or less stays as it is.
        GestureCase{"PinchShrinksWhileOneSideStaysAboveAHundred",
                    QRectF(0, 0, 300, 60),
                    {down(0, {finger(1, 10, 50), finger(2, 110, 50)}),
                     move({finger(1, 10, 50), finger(2, 110, 50)}),
                     move({finger(1, 35, 50), finger(2, 85, 50)}),
                     cancel({finger(1, 35, 50), finger(2, 85, 50)})},
                    {},
                    QRectF(30, 25, 150, 30)},
        GestureCase{"PinchToExactlyAHundredIsRefused",
                    QRectF(0, 0, 200, 180),
                    {down(0, {finger(1, 10, 50), finger(2, 110, 50)}),
                     move({finger(1, 10, 50), finger(2, 110, 50)}),
                     move({finger(1, 35, 50), finger(2, 85, 50)}),
                     cancel({finger(1, 35, 50), finger(2, 85, 50)})},
                    {},
                    QRectF(0, 0, 200, 180)},
        GestureCase{"PinchJustOverAHundredApplies",
                    QRectF(0, 0, 202, 40),
                    {down(0, {finger(1, 10, 50), finger(2, 110, 50)}),
                     move({finger(1, 10, 50), finger(2, 110, 50)}),
                     move({finger(1, 35, 50), finger(2, 85, 50)}),
                     cancel({finger(1, 35, 50), finger(2, 85, 50)})},
                    {},
                    QRectF(30, 25, 101, 20)},
        GestureCase{"ThreeFingersPinchWithTheFirstTwoAndNeverTap",
                    kFrame,
                    {down(0, {finger(1, 80, 100), finger(2, 120, 100), finger(3, 100, 150)}),
                     move({finger(1, 80, 100), finger(2, 120, 100)}),
                     move({finger(1, 60, 100), finger(2, 140, 100), finger(3, 10, 10)}),
                     up(0.5, {finger(3, 10, 10)}), up(0.6, {finger(1, 60, 100)}),
                     up(0.7, {finger(2, 140, 100)}), tick(2)},
                    {"@2"},
                    QRectF(-100, -100, 400, 400)},
        GestureCase{"CancelledPinchLeavesNoTwoFingerState",
                    kFrame,
                    {down(0, {finger(1, 80, 100), finger(2, 120, 100)}),
                     move({finger(1, 80, 100), finger(2, 120, 100)}),
                     cancel({finger(1, 80, 100), finger(2, 120, 100)}),
                     down(1, {finger(3, 30, 40)}), up(1.1, {finger(3, 30, 40)}), tick(1.5)},
                    {"single 30,40", "@1.5"},
                    kFrame},
        GestureCase{
            "CancelledThreeFingersAllowTheNextTwoFingerTap",
            kFrame,
            {down(0, {finger(1, 10, 10), finger(2, 20, 20), finger(3, 30, 30)}),
             cancel({finger(1, 10, 10)}), down(1, {finger(4, 100, 100), finger(5, 200, 100)}),
             up(1.1, {finger(4, 100, 100), finger(5, 200, 100)})},
            {"two 150,100"},
            kFrame},
        GestureCase{"CancelReportsNoTapAndIgnoresTheGesturesOtherFingers",
                    kFrame,
                    {down(0, {finger(1, 50, 50)}), up(0.1, {finger(1, 50, 50)}),
                     down(0.2, {finger(1, 50, 50, 2), finger(2, 90, 50)}),
                     cancel({finger(1, 50, 50, 2)}), up(0.3, {finger(2, 90, 50)}), tick(2)},
                    {"@2"},
                    kFrame}),
    [](const ::testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

// A second press that adds two fingers makes the gesture multi-touch and rules out a two-finger
// tap, since three fingers are down. Lifting the last two together ends the gesture. After that
// twoFingerTapIsPossible is true again, multipleTouches is false and no touches remain.
TEST(TapGestureMachineStateTest, FlagsDescribeTheWholeGesture) {
    RecordingHost host(kFrame);
    TapGestureMachine& machine = host.machine;
    machine.touchesBegan({finger(1, 10, 10)});
    EXPECT_FALSE(machine.multipleTouches());
    EXPECT_EQ(machine.lastPoint(), QPointF(10, 10));
    machine.touchesBegan({finger(2, 20, 20), finger(3, 30, 30)});
    EXPECT_TRUE(machine.multipleTouches());
    EXPECT_FALSE(machine.twoFingerTapIsPossible());
    machine.touchesEnded({finger(3, 30, 30)}, 0.1);
    // Only the gesture's end resets them; the start flags are set after every lift.
    EXPECT_FALSE(machine.twoFingerTapIsPossible());
    EXPECT_TRUE(machine.oneFingerTouchStart());
    machine.touchesEnded({finger(1, 10, 10), finger(2, 20, 20)}, 0.2);
    EXPECT_TRUE(machine.twoFingerTapIsPossible());
    EXPECT_FALSE(machine.multipleTouches());
    EXPECT_EQ(machine.touchCount(), 0);
}

TEST(TapGestureMachineStateTest, MidpointBetweenPoints) {
    // (-2 + 6) / 2 = 2 and (4 + 10) / 2 = 7.
    EXPECT_EQ(midpointBetweenPoints(QPointF(-2, 4), QPointF(6, 10)), QPointF(2, 7));
}

}  // namespace
