/*
 * Checks how the TouchDispatcher turns desktop input into simulated phone touches on a view that
 * accepts several fingers. The inputs are a wheel turned with Ctrl or Alt held, touchpad pinch and
 * rotate gestures, clicks and double clicks. A Fingers view logs each touch phase with its touch
 * count and keeps the latest state of every finger down, so tests can measure the distance, angle
 * and midpoint of two fingers. Per the cases, each Ctrl notch scales the spread by 1.25 and each
 * Alt notch turns the fingers 15 degrees about the pointer. The fingers stay down until the key is
 * released, the gesture ends, other input arrives or a wait runs out.
 */
#include "platform/ui/DesktopGestures.h"

#include <QLineF>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/Window.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::Touch;
using platform::TouchList;
using platform::View;
using testsupport::WheelAxis;

// Keeps every touch it is given, and the fingers' places after each event.
class Fingers : public View {
public:
    using View::View;
    // Entries read "phase:count", for example "began:2" when both fingers start together.
    QStringList log;
    QHash<int, Touch> down;  // id -> latest state, while the finger is down
    QList<int> tapCounts;    // of every touch that began

    // Stores each touch's tapCount in the order the touches began and keeps the touch as down.
    void touchesBegan(const TouchList& touches) override {
        log << QStringLiteral("began:%1").arg(touches.size());
        for (const Touch& touch : touches) {
            tapCounts << touch.tapCount;
            down.insert(touch.id, touch);
        }
    }
    // Moves overwrite the stored state, so the measurements always use the latest locations.
    void touchesMoved(const TouchList& touches) override {
        log << QStringLiteral("moved:%1").arg(touches.size());
        for (const Touch& touch : touches) {
            down.insert(touch.id, touch);
        }
    }
    void touchesEnded(const TouchList& touches) override { lifted("ended", touches); }
    void touchesCancelled(const TouchList& touches) override { lifted("cancelled", touches); }

    // Distance and clockwise angle (degrees, -90 to 90) of the line through two fingers down.
    qreal spread() const { return pair().length(); }
    // atan of dy / dx gives the same angle whichever finger QHash lists first, since swapping the
    // ends flips both signs; dx = 10, dy = 10 gives 45.
    qreal degrees() const {
        const QLineF line = pair();
        return std::atan(line.dy() / line.dx()) * 180 / std::numbers::pi;
    }
    QPointF middle() const { return pair().center(); }

private:
    // Anything other than exactly two fingers down fails the test and yields an empty line, whose
    // length is 0.
    QLineF pair() const {
        const QList<Touch> fingers = down.values();
        if (fingers.size() != 2) {
            ADD_FAILURE() << fingers.size() << " fingers down, not two";
            return {};
        }
        // Locations are taken in this view's coordinates, so middle() can be compared with `at`
        // directly.
        return QLineF(fingers[0].locationInView(this), fingers[1].locationInView(this));
    }
    // Lifted fingers are dropped from down, so the map is empty once every finger has ended or
    // been cancelled.
    void lifted(const char* phase, const TouchList& touches) {
        log << QStringLiteral("%1:%2").arg(QLatin1String(phase)).arg(touches.size());
        for (const Touch& touch : touches) {
            down.remove(touch.id);
        }
    }
};

class DesktopGesturesTest : public testsupport::UiTest {
protected:
    // The view covers 20 to 300 across and 60 to 360 down, and takes several touches, which
    // two-finger gestures need.
    void SetUp() override {
        UiTest::SetUp();
        fingers = new Fingers(QRectF(20, 60, 280, 300));
        fingers->setMultipleTouchEnabled(true);
        window()->windowView()->addSubview(fingers);
    }
    platform::TouchDispatcher* touches() { return window()->touchDispatcher(); }

    Fingers* fingers = nullptr;
    // Well inside the view, so that fingers spread or turned around it stay within the view.
    const QPointF at{100, 120};  // in the finger view
};

// Every step of one gesture adds to the same two fingers, about the pointer; the spread starts at
// the stand-in's spread and the turn at level.
struct StepCase {
    // Fields: the name printed for the case, the modifier held, the wheel axis, the notches of
    // each wheel event in turn, and the expected spread and angle afterwards.
    const char* name;
    Qt::KeyboardModifiers modifiers;
    WheelAxis axis;
    QList<qreal> notches;
    qreal spread;
    qreal degrees;
};

// Makes googletest print the case's name instead of its bytes.
void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

