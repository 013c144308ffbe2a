/*
 * Checks the Slider control: a drag moves the value in proportion to the distance the thumb
 * travels, a non-continuous slider reports a single change when released, a press away from the
 * thumb does nothing, values are clamped to the range, and the track art follows the highlighted
 * state. Touch tests use a slider placed in the window by the fixture. The clamping and track-art
 * tests build unattached sliders, because they send no touches.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "support/ControlHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::ControlEvent;
using platform::ControlState;
using platform::Slider;

namespace {

class SliderTest : public testsupport::UiTest {
protected:
    // 223 wide with the drawn 23-point thumb: 200 points of travel.
    Slider* addSlider() {
        auto* slider = new Slider(QRectF(40, 200, 223, 23));
        // The touch helpers used below deliver their events to a slider in the window's view tree,
        // so every touch test gets its slider from here.
        window()->windowView()->addSubview(slider);
        return slider;
    }
};

}  // namespace

TEST_F(SliderTest, DraggingTheThumbMovesTheValueByTheDistance) {
    Slider* slider = addSlider();
    slider->setMinimumValue(10);
    slider->setMaximumValue(20);
    slider->setValue(10);
    testsupport::ControlEventRecorder recorder(slider);
    const QPointF thumb = slider->thumbRect().center();
    // With the range 10..20 spread over 200 points, 100 points of travel is half the range: 10 + 5
    // = 15. The 3-point vertical drift has no effect, and the 5 drag steps each send ValueChanged
    // because sliders are continuous unless told otherwise.
    testsupport::drag(slider, thumb, thumb + QPointF(100, 3), 5);
    EXPECT_NEAR(slider->value(), 15, 1e-4);
    EXPECT_EQ(recorder.count(ControlEvent::ValueChanged), 5);
    EXPECT_NEAR(slider->thumbRect().center().x(), thumb.x() + 100, 1e-3);

    // Far past the end the value stops at the maximum.
    testsupport::drag(slider, slider->thumbRect().center(), {400, 11});
    EXPECT_EQ(slider->value(), 20);
}

TEST_F(SliderTest, NonContinuousSliderReportsOnceWhenReleased) {
    Slider* slider = addSlider();
    slider->setContinuous(false);
    testsupport::ControlEventRecorder recorder(slider);
    const QPointF thumb = slider->thumbRect().center();
    testsupport::press(slider, thumb);
    testsupport::moveTo(slider, thumb + QPointF(50, 0));
    testsupport::moveTo(slider, thumb + QPointF(80, 0));
    EXPECT_EQ(recorder.count(ControlEvent::ValueChanged), 0);
    // While the finger is down the slider is highlighted, but a non-continuous slider holds back
    // ValueChanged.
    EXPECT_TRUE(slider->isHighlighted());
    testsupport::release(slider, thumb + QPointF(80, 0));
    EXPECT_EQ(recorder.count(ControlEvent::ValueChanged), 1);
    // The default range is 0..1, as the clamping test shows, so 80 of the 200 points of travel
    // gives 0.4.
    EXPECT_NEAR(slider->value(), 0.4, 1e-4);
}

TEST_F(SliderTest, TouchOffTheThumbDoesNothing) {
    Slider* slider = addSlider();
    slider->setValue(0);
    testsupport::ControlEventRecorder recorder(slider);
    // At value 0 the thumb sits at the left end, about 0..23, so x 150 misses it. No tracking
    // starts and the later move is ignored.
    testsupport::press(slider, {150, 11});
    EXPECT_FALSE(slider->isHighlighted());
    testsupport::moveTo(slider, {200, 11});
    testsupport::release(slider, {200, 11});
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(recorder.count(ControlEvent::ValueChanged), 0);
}

TEST_F(SliderTest, ValueIsClampedToTheRange) {
    Slider slider;
    slider.setValue(2);
    EXPECT_EQ(slider.value(), 1);
    slider.setValue(-1);
    EXPECT_EQ(slider.value(), 0);
    // NaN leaves the value at 0. Here 0 is both the minimum and the value before the call.
    slider.setValue(std::nanf(""));
    EXPECT_EQ(slider.value(), 0);
    slider.setValue(0.5);
    // Raising the minimum above the current value of 0.5 pulls the value up to the new minimum.
    slider.setMinimumValue(0.8f);
    EXPECT_FLOAT_EQ(slider.value(), 0.8f);
}

TEST_F(SliderTest, TrackArtFollowsTheStateWithNormalFallback) {
    Slider slider(QRectF(0, 0, 100, 23));
    QImage normal(10, 9, QImage::Format_ARGB32_Premultiplied);
    normal.fill(Qt::red);
    QImage pressed = normal;
    pressed.fill(Qt::green);
    slider.setMinimumTrackImageForState({normal, 4, 0}, ControlState::Normal);
    slider.setMinimumTrackImageForState({pressed, 4, 0}, ControlState::Highlighted);
    EXPECT_EQ(slider.currentMinimumTrackImage().image.pixelColor(0, 0), QColor(Qt::red));
    // No maximum-track image was set for any state, so the current one is null.
    EXPECT_TRUE(slider.currentMaximumTrackImage().isNull());
    slider.setHighlighted(true);
    EXPECT_EQ(slider.currentMinimumTrackImage().image.pixelColor(0, 0), QColor(Qt::green));
    // The cap width stored with the image is kept together with the highlighted image.
    EXPECT_EQ(slider.currentMinimumTrackImage().leftCapWidth, 4);
}
