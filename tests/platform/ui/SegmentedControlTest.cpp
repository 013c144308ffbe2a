/*
 * Checks SegmentedControl. Touch-down selects a segment, and ValueChanged is sent only when the
 * selection changes. A momentary control clears its selection when the finger lifts and reports
 * every touch. Inserting or removing segments shifts the selected index with its segment. An
 * out-of-range selection becomes kNoSegment. The style sets the height, and segments split the
 * width evenly, with segmentAtPoint mapping points to them.
 */
#include "platform/ui/SegmentedControl.h"

#include "support/ControlHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::ControlEvent;
using platform::SegmentedControl;
using platform::SegmentedControlStyle;

namespace {

class SegmentedControlTest : public testsupport::UiTest {
protected:
    // A 300×44 frame in the window, so touches reach the control.
    SegmentedControl* addControl(const QStringList& titles) {
        auto* control = new SegmentedControl(titles);
        control->setFrame(QRectF(10, 200, 300, 44));
        window()->windowView()->addSubview(control);
        return control;
    }
    // The centre of a segment in the control's own coordinates.
    static QPointF centreOf(SegmentedControl* control, int index) {
        return control->rectForSegmentAtIndex(index).center();
    }
};

}  // namespace

TEST_F(SegmentedControlTest, TouchSelectsTheSegmentAndReportsOnlyChanges) {
    SegmentedControl* control = addControl({"current", "history", "more"});
    control->setSelectedSegmentIndex(0);
    testsupport::ControlEventRecorder recorder(control);

    testsupport::press(control, centreOf(control, 2));
    // Selected as the finger lands, before it lifts.
    EXPECT_EQ(control->selectedSegmentIndex(), 2);
    EXPECT_EQ(recorder.count(ControlEvent::ValueChanged), 1);
    testsupport::release(control, centreOf(control, 2));

    // With the width shared, segment 2 covers x 200–300. Its centre plus 30 is 280, so the segment
    // is unchanged and nothing is sent.
    testsupport::tapAt(control, centreOf(control, 2) + QPointF(30, 0));
    EXPECT_EQ(control->selectedSegmentIndex(), 2);
    EXPECT_EQ(recorder.count(ControlEvent::ValueChanged), 1);

    testsupport::tapAt(control, centreOf(control, 1));
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    EXPECT_EQ(recorder.count(ControlEvent::ValueChanged), 2);
}

TEST_F(SegmentedControlTest, MomentarySelectionLastsWhileTheFingerIsDown) {
    SegmentedControl* control = addControl({"a", "b"});
    control->setMomentary(true);
    // -2 marks that no ValueChanged has run since it was last reset.
    int seen = -2;
    control->addTarget(
        nullptr, [&] { seen = control->selectedSegmentIndex(); }, ControlEvent::ValueChanged);
    testsupport::press(control, centreOf(control, 1));
    EXPECT_EQ(seen, 1);
    testsupport::release(control, centreOf(control, 1));
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);

    // Each touch of the same segment reports again.
    seen = -2;
    // The segment's centre is at y 22, so 40 below is y 62, past the 44-point height.
    testsupport::tapAt(control, centreOf(control, 1) + QPointF(0, 40));
    EXPECT_EQ(seen, -2);  // below the control: no segment
    testsupport::tapAt(control, centreOf(control, 1));
    EXPECT_EQ(seen, 1);
}

TEST_F(SegmentedControlTest, InsertingAndRemovingKeepTheSelectedSegment) {
    SegmentedControl control(QStringList{"a", "b", "c"});
    control.setSelectedSegmentIndex(1);
    // Inserting at 0 moves "b" and its selection from 1 to 2. Removing index 0 moves it back to 1.
    // Removing index 1 removes "b" itself, leaving no selection and the titles "a" and "c".
    control.insertSegmentWithTitleAtIndexAnimated("new", 0, false);
    EXPECT_EQ(control.selectedSegmentIndex(), 2);
    EXPECT_EQ(control.titleForSegmentAtIndex(2), "b");
    control.removeSegmentAtIndexAnimated(0, false);
    EXPECT_EQ(control.selectedSegmentIndex(), 1);
    control.removeSegmentAtIndexAnimated(1, false);
    EXPECT_EQ(control.selectedSegmentIndex(), SegmentedControl::kNoSegment);
    // 7 is past the two segments, so it is stored as no selection.
    control.setSelectedSegmentIndex(7);
    EXPECT_EQ(control.selectedSegmentIndex(), SegmentedControl::kNoSegment);
    EXPECT_EQ(control.displayedText(), "a\nc");
}

TEST_F(SegmentedControlTest, StyleSetsTheHeightAndSegmentsShareTheWidth) {
    SegmentedControl control(QStringList{"one", "two"});
    // The default style gives height 44, and Bar gives 30.
    EXPECT_EQ(control.bounds().height(), 44);
    control.setSegmentedControlStyle(SegmentedControlStyle::Bar);
    EXPECT_EQ(control.bounds().height(), 30);
    control.setFrame(QRectF(0, 0, 200, 30));
    // A 200-wide frame splits into two 100-wide segments. x 100 belongs to the second segment, and
    // y 40, below the 30-point height, hits no segment.
    EXPECT_EQ(control.rectForSegmentAtIndex(1), QRectF(100, 0, 100, 30));
    EXPECT_EQ(control.segmentAtPoint(QPointF(99, 5)), 0);
    EXPECT_EQ(control.segmentAtPoint(QPointF(100, 5)), 1);
    EXPECT_EQ(control.segmentAtPoint(QPointF(100, 40)), SegmentedControl::kNoSegment);
}