class WheelStepTest : public DesktopGesturesTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(WheelStepTest, StepsOfOneTurnSpreadOrTurnTheSameTwoFingers) {
    const StepCase& c = GetParam();
    for (qreal notches : c.notches) {
        testsupport::turnWheel(fingers, at, notches, c.modifiers, c.axis);
    }
    // The first event has both fingers beginning together, and it happens only once however many
    // steps follow.
    EXPECT_EQ(fingers->log.first(), QStringLiteral("began:2"));
    EXPECT_EQ(fingers->log.count(QStringLiteral("began:2")), 1) << "one gesture";
    // Both simulated fingers are fresh touches, each with a tap count of 1.
    EXPECT_EQ(fingers->tapCounts, (QList<int>{1, 1}));
    ASSERT_EQ(fingers->down.size(), 2);
    EXPECT_NEAR(fingers->spread(), c.spread, 1e-9);
    EXPECT_NEAR(fingers->degrees(), c.degrees, 1e-9);
    // Spreading and turning keep the pair centred on the pointer.
    EXPECT_NEAR(fingers->middle().x(), at.x(), 1e-9);
    EXPECT_NEAR(fingers->middle().y(), at.y(), 1e-9);

    // Letting the key go lifts both fingers.
    testsupport::releaseKey(fingers,
                            c.modifiers.testFlag(Qt::AltModifier) ? Qt::Key_Alt : Qt::Key_Control);
    // Releasing the held key ends both fingers in one event and leaves the dispatcher tracking no
    // touch.
    EXPECT_EQ(fingers->log.last(), QStringLiteral("ended:2"));
    EXPECT_TRUE(fingers->down.isEmpty());
    EXPECT_EQ(touches()->activeTouchCount(), 0);
}

// The spread the two fingers have when a gesture starts.
constexpr qreal kSpread = platform::TouchDispatcher::kStepSpread;

