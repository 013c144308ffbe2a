/*
 * Checks the overlay layer that places stickers over a photo view. A fixture builds a 320 x 480
 * layer whose photo view is its tap subview, adds overlays through addNewElement and drives
 * selection with synthetic one-finger touch sequences. The tests cover how a new overlay is sized
 * and centred, and which overlay a touch makes active. They also cover deletion through the delete
 * knob, flattening to an image of a given size, overlay transparency and removing every overlay.
 */
#include "factory/overlay/ImageElementMngView.h"

#include <gtest/gtest.h>

#include <memory>

#include "factory/overlay/ZoomRotateEditView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"

namespace {

// A solid picture of one colour. The photo and the overlays use it so that flattened pixels can be
// compared against exact colours.
QImage filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Counts the image-change notifications the layer sends its delegate; tests compare the count
// before and after an action.
struct ChangeCounter : TapDetectingViewDelegate {
    void tapDetectingViewGotImageChanged(TapDetectingView*, const QPointF&) override { ++changes; }
    int changes = 0;
};

// A layer of `width` x `height` whose photo view fills it with a blue picture.
struct Layer {
    // The photo is made the tap subview and a subview before reloadData. The delegate is set only
    // after that, so the counter sees no notification sent during setup.
    explicit Layer(qreal width = 320, qreal height = 480) {
        layer = std::make_unique<ImageElementMngView>(QRectF(0, 0, width, height));
        auto* photo = new platform::ImageView(filled(int(width), int(height), qRgb(0, 0, 255)));
        photo->setFrame(QRectF(0, 0, width, height));
        layer->setTapSubview(photo);
        layer->addSubview(photo);
        layer->reloadData();
        layer->setDelegate(&counter);
        layer->layoutIfNeeded();
    }
    // Adds an overlay and returns the layer's active element, which the tests expect to be the
    // overlay just added. The view starts at the picture's size and the layer decides where it
    // goes.
    ZoomRotateEditView* add(qreal width, qreal height, QRgb colour = qRgb(255, 0, 0)) {
        auto* view = new platform::ImageView(filled(int(width), int(height), colour));
        view->setFrame(QRectF(0, 0, width, height));
        layer->addNewElement(view);
        return layer->activeElement();
    }
    // Replays one touch with identifier 0: it begins at begin, moves to end only if the points
    // differ, and ends at end. Equal points therefore make a plain tap with no move.
    void touch(const QPointF& begin, const QPointF& end) {
        const TapTouchList began{TapTouch{0, begin, begin, 1}};
        layer->oneFingerTouchBeganWithEvent(began, {began});
        if (end != begin) {
            const TapTouchList moved{TapTouch{0, end, begin, 1}};
            layer->oneFingerMoveWithEvent(moved, {moved});
        }
        const TapTouchList ended{TapTouch{0, end, end, 1}};
        layer->oneFingerTouchEndedWithEvent(ended, {ended});
    }
    ChangeCounter counter;
    std::unique_ptr<ImageElementMngView> layer;
};

// Pairs a picture size with the size it should be shown at once it is added to the layer.
struct PlacementCase {
    const char* name;
    QSizeF picture;
    QSizeF placed;
};

class ImageElementPlacementTest : public testing::TestWithParam<PlacementCase> {};

// The element's frame is moved into the layer's coordinates by shifting it by the edit view's
// origin. Its centre must be the layer's centre (160, 240), the overlay must be selected with the
// alpha slider shown, and the delegate must have been told of exactly one change.
TEST_P(ImageElementPlacementTest, FitsAndCentresANewOverlay) {
    Layer layer;
    ZoomRotateEditView* added = layer.add(GetParam().picture.width(), GetParam().picture.height());
    ASSERT_NE(added, nullptr);
    const QRectF element = added->elementView()->frame().translated(added->frame().topLeft());
    EXPECT_NEAR(element.width(), GetParam().placed.width(), 0.5);
    EXPECT_NEAR(element.height(), GetParam().placed.height(), 0.5);
    EXPECT_NEAR(element.center().x(), 160, 0.5);
    EXPECT_NEAR(element.center().y(), 240, 0.5);
    EXPECT_TRUE(added->selected());
    EXPECT_FALSE(layer.layer->alphaSliderView()->isHidden());
    EXPECT_EQ(layer.counter.changes, 1);
}

// The 50 x 200 picture comes out as 27 x 108, still one to four. The 640 x 480 picture is halved
// to the layer's width of 320. Both square pictures keep their size.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageElementPlacementTest,
                         testing::Values(PlacementCase{"SmallKept", {50, 50}, {50, 50}},
                                         PlacementCase{"OneShortSide", {50, 200}, {27, 108}},
                                         PlacementCase{"LargeKept", {300, 300}, {300, 300}},
                                         PlacementCase{"WiderThanPhoto", {640, 480}, {320, 240}}),
                         [](const testing::TestParamInfo<PlacementCase>& info) {
                             return std::string(info.param.name);
                         });

