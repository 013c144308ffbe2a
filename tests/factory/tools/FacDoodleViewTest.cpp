#include "factory/tools/FacDoodleView.h"

#include <gtest/gtest.h>

#include "factory/tools/BrushCanvasFixture.h"
#include "support/PlatformTest.h"

namespace {

using brushtest::makeCanvas;
using brushtest::photoOf;
using brushtest::stroke;

constexpr QRgb kPhoto = qRgb(20, 60, 220);

class FacDoodleViewTest : public testsupport::PlatformTest {
protected:
    brushtest::FixedSource source;
};

// The back image is the plain colour; choosing another colour (a switch to paint mode again)
// bakes the first strokes in their colour, and the eraser reveals the photo under both.
TEST_F(FacDoodleViewTest, EarlierStrokesKeepTheirColourAndTheEraserShowsThePhoto) {
    source.colour = Qt::white;
    source.blend = 0;  // the doodle's back ignores the blend: a photo drawn over would show
    auto canvas = makeCanvas<FacDoodleView>(photoOf(kPhoto), source);
    canvas->switchOperationType(FacDrawBaseView::kPaint);
    stroke(*canvas, QPointF(10, 15), QPointF(80, 15));
    source.colour = Qt::green;
    canvas->switchOperationType(FacDrawBaseView::kPaint);
    stroke(*canvas, QPointF(10, 45), QPointF(80, 45));

    QImage result = canvas->makeCurrentImage();
    EXPECT_EQ(result.pixel(45, 15), qRgb(255, 255, 255));
    EXPECT_EQ(result.pixel(45, 45), qRgb(0, 255, 0));
    EXPECT_EQ(result.pixel(45, 30), kPhoto);

    canvas->switchOperationType(FacDrawBaseView::kErase);
    stroke(*canvas, QPointF(45, 0), QPointF(45, 60));
    result = canvas->makeCurrentImage();
    EXPECT_EQ(result.pixel(45, 15), kPhoto);
    EXPECT_EQ(result.pixel(45, 45), kPhoto);
    EXPECT_EQ(result.pixel(20, 15), qRgb(255, 255, 255));
}

}  // namespace