// Worked cases: two Ctrl notches give kSpread × 1.5625, three notches back give kSpread ÷
// 1.953125, four quarter notches add up to one full notch (× 1.25), and Alt turns 15 degrees per
// notch, so 2 notches give 30, on either wheel axis.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, WheelStepTest,
    ::testing::Values(
        StepCase{"CtrlAwaySpreads",
                 Qt::ControlModifier,
                 WheelAxis::Vertical,
                 {1, 1},
                 kSpread * 1.25 * 1.25,
                 0},
        StepCase{"CtrlTowardsCloses",
                 Qt::ControlModifier,
                 WheelAxis::Vertical,
                 {-1, -1, -1},
                 kSpread / (1.25 * 1.25 * 1.25),
                 0},
        StepCase{"CtrlTouchpadSmallTurnsAddUp",
                 Qt::ControlModifier,
                 WheelAxis::Vertical,
                 {0.25, 0.25, 0.25, 0.25},
                 kSpread * 1.25,
                 0},
        StepCase{
            "AltAwayTurnsClockwise", Qt::AltModifier, WheelAxis::Vertical, {1, 1}, kSpread, 30},
        StepCase{"AltTowardsTurnsBack", Qt::AltModifier, WheelAxis::Vertical, {-1}, kSpread, -15},
        StepCase{"AltHandedOverSideways", Qt::AltModifier, WheelAxis::Sideways, {2}, kSpread, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// Zoom 0.5 scales the spread by 1.5 and zoom −0.2 by 0.8; the rotations add up, 20 + 10 = 30
// degrees, all on one pair of fingers.
TEST_F(DesktopGesturesTest, ATouchpadPinchAndTurnMoveTwoFingersUntilItEnds) {
    testsupport::touchpadGesture(fingers, at, Qt::BeginNativeGesture);
    testsupport::touchpadGesture(fingers, at, Qt::ZoomNativeGesture, 0.5);
    testsupport::touchpadGesture(fingers, at, Qt::RotateNativeGesture, 20);
    testsupport::touchpadGesture(fingers, at, Qt::ZoomNativeGesture, -0.2);
    testsupport::touchpadGesture(fingers, at, Qt::RotateNativeGesture, 10);
    ASSERT_EQ(fingers->down.size(), 2);
    EXPECT_NEAR(fingers->spread(), kSpread * 1.5 * 0.8, 1e-9);
    EXPECT_NEAR(fingers->degrees(), 30, 1e-9);
    EXPECT_EQ(fingers->log.count(QStringLiteral("began:2")), 1);

    // Only the end of the touchpad gesture lifts the fingers.
    testsupport::touchpadGesture(fingers, at, Qt::EndNativeGesture);
    EXPECT_EQ(fingers->log.last(), QStringLiteral("ended:2"));
    EXPECT_EQ(touches()->activeTouchCount(), 0);
}

// A step 100 points to the right ends the first pair and starts a new one there at kSpread × 1.25,
// not × 1.5625.
TEST_F(DesktopGesturesTest, AGestureElsewhereOrAPressLiftsTheFingersFirst) {
    testsupport::turnWheel(fingers, at, 1, Qt::ControlModifier);
    testsupport::turnWheel(fingers, at + QPointF(100, 0), 1, Qt::ControlModifier);
    EXPECT_EQ(fingers->log.count(QStringLiteral("ended:2")), 1);
    EXPECT_NEAR(fingers->middle().x(), at.x() + 100, 1e-9);
    EXPECT_NEAR(fingers->spread(), kSpread * 1.25, 1e-9) << "a new gesture starts afresh";

    // A press while the fingers are down first ends the pair, then begins its own single touch.
    testsupport::press(fingers, at);
    EXPECT_EQ(fingers->log.mid(fingers->log.size() - 2),
              (QStringList{QStringLiteral("ended:2"), QStringLiteral("began:1")}));
    testsupport::release(fingers, at);
    EXPECT_EQ(touches()->activeTouchCount(), 0);
}

// A wheel turn without the key ends the pinch, then drags one finger, which ends again within the
// same turn.
TEST_F(DesktopGesturesTest, AWheelTurnWithoutTheKeyEndsThePinchAndDrags) {
    testsupport::turnWheel(fingers, at, 1, Qt::ControlModifier);
    fingers->log.clear();
    testsupport::turnWheel(fingers, at, -1, Qt::NoModifier);
    EXPECT_EQ(fingers->log.first(), QStringLiteral("ended:2"));
    EXPECT_EQ(fingers->log.mid(1, 1), QStringList{QStringLiteral("began:1")});
    EXPECT_EQ(fingers->log.last(), QStringLiteral("ended:1"));
}

// No key release comes; the fingers must still be lifted within 10 seconds.
TEST_F(DesktopGesturesTest, FingersLeftDownAreLiftedOnceTheStepsStop) {
    testsupport::turnWheel(fingers, at, 1, Qt::ControlModifier);
    ASSERT_EQ(touches()->activeTouchCount(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return touches()->activeTouchCount() == 0; }, 10000));
    EXPECT_EQ(fingers->log.last(), QStringLiteral("ended:2"));
}

// With multiple touch turned off neither a wheel pinch nor a touchpad zoom produces any touch.
TEST_F(DesktopGesturesTest, NothingIsTouchedWhereNoViewTakesTwoFingers) {
    fingers->setMultipleTouchEnabled(false);
    testsupport::turnWheel(fingers, at, 1, Qt::ControlModifier);
    testsupport::touchpadGesture(fingers, at, Qt::ZoomNativeGesture, 0.5);
    EXPECT_TRUE(fingers->log.isEmpty());
    EXPECT_EQ(touches()->activeTouchCount(), 0);
}

TEST_F(DesktopGesturesTest, APinchsFingersAreFreshAndNoTap) {
    // Right after a click at the same spot: not the click's repeat.
    testsupport::tapAt(fingers, at);
    testsupport::turnWheel(fingers, at, 1, Qt::ControlModifier);
    // One tap count comes from the click and two from the pinch, which does not count as a repeat
    // of the click.
    EXPECT_EQ(fingers->tapCounts, (QList<int>{1, 1, 1}));
    testsupport::releaseKey(fingers, Qt::Key_Control);

    // A click, a pinch elsewhere, the click again: the pinch came between as no tap.
    const QPointF click = at + QPointF(0, 120);
    const QPointF elsewhere = click + QPointF(80, -40);
    fingers->tapCounts.clear();
    testsupport::tapAt(fingers, click);
    testsupport::turnWheel(fingers, elsewhere, 1, Qt::ControlModifier);
    testsupport::releaseKey(fingers, Qt::Key_Control);
    testsupport::tapAt(fingers, click);
    // The click after the pinch has tap count 2, so the pinch in between did not break the click's
    // run.
    EXPECT_EQ(fingers->tapCounts, (QList<int>{1, 1, 1, 2}));
}

TEST_F(DesktopGesturesTest, ADoubleClickIsADoubleTapEvenWhenSlowerThanTheTapTime) {
    testsupport::doubleClick(fingers, at);
    EXPECT_EQ(fingers->tapCounts, (QList<int>{1, 2}));

    // The desktop's double-click time may be longer than the phone's tap time.
    fingers->tapCounts.clear();
    // Even with the clicks kMultiTapIntervalMs + 100 milliseconds apart, the second click still
    // counts as a double tap.
    testsupport::doubleClick(fingers, at + QPointF(60, 60),
                             int(platform::TouchDispatcher::kMultiTapIntervalMs) + 100);
    EXPECT_EQ(fingers->tapCounts, (QList<int>{1, 2}));
}

}  // namespace