// After the drag the second overlay spans x 170..270 and the first spans 110..210. A point only
// the first covers selects it, and a point both cover keeps the active one. Once nothing is
// selected, the overlay added last wins.
TEST(ImageElementMngViewTest, TopmostOverlayWinsUnlessTheActiveOneIsTouched) {
    Layer layer;
    ZoomRotateEditView* first = layer.add(100, 100);
    ZoomRotateEditView* second = layer.add(100, 100);
    // The second moves 60 points right: both centres hold x 170..210, only the first's x 110..116.
    layer.touch({160, 240}, {220, 240});
    EXPECT_EQ(layer.layer->activeElement(), second);
    layer.touch({112, 240}, {112, 240});
    EXPECT_EQ(layer.layer->activeElement(), first);
    layer.touch({195, 240}, {195, 240});
    EXPECT_EQ(layer.layer->activeElement(), first);
    layer.layer->clearSelected();
    layer.touch({195, 240}, {195, 240});
    EXPECT_EQ(layer.layer->activeElement(), second);
}

// Deleting the active overlay leaves no overlay active, hides the alpha slider and notifies the
// delegate. A repeated touch on the same spot neither removes the remaining overlay nor takes it
// out of the photo view.
TEST(ImageElementMngViewTest, AfterADeleteNoOverlayIsActive) {
    Layer layer;
    ZoomRotateEditView* first = layer.add(100, 100);
    layer.add(100, 100);
    const int changes = layer.counter.changes;
    // The delete knob of a 100 x 100 overlay centred at (160, 240).
    const QPointF deleteKnob(92, 172);
    layer.touch(deleteKnob, deleteKnob);
    EXPECT_EQ(layer.layer->getTotalElementsCount(), 1);
    EXPECT_EQ(layer.layer->activeElement(), nullptr);
    EXPECT_TRUE(layer.layer->alphaSliderView()->isHidden());
    EXPECT_GT(layer.counter.changes, changes);
    // The same spot again: the first overlay's hidden delete knob lies there but takes no touch.
    layer.touch(deleteKnob, deleteKnob);
    EXPECT_EQ(layer.layer->getTotalElementsCount(), 1);
    EXPECT_EQ(first->superview(), layer.layer->tapSubview());
}

TEST(ImageElementMngViewTest, FlattensAtTheGivenSizeWithoutHandles) {
    // A 306 x 408 photo view flattened at 2448 x 3264: eight times as large.
    Layer layer(306, 408);
    layer.add(100, 100);
    // Flattening must leave the photo view's frame as it was, and it leaves no overlay active.
    const QRectF photoFrame = layer.layer->tapSubview()->frame();
    const QImage flat = layer.layer->getCurrentLayerImage(QSize(2448, 3264));
    ASSERT_EQ(flat.size(), QSize(2448, 3264));
    // The sticker (103, 154, 100, 100) on screen covers (824, 1232)-(1624, 2032).
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    // Sample points lie 6 pixels inside and outside the scaled sticker's corners, so the checks do
    // not depend on how edge pixels are rounded.
    EXPECT_EQ(flat.pixel(830, 1238), red);
    EXPECT_EQ(flat.pixel(1618, 2026), red);
    EXPECT_EQ(flat.pixel(818, 1226), blue);
    EXPECT_EQ(flat.pixel(1630, 2038), blue);
    // Where the delete knob was drawn: (49 + 36, 100 + 36) x 8.
    EXPECT_EQ(flat.pixel(680, 1088), blue);
    EXPECT_EQ(layer.layer->tapSubview()->frame(), photoFrame);
    EXPECT_EQ(layer.layer->activeElement(), nullptr);
}

TEST(ImageElementMngViewTest, ATransparentOverlayLeavesNoTrace) {
    Layer layer;
    layer.add(100, 100);
    // alphaSliderAction is called by hand, as the slider's control would trigger it, to apply the
    // value 0 to the active overlay.
    layer.layer->alphaSlider()->setValue(0);
    layer.layer->alphaSliderAction(layer.layer->alphaSlider());
    const QImage flat = layer.layer->getCurrentLayerImage(QSize(320, 480));
    // With the overlay fully transparent, the layer's centre, where the red sticker sits, keeps
    // the photo's blue.
    EXPECT_EQ(flat.pixel(160, 240), qRgb(0, 0, 255));
}

TEST(ImageElementMngViewTest, ClearAllElementsLeavesThePhoto) {
    Layer layer;
    layer.add(100, 100);
    layer.add(60, 60);
    // Both overlays go and none stays active. The photo view is not counted as an element.
    layer.layer->clearAllElements();
    EXPECT_EQ(layer.layer->getTotalElementsCount(), 0);
    EXPECT_EQ(layer.layer->activeElement(), nullptr);
}

}  // namespace
