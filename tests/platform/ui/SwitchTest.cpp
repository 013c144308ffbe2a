/*
 * Checks the Switch control: it holds the phone's fixed 94 x 27 size, a tap flips it and reports
 * ValueChanged, a drag settles on the nearer side and reports only a real change, and setting it
 * from code reports nothing. Touch tests use switches that the fixture adds to the window.
 */
#include "platform/ui/Switch.h"

#include "support/ControlHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::ControlEvent;
using platform::Switch;

namespace {

class SwitchTest : public testsupport::UiTest {
protected:
    Switch* addSwitch() {
        // The 10 x 10 frame is replaced by the fixed 94 x 27 size, so {47, 13} in the drag cases
        // is the switch's centre.
        auto* s = new Switch(QRectF(100, 200, 10, 10));
        window()->windowView()->addSubview(s);
        return s;
    }
};

}  // namespace

TEST_F(SwitchTest, KeepsThePhoneSize) {
    // The phone's switch is 94 x 27 points whatever frame it is given.
    Switch s(QRectF(5, 6, 200, 100));
    EXPECT_EQ(s.frame(), QRectF(5, 6, 94, 27));
    EXPECT_EQ(s.sizeThatFits(QSizeF(10, 10)), QSizeF(94, 27));
}

TEST_F(SwitchTest, TapTogglesAndReportsEachChange) {
    Switch* s = addSwitch();
    testsupport::ControlEventRecorder recorder(s);
    testsupport::tap(s);
    EXPECT_TRUE(s->isOn());
    EXPECT_EQ(s->thumbPosition(), 1);
    // A tap at a point near the left edge still flips the switch, from on back to off, so the side
    // that is tapped does not matter.
    testsupport::tapAt(s, {10, 10});
    EXPECT_FALSE(s->isOn());
    EXPECT_EQ(recorder.count(ControlEvent::ValueChanged), 2);
}

TEST_F(SwitchTest, DragSettlesOnTheNearerSide) {
    struct Case {
        const char* name;
        bool startsOn;
        qreal dx;
        bool endsOn;
        int changes;
    };
    // Each drag starts at the centre. A 20-point drag from off stays off and a 30-point drag turns
    // it on, so the turning point lies between the two. The count of changes is 1 only when the
    // end state differs from the start.
    const Case cases[] = {
        {"off dragged fully right", false, 60, true, 1},
        {"off dragged a little right", false, 20, false, 0},
        {"off dragged past half", false, 30, true, 1},
        {"on dragged fully left", true, -60, false, 1},
        {"on dragged right stays on", true, 40, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Switch* s = addSwitch();
        s->setOn(c.startsOn);
        testsupport::ControlEventRecorder recorder(s);
        testsupport::drag(s, {47, 13}, {47 + c.dx, 13});
        EXPECT_EQ(s->isOn(), c.endsOn);
        EXPECT_EQ(s->thumbPosition(), c.endsOn ? 1 : 0);
        EXPECT_EQ(recorder.count(ControlEvent::ValueChanged), c.changes);
        // Each case removes and deletes its switch, so the next case works on a fresh switch that
        // no earlier one can overlap.
        s->removeFromSuperview();
        delete s;
    }
}

TEST_F(SwitchTest, SettingInCodeSendsNothing) {
    Switch* s = addSwitch();
    testsupport::ControlEventRecorder recorder(s);
    s->setOnAnimated(true, true);
    EXPECT_TRUE(s->isOn());
    EXPECT_EQ(s->thumbPosition(), 1);  // animations are instant in tests
    s->setOn(false);
    EXPECT_EQ(recorder.count(ControlEvent::ValueChanged), 0);
}
