/*
 * Tests the splash canvas. It starts from a grey copy of the 90 x 60 photo; in erase mode strokes
 * bring the photo's colour back, and in paint mode strokes make it grey again. Brush width is read
 * from the fixed source at each stroke, so changing it between strokes narrows the band. Switching
 * modes leaves the image as it is, and refresh greys it all again.
 */
#include "factory/tools/FacSplashView.h"

#include <gtest/gtest.h>

#include "factory/tools/BrushCanvasFixture.h"
#include "support/PlatformTest.h"

namespace {

using brushtest::makeCanvas;
using brushtest::photoOf;
using brushtest::stroke;

constexpr QRgb kPhoto = qRgb(200, 40, 40);

bool isGrey(QRgb pixel) {
    // A tolerance of 1 allows for rounding between channels.
    return std::abs(qRed(pixel) - qGreen(pixel)) <= 1 &&
           std::abs(qGreen(pixel) - qBlue(pixel)) <= 1;
}

class FacSplashViewTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        source.colour = Qt::white;
        source.width = 30;
        source.blend = 15;
    }
    brushtest::FixedSource source;
};

TEST_F(FacSplashViewTest, StartsGreyAndPaintsColourBackThenGreyAgain) {
    auto canvas = makeCanvas<FacSplashView>(photoOf(kPhoto), source);
    const QImage grey = canvas->grayImage();
    ASSERT_EQ(grey.size(), QSize(90, 60));
    EXPECT_TRUE(isGrey(grey.pixel(10, 10)));
    // The photo's luminance: 0.3 R + 0.59 G + 0.11 B.
    EXPECT_NEAR(qRed(grey.pixel(10, 10)), 0.3 * 200 + 0.59 * 40 + 0.11 * 40, 2);

    canvas->switchOperationType(FacDrawBaseView::kErase);  // colour brush
    stroke(*canvas, QPointF(0, 30), QPointF(90, 30));
    QImage result = canvas->makeCurrentImage();
    EXPECT_EQ(result.pixel(45, 30), kPhoto);
    // A width-30 brush at row 30 covers row 20, 10 away, but not row 55, 25 away.
    EXPECT_EQ(result.pixel(45, 20), kPhoto);
    EXPECT_TRUE(isGrey(result.pixel(45, 55)));

    // Only 5 either side of row 30 turns grey now, so row 20 keeps the colour painted back before.
    source.width = 10;
    canvas->switchOperationType(FacDrawBaseView::kPaint);  // grey brush
    stroke(*canvas, QPointF(0, 30), QPointF(90, 30));
    result = canvas->makeCurrentImage();
    EXPECT_TRUE(isGrey(result.pixel(45, 30)));
    EXPECT_EQ(result.pixel(45, 20), kPhoto);
}

TEST_F(FacSplashViewTest, SwitchingModesKeepsWhatIsOnScreen) {
    auto canvas = makeCanvas<FacSplashView>(photoOf(kPhoto), source);
    canvas->switchOperationType(FacDrawBaseView::kErase);
    stroke(*canvas, QPointF(0, 30), QPointF(90, 30));
    const QImage before = canvas->makeCurrentImage();
    // Zoom, paint and erase are each entered in turn, and none may change what is shown.
    for (int mode : {FacDrawBaseView::kZoom, FacDrawBaseView::kPaint, FacDrawBaseView::kErase}) {
        canvas->switchOperationType(mode);
        EXPECT_EQ(canvas->makeCurrentImage(), before) << mode;
    }
}

TEST_F(FacSplashViewTest, RefreshGreysTheWholePhotoAgain) {
    auto canvas = makeCanvas<FacSplashView>(photoOf(kPhoto), source);
    canvas->switchOperationType(FacDrawBaseView::kErase);
    stroke(*canvas, QPointF(0, 30), QPointF(90, 30));
    canvas->refresh();
    canvas->switchOperationType(FacDrawBaseView::kErase);
    EXPECT_EQ(canvas->makeCurrentImage(), canvas->grayImage());
}

}  // namespace
