/*
 * Exercises the wrapper that puts a band of handles around an overlay element on a photo view. The
 * tests cover its layout, which handle a point hits, how one-finger drags move, stretch and rotate
 * the element about the wrapper's centre, zoom scaling, and font fitting for label elements. The
 * Overlay fixture builds a 320 x 480 photo view holding one wrapper around a 100 x 80 element. Its
 * drag helper feeds touchBegan, touchMoved and touchEnded in that order, as one touch sequence.
 * Every expected position below is worked from that fixture's geometry.
 */
#include "factory/overlay/ZoomRotateEditView.h"

#include <gtest/gtest.h>

#include "support/FontFit.h"

#include <QtMath>
#include <memory>

#include "factory/overlay/OverlayFontList.h"
#include "platform/ui/Label.h"

namespace {

using Frame = ZoomRotateEditFrameView;

// A 100 x 80 element at (100, 100) on a 320 x 480 photo view: the wrapper is (46, 46, 208, 188)
// and its centre (150, 140).
struct Overlay {
    // The wrapper is built around the element and the photo first and only then added under the
    // photo; the tests later compare wrapper->superview() with photo to tell whether a delete
    // removed it.
    Overlay() {
        photo = std::make_unique<platform::View>(QRectF(0, 0, 320, 480));
        element = new platform::View(QRectF(100, 100, 100, 80));
        wrapper = new ZoomRotateEditView(element, photo.get());
        photo->addSubview(wrapper);
    }
    // A wrapper point (its own, unrotated coordinates) in the photo view, before any rotation.
    static QPointF at(qreal x, qreal y) { return {46 + x, 46 + y}; }
    // The first point begins the touch, each later point is a move, and the last point also ends
    // it. A one-point list is therefore a tap that begins and ends at the same place.
    void drag(const QList<QPointF>& points) {
        wrapper->touchBegan(points.first());
        for (qsizetype i = 1; i < points.size(); ++i) {
            wrapper->touchMoved(points[i]);
        }
        wrapper->touchEnded(points.last());
    }
    std::unique_ptr<platform::View> photo;
    platform::View* element;
    ZoomRotateEditView* wrapper;
};

// With a 54-point band on every side the wrapper starts at 100 - 54 = 46 and is 100 + 2 * 54 = 208
// by 80 + 108 = 188. Inside it the element sits at (54, 54). The frame view is the last subview
// and is clipped to exactly the element's rectangle.
TEST(ZoomRotateEditViewTest, WrapsTheElementWithAFiftyFourPointBand) {
    Overlay overlay;
    EXPECT_EQ(overlay.wrapper->frame(), QRectF(46, 46, 208, 188));
    EXPECT_EQ(overlay.element->frame(), QRectF(54, 54, 100, 80));
    EXPECT_EQ(overlay.wrapper->subviews().last(), overlay.wrapper->frameView());
    EXPECT_EQ(overlay.wrapper->frameView()->getClipBounds(), QRectF(54, 54, 100, 80));
    EXPECT_FALSE(overlay.wrapper->isUserInteractionEnabled());
}

// One hit-test case: a wrapper-local point and the edit type expected there.
struct HitCase {
    const char* name;
    QPointF point;  // in the wrapper, 208 x 188
    int code;
};

class ZoomRotateEditHitTest : public testing::TestWithParam<HitCase> {};

TEST_P(ZoomRotateEditHitTest, NamesTheHandleUnderThePoint) {
    Overlay overlay;
    EXPECT_EQ(overlay.wrapper->frameView()->getZoomRotateEditTypeWithCurPoint(GetParam().point),
              GetParam().code);
}

// The element covers x 54..154 and y 54..134 in the wrapper: its left edge counts as a move but
// its right edge hits nothing, so the move area is half-open. The rotate knobs sit on the centre
// lines (x 104 = 208 / 2, y 94 = 188 / 2), the delete knob near the top-left corner, and the gap
// between the element's top and the top knob is dead.
INSTANTIATE_TEST_SUITE_P(
    Handles, ZoomRotateEditHitTest,
    testing::Values(HitCase{"Centre", {104, 94}, Frame::kEditMove},
                    HitCase{"CentreLeftEdge", {54, 120}, Frame::kEditMove},
                    HitCase{"CentreRightEdgeIsOutside", {154, 120}, Frame::kEditNone},
                    HitCase{"TopRightCorner", {160, 30}, Frame::kEditStretchTopRight},
                    HitCase{"BottomRightCorner", {160, 150}, Frame::kEditStretchBottomRight},
                    HitCase{"BottomLeftCorner", {30, 150}, Frame::kEditStretchBottomLeft},
                    HitCase{"TopRotate", {104, 18}, Frame::kEditRotate},
                    HitCase{"RightRotate", {190, 94}, Frame::kEditRotate},
                    HitCase{"Delete", {36, 36}, Frame::kEditDelete},
                    HitCase{"TopMidpointIsDead", {104, 40}, Frame::kEditNone},
                    HitCase{"Outside", {2, 2}, Frame::kEditNone}),
    [](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

// One drag case: the finger's path in photo coordinates, and the wrapper centre, element size and
// angle in radians expected once the touch ends.
struct DragCase {
    const char* name;
    QList<QPointF> points;  // in the photo view
    QPointF centre;
    QSizeF elementSize;
    float angle;
};

class ZoomRotateEditDragTest : public testing::TestWithParam<DragCase> {};

// After any drag the wrapper must still be under the photo and its edit type back to 0, since the
// touch has ended.
TEST_P(ZoomRotateEditDragTest, MovesStretchesAndRotatesAboutTheCentre) {
    Overlay overlay;
    overlay.drag(GetParam().points);
    ASSERT_EQ(overlay.wrapper->superview(), overlay.photo.get());
    EXPECT_NEAR(overlay.wrapper->center().x(), GetParam().centre.x(), 1e-3);
    EXPECT_NEAR(overlay.wrapper->center().y(), GetParam().centre.y(), 1e-3);
    EXPECT_NEAR(overlay.element->frame().width(), GetParam().elementSize.width(), 1e-3);
    EXPECT_NEAR(overlay.element->frame().height(), GetParam().elementSize.height(), 1e-3);
    EXPECT_NEAR(overlay.wrapper->zoomFrameAngle(), GetParam().angle, 1e-4);
    EXPECT_EQ(overlay.wrapper->curEditType(), 0);
}

// Worked numbers. Move starts (10, 5) off the centre (150, 140) and ends at (200, 245), so the
// centre lands at (190, 240). StretchBottomRight starts on the knob at photo (218, 198); moving to
// (228, 208) is +10 on both axes, giving 120 x 100 with the centre kept. Rotate starts on the top
// knob at (150, 64), straight above the centre, and ends at (226, 140), level with it on the
// right. That is a quarter turn.
INSTANTIATE_TEST_SUITE_P(
    Drags, ZoomRotateEditDragTest,
    testing::Values(
        // The finger keeps its offset from the centre.
        DragCase{"Move", {{160, 145}, {180, 195}, {200, 245}}, {190, 240}, {100, 80}, 0},
        // A corner dragged 10 points outward on both axes: both sides grow by 20.
        DragCase{
            "StretchBottomRight", {Overlay::at(172, 152), {228, 208}}, {150, 140}, {120, 100}, 0},
        DragCase{"StretchTopRight", {Overlay::at(172, 36), {228, 72}}, {150, 140}, {120, 100}, 0},
        DragCase{"StretchBottomLeft", {Overlay::at(36, 152), {72, 208}}, {150, 140}, {120, 100}, 0},
        // Pushed far inward the element keeps the smallest side, never zero or less.
        DragCase{"StretchFloor",
                 {Overlay::at(172, 152), {100, 100}, {10, 10}},
                 {150, 140},
                 {ZoomRotateEditView::kMinElementSide, ZoomRotateEditView::kMinElementSide},
                 0},
        // One side pushed through the other keeps the smallest width; the height still follows.
        DragCase{"StretchFloorOneSide",
                 {Overlay::at(172, 152), {10, 208}},
                 {150, 140},
                 {ZoomRotateEditView::kMinElementSide, 100},
                 0},
        // From above the centre round to its right: a quarter turn clockwise.
        DragCase{"Rotate",
                 {Overlay::at(104, 18), {200, 90}, {226, 140}},
                 {150, 140},
                 {100, 80},
                 float(M_PI_2)}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// The top knob is 76 points above the centre, so the first drag leaves it at (226, 140). The
// second drag carries it to (150, 216), directly below the centre, which adds a second quarter
// turn for a total of pi.
TEST(ZoomRotateEditViewTest, TwoRotationsAddUp) {
    Overlay overlay;
    overlay.drag({Overlay::at(104, 18), {226, 140}});
    // The top knob now lies right of the centre.
    overlay.drag({{226, 140}, {150, 216}});
    EXPECT_NEAR(overlay.wrapper->zoomFrameAngle(), M_PI, 1e-4);
    EXPECT_NEAR(overlay.wrapper->center().x(), 150, 1e-3);
}

// On screen the second drag is (-10, +10). A quarter turn clockwise sends the element's x axis to
// screen down and its y axis to screen left. That screen move is therefore +10 along both element
// axes: width 100 to 120 and height 80 to 100, with centre and angle unchanged.
TEST(ZoomRotateEditViewTest, StretchAfterARotationGrowsAlongTheTurnedSides) {
    Overlay overlay;
    overlay.drag({Overlay::at(104, 18), {226, 140}});
    // The bottom-right knob, (68, 58) from the centre, turned a quarter clockwise lies near
    // (-62, 68) from it; dragged 10 points further out along both of the element's axes.
    overlay.drag({{88, 208}, {78, 218}});
    EXPECT_NEAR(overlay.element->frame().width(), 120, 1e-3);
    EXPECT_NEAR(overlay.element->frame().height(), 100, 1e-3);
    EXPECT_NEAR(overlay.wrapper->zoomFrameAngle(), M_PI_2, 1e-4);
    EXPECT_NEAR(overlay.wrapper->center().x(), 150, 1e-3);
    EXPECT_NEAR(overlay.wrapper->center().y(), 140, 1e-3);
}

// The delete knob at wrapper (36, 36) is photo (82, 82). Whether the wrapper is removed depends on
// where the touch ends: sliding onto the element keeps it, and a tap on the knob takes it out of
// the photo.
TEST(ZoomRotateEditViewTest, DeletesOnlyWhenLiftedOnTheDeleteKnob) {
    Overlay slidOff;
    slidOff.drag({Overlay::at(36, 36), Overlay::at(100, 100)});
    EXPECT_EQ(slidOff.wrapper->superview(), slidOff.photo.get());

    Overlay tapped;
    tapped.drag({Overlay::at(36, 36)});
    EXPECT_EQ(tapped.wrapper->superview(), nullptr);
}

// Setting 1.0 leaves the frame alone. A factor of 2 then scales about the photo's origin, not the
// wrapper's centre: the centre (150, 140) goes to (300, 280) and the element 100 x 80 to 200 x
// 160.
TEST(ZoomRotateEditViewTest, ZoomTimesScaleAboutThePhotoOrigin) {
    Overlay overlay;
    overlay.wrapper->setZoomTimes(1.0F);
    overlay.wrapper->setZoomTimes(1.0F);
    EXPECT_EQ(overlay.wrapper->frame(), QRectF(46, 46, 208, 188));
    overlay.wrapper->setZoomTimes(2.0F);
    EXPECT_EQ(overlay.wrapper->center(), QPointF(300, 280));
    EXPECT_EQ(overlay.element->frame().size(), QSizeF(200, 160));
}

// The element here is a plain view, not a label, so setting a font has no effect and the font name
// stays the list's first family.
TEST(ZoomRotateEditViewTest, LabelOperationsLeaveAnImageAlone) {
    Overlay overlay;
    overlay.wrapper->setLableTextFont(QStringLiteral("Liberation Serif"));
    EXPECT_EQ(overlay.wrapper->curFontName(), OverlayFontList::firstFamily());
}

// curate drops the family that is not known and does not keep the input order: DejaVu Sans, the
// first family, comes ahead of Liberation Sans.
TEST(ZoomRotateEditViewTest, NewElementsStartWithDejaVuSans) {
    EXPECT_EQ(OverlayFontList::firstFamily(), QStringLiteral("DejaVu Sans"));
    const QStringList curated =
        OverlayFontList::curate({QStringLiteral("Liberation Sans"),
                                 QStringLiteral("No Such Family"), QStringLiteral("DejaVu Sans")});
    EXPECT_EQ(curated,
              QStringList({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}));
}

struct FitCase {
    const char* name;
    const char* text;
    QSizeF box;
};

class ZoomRotateEditFontFitTest : public testing::TestWithParam<FitCase> {};

// The largest whole size below 200 whose wrapped text is no taller than the box and breaks no
// word ("Hello" never "Hell" over "o"), by trying all.
TEST_P(ZoomRotateEditFontFitTest, EqualsTheLargestSizeThatFits) {
    // The expected size comes from trying every size with the helper. The fitted size is compared
    // with max(expected, 1), so a box where nothing fits, such as Tiny at 8 x 4, must still give
    // size 1.
    const QString text = QString::fromUtf8(GetParam().text);
    const QSizeF box = GetParam().box;
    const int expected =
        testsupport::largestFittingFontSize(text, QStringLiteral("DejaVu Sans"), box);
    const QFont fitted =
        ZoomRotateEditView::findFitFontToSize(text, QStringLiteral("DejaVu Sans"), box);
    EXPECT_EQ(platform::Font::pointSize(fitted), std::max(expected, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ZoomRotateEditFontFitTest,
    testing::Values(FitCase{"OneWordSquare", "Hello", {150, 150}},
                    FitCase{"Sentence", "double-tap to edit this line", {150, 150}},
                    FitCase{"WideShort", "A wide line of words", {300, 40}},
                    FitCase{"Large", "Hi", {600, 600}}, FitCase{"Tiny", "Words here", {8, 4}}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// A 100 x 100 label gives a 208 x 208 wrapper at (46, 46). Its bottom-right knob is at photo 46 +
// 208 - 36 = 218 on both axes.
TEST(ZoomRotateEditViewTest, StretchRefitsALabel) {
    platform::View photo(QRectF(0, 0, 320, 480));
    auto* label = new platform::Label(QRectF(100, 100, 100, 100));
    label->setNumberOfLines(0);
    label->setText(QStringLiteral("Some words"));
    auto* wrapper = new ZoomRotateEditView(label, &photo);
    photo.addSubview(wrapper);
    // The label is fitted once before the font size is read, so the baseline is a fitted size
    // rather than the label's initial font.
    wrapper->resizeLable();
    const qreal before = platform::Font::pointSize(label->font());
    wrapper->touchBegan({46 + 208 - 36, 46 + 208 - 36});
    // Moving the knob 50 points outward on both axes adds 100 to each side of the label, which
    // must then take a larger font in the default family.
    wrapper->touchMoved({46 + 208 - 36 + 50, 46 + 208 - 36 + 50});
    wrapper->touchEnded({46 + 208 - 36 + 50, 46 + 208 - 36 + 50});
    EXPECT_GT(platform::Font::pointSize(label->font()), before);
    EXPECT_EQ(label->font().family(), QStringLiteral("DejaVu Sans"));
}

}  // namespace
