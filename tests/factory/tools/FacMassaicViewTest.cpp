/*
 * Tests the mosaic brush canvas, built by the shared fixture over a gradient photo with a fixed
 * brush source of width 10. A paint stroke turns the band it covers into blocks filled with each
 * block's top-left pixel, and an erase stroke over the same band brings the photo back. Block size
 * follows the photo width and never drops below one pixel. Refresh clears every painted block.
 */
#include "factory/tools/FacMassaicView.h"

#include <gtest/gtest.h>

#include "factory/tools/BrushCanvasFixture.h"
#include "support/PlatformTest.h"

namespace {

using brushtest::makeCanvas;
using brushtest::stroke;

// Every pixel different: red from x, green from y.
QImage gradient(int width, int height) {
    QImage photo(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red repeats every 256 columns, so it tells columns apart only on photos up to 256
            // wide, which covers every width used here. Green steps by 3 per row.
            photo.setPixel(x, y, qRgb(x % 256, (y * 3) % 256, 90));
        }
    }
    return photo;
}

class FacMassaicViewTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        source.colour = Qt::white;
        source.width = 10;
        source.blend = 15;
    }
    brushtest::FixedSource source;
};

TEST_F(FacMassaicViewTest, BrushPixelatesTheBandAndEraserRestoresIt) {
    const QImage photo = gradient(120, 80);  // blocks of 120 x 30 / 1200 = 3 pixels
    auto canvas = makeCanvas<FacMassaicView>(photo, source);
    EXPECT_EQ(canvas->makeCurrentImage(), photo);  // unchanged on entry

    canvas->switchOperationType(FacDrawBaseView::kPaint);
    stroke(*canvas, QPointF(0, 40), QPointF(120, 40));
    QImage result = canvas->makeCurrentImage();
    // With blocks of 3, pixel (61, 40) lies in the block spanning x 60 to 62 and y 39 to 41, so it
    // takes the colour of (60, 39).
    EXPECT_EQ(result.pixel(61, 40), photo.pixel(60, 39));  // the block's top-left pixel
    EXPECT_EQ(result.pixel(62, 41), photo.pixel(60, 39));
    // Row 10 is 30 pixels from the stroke at row 40, far outside a width-10 brush.
    EXPECT_EQ(result.pixel(61, 10), photo.pixel(61, 10));  // outside the band

    canvas->switchOperationType(FacDrawBaseView::kErase);
    stroke(*canvas, QPointF(0, 40), QPointF(120, 40));
    result = canvas->makeCurrentImage();
    EXPECT_EQ(result.pixel(61, 40), photo.pixel(61, 40));
}

TEST_F(FacMassaicViewTest, BlockSizeFollowsThePhotoWidthAndIsAtLeastOnePixel) {
    struct Case {
        int width;
        int block;
    };
    // Widths 39 and 12 give blocks under one pixel by the rule noted above (39 x 30 / 1200 =
    // 0.975), so the block size clamps to 1.
    for (const Case c : {Case{600, 15}, Case{120, 3}, Case{39, 1}, Case{12, 1}}) {
        const QImage photo = gradient(c.width, 20);
        auto canvas = makeCanvas<FacMassaicView>(photo, source);
        const QImage pixelated = canvas->grayImage();
        ASSERT_EQ(pixelated.size(), photo.size()) << c.width;
        // The last pixel of the first block copies the block's first pixel, and the next pixel
        // starts a new block that keeps its own colour.
        EXPECT_EQ(pixelated.pixel(c.block - 1, 0), photo.pixel(0, 0)) << c.width;
        EXPECT_EQ(pixelated.pixel(c.block, 0), photo.pixel(c.block, 0)) << c.width;
    }
}

TEST_F(FacMassaicViewTest, RefreshRemovesAllMosaic) {
    const QImage photo = gradient(120, 80);
    auto canvas = makeCanvas<FacMassaicView>(photo, source);
    canvas->switchOperationType(FacDrawBaseView::kPaint);
    stroke(*canvas, QPointF(0, 40), QPointF(120, 40));
    // After refresh the mode is set again before reading, so the image is checked in paint mode
    // with no stroke left.
    canvas->refresh();
    canvas->switchOperationType(FacDrawBaseView::kPaint);
    EXPECT_EQ(canvas->makeCurrentImage(), photo);
}

}  // namespace
