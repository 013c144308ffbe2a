/*
 * Tests the shared brush canvas on a 90 x 60 photo of one colour, driven by a fixed brush source.
 * Each test builds a canvas with makeCanvas, switches the operation type and drags with the
 * fixture's stroke helper. It then reads the composite from makeCurrentImage at known distances
 * from the stroke, which shows whether the fill, the layer or the photo ends up on top. Tests that
 * attach the counter also check how many edits the canvas reported.
 */
#include "factory/tools/FacDrawBaseView.h"

#include <gtest/gtest.h>

#include "factory/tools/BrushCanvasFixture.h"
#include "support/PlatformTest.h"

namespace {

using brushtest::makeCanvas;
using brushtest::photoOf;
using brushtest::stroke;

constexpr QRgb kPhoto = qRgb(20, 60, 220);
constexpr QRgb kPaint = qRgb(255, 0, 0);

// Counts setHasEdited calls, so a test can tell a painting stroke (one call) from a zoom drag
// (none).
struct EditCounter : TapDetectingViewDelegate {
    int edits = 0;
    void setHasEdited() override { ++edits; }
};

class FacDrawBaseViewTest : public testsupport::PlatformTest {
protected:
    brushtest::FixedSource source;  // red fill, 10 points, destination over
    // Only counts for canvases whose delegate is set to it.
    EditCounter counter;
};

TEST_F(FacDrawBaseViewTest, PaintClearsABandThatShowsTheFillColour) {
    auto canvas = makeCanvas<FacDrawBaseView>(photoOf(kPhoto), source);
    canvas->setDelegate(&counter);
    canvas->switchOperationType(FacDrawBaseView::kPaint);
    stroke(*canvas, QPointF(10, 30), QPointF(80, 30));

    // The layer itself is cleared along the stroke ...
    EXPECT_EQ(qAlpha(canvas->shownImage().pixel(45, 30)), 0);
    // ... and the composite shows the fill there, the photo beyond the band's 5-point half width.
    const QImage result = canvas->makeCurrentImage();
    ASSERT_EQ(result.size(), QSize(90, 60));
    EXPECT_EQ(result.pixel(45, 30), kPaint);
    // Row 33 is 3 pixels from the stroke at row 30, inside the 5-pixel half width; row 37 is 7
    // away, so the photo shows.
    EXPECT_EQ(result.pixel(45, 33), kPaint);
    EXPECT_EQ(result.pixel(45, 37), kPhoto);
    EXPECT_EQ(result.pixel(45, 20), kPhoto);
    EXPECT_EQ(counter.edits, 1);
}

TEST_F(FacDrawBaseViewTest, EraserBringsBackThePhotoOverEarlierPaint) {
    auto canvas = makeCanvas<FacDrawBaseView>(photoOf(kPhoto), source);
    canvas->switchOperationType(FacDrawBaseView::kPaint);
    stroke(*canvas, QPointF(10, 30), QPointF(80, 30));
    // The eraser's 4-point band reaches 2 pixels either side of row 30, so row 34 stays inside the
    // paint's 5-pixel half width but outside the erased band.
    source.width = 4;
    canvas->switchOperationType(FacDrawBaseView::kErase);
    stroke(*canvas, QPointF(10, 30), QPointF(80, 30));

    const QImage result = canvas->makeCurrentImage();
    EXPECT_EQ(result.pixel(45, 30), kPhoto);
    EXPECT_EQ(result.pixel(45, 34), kPaint);  // outside the eraser's band, the paint stays
}

TEST_F(FacDrawBaseViewTest, ZoomedInTheBandIsNarrowerInPixels) {
    // Two points per pixel: 10 points clear 5 pixels.
    auto canvas = makeCanvas<FacDrawBaseView>(photoOf(kPhoto), source, 2);
    canvas->switchOperationType(FacDrawBaseView::kPaint);
    // At 2 points per pixel, y 60 is pixel row 30, and the band's half width is 2.5 pixels: row 31
    // is painted, row 34 is not.
    stroke(*canvas, QPointF(20, 60), QPointF(160, 60));
    const QImage result = canvas->makeCurrentImage();
    EXPECT_EQ(result.pixel(45, 30), kPaint);
    EXPECT_EQ(result.pixel(45, 31), kPaint);
    EXPECT_EQ(result.pixel(45, 34), kPhoto);
    // The composite stays at the photo's pixel size whatever the display scale.
    EXPECT_EQ(result.size(), QSize(90, 60));
}

TEST_F(FacDrawBaseViewTest, WhileMovingTheSmallLayerShowsThenTheFullOne) {
    auto canvas = makeCanvas<FacDrawBaseView>(photoOf(kPhoto), source);
    canvas->switchOperationType(FacDrawBaseView::kPaint);
    const auto touch = [](const QPointF& p) { return TapTouchList{TapTouch{1, p, p, 1}}; };
    canvas->oneFingerTouchBeganWithEvent(touch({10, 30}), {});
    canvas->oneFingerMoveWithEvent(touch({40, 30}), {});
    // While a move is under way the layer shown is 60 x 40, two thirds of the photo each way.
    EXPECT_EQ(canvas->shownImage().size(), QSize(60, 40));
    canvas->oneFingerTouchEndedWithEvent(touch({40, 30}), {});
    EXPECT_EQ(canvas->shownImage().size(), QSize(90, 60));
}

TEST_F(FacDrawBaseViewTest, ZoomModePansThePhotoAndPaintsNothing) {
    // Shown larger than 100 points, so the touch base lets it move.
    auto canvas = makeCanvas<FacDrawBaseView>(photoOf(kPhoto), source, 2);
    canvas->setDelegate(&counter);
    canvas->switchOperationType(FacDrawBaseView::kZoom);
    const QRectF before = canvas->tapSubview()->frame();
    stroke(*canvas, QPointF(10, 30), QPointF(50, 30));
    // The first move only records the finger: three of the four moves of 10 points pan.
    EXPECT_EQ(canvas->tapSubview()->frame(), before.translated(30, 0));
    // The back view's frame tracks the layer's, so the photo under the layer pans with it.
    EXPECT_EQ(canvas->backView()->frame(), canvas->tapSubview()->frame());
    EXPECT_EQ(canvas->makeCurrentImage().pixel(45, 30), kPhoto);
    EXPECT_EQ(counter.edits, 0);
}

TEST_F(FacDrawBaseViewTest, ReloadingRefillsTheLayerFromThePhoto) {
    auto canvas = makeCanvas<FacDrawBaseView>(photoOf(kPhoto), source);
    canvas->switchOperationType(FacDrawBaseView::kPaint);
    stroke(*canvas, QPointF(10, 30), QPointF(80, 30));
    // After reload the painted band is gone but the canvas stays in paint mode.
    canvas->reloadData();
    EXPECT_EQ(canvas->makeCurrentImage().pixel(45, 30), kPhoto);
    EXPECT_EQ(canvas->operationType(), FacDrawBaseView::kPaint);
}

}  // namespace
