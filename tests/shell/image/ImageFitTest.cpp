/*
 * Checks the aspect-ratio sizing helpers and straightenAndScaleImageWithRect. That function draws
 * a picture stretched over a canvas the size of a rectangle, scaled about the canvas centre, on
 * black. It returns an opaque premultiplied image. Sizing runs through one table, including zero
 * sizes that must not produce NaN. Drawing is checked by sampling corner, edge and centre pixels.
 */
#include "shell/image/ImageFit.h"

#include <cmath>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

// A white premultiplied image; the sizing helpers only read its size.
QImage imageOfSize(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// FitSize scales by the lower of the two box ratios but never above 1: 400 x 100 into 200 x 200
// has ratios 0.5 and 2, so it becomes 200 x 50. FitImage may enlarge, so 50 x 50 becomes 108 x
// 108. FullImage scales by the higher ratio but keeps a picture already inside the box: 320 x 240
// into 100 x 100 takes 100/240, giving 133.3 x 100.
TEST(ImageFitTest, FitsAndFillsAsTheTableSays) {
    enum Kind { FitSize, FitImage, FullImage };
    const struct {
        const char* name;
        Kind kind;
        QSizeF size, box, expected;
    } cases[] = {
        {"size never enlarged", FitSize, {50, 50}, {108, 108}, {50, 50}},
        {"size shrunk by the lower ratio", FitSize, {400, 100}, {200, 200}, {200, 50}},
        {"size only lower box", FitSize, {100, 400}, {200, 200}, {50, 200}},
        {"zero size", FitSize, {0, 0}, {108, 108}, {0, 0}},
        {"zero size, zero box", FitSize, {0, 0}, {0, 0}, {0, 0}},
        {"image enlarged", FitImage, {50, 50}, {108, 108}, {108, 108}},
        {"image shrunk", FitImage, {4000, 3000}, {1200, 1200}, {1200, 900}},
        {"image zero", FitImage, {0, 0}, {108, 108}, {0, 0}},
        {"full wider side over the box", FullImage, {300, 50}, {100, 100}, {600, 100}},
        {"full smaller image kept", FullImage, {80, 60}, {100, 100}, {80, 60}},
        {"full preview to icon", FullImage, {320, 240}, {100, 100}, {400.0f / 3, 100}},
        {"full zero", FullImage, {0, 0}, {100, 100}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty size becomes a null QImage, so the image helpers see a zero dimension.
        const QImage image =
            c.size.isEmpty() ? QImage() : imageOfSize(int(c.size.width()), int(c.size.height()));
        const float bw = float(c.box.width());
        const float bh = float(c.box.height());
        const QSizeF result = c.kind == FitSize    ? AspectFitSizeToSize(c.size, c.box)
                              : c.kind == FitImage ? AspectFitImageToSize(image, bw, bh)
                                                   : AspectFullImageToSize(image, bw, bh);
        // The zero cases would divide by zero, and the result must still be a number.
        EXPECT_FALSE(std::isnan(result.width()) || std::isnan(result.height()));
        EXPECT_NEAR(result.width(), c.expected.width(), 1e-3);
        EXPECT_NEAR(result.height(), c.expected.height(), 1e-3);
    }
}

TEST(ImageFitTest, ImageSizeIsCountedInPoints) {
    QImage retina = imageOfSize(200, 100);
    // A device pixel ratio of 2 makes the 200 x 100 pixels count as 100 x 50 points, which fitting
    // into 200 x 200 enlarges to 200 x 100.
    retina.setDevicePixelRatio(2);
    EXPECT_EQ(AspectFitImageToSize(retina, 200, 200), QSizeF(200, 100));
}

QRgb pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y);
}

TEST(ImageFitTest, StraightenStretchesOverTheCanvasAtScaleOne) {
    // A transparent picture is drawn over black, so what shows is opaque.
    QImage picture = imageOfSize(40, 10);
    picture.fill(QColor(255, 0, 0, 255));
    // Only the rectangle's size sets the canvas; the offset (5, 7) does not shift the drawing,
    // since every sampled corner is red.
    const QImage out = straightenAndScaleImageWithRect(picture, QRectF(5, 7, 81, 61), 1.0f);
    ASSERT_EQ(out.size(), QSize(81, 61));
    EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
    for (const QPoint p : {QPoint(0, 0), QPoint(80, 60), QPoint(40, 30), QPoint(0, 60)}) {
        EXPECT_EQ(pixel(out, p.x(), p.y()), qRgb(255, 0, 0)) << p.x() << "," << p.y();
    }
}

TEST(ImageFitTest, StraightenOverTheWholeCanvasGivesAnOpaquePremultipliedPicture) {
    // Whatever the picture's format, the result is the documented opaque format, and what is
    // transparent in the picture shows the black beneath.
    const struct {
        const char* name;
        QImage::Format format;
        QColor fill;
        QRgb expected;
    } cases[] = {
        {"opaque without alpha", QImage::Format_RGB32, QColor(0, 0, 255), qRgb(0, 0, 255)},
        {"opaque 24-bit", QImage::Format_RGB888, QColor(0, 255, 0), qRgb(0, 255, 0)},
        {"transparent, straight alpha", QImage::Format_ARGB32, QColor(255, 255, 255, 0),
         qRgb(0, 0, 0)},
        {"premultiplied transparent", QImage::Format_ARGB32_Premultiplied, QColor(255, 0, 0, 0),
         qRgb(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture(64, 48, c.format);
        picture.fill(c.fill);
        // Shrunk, kept and enlarged, each over the whole canvas.
        for (const QSize size : {QSize(32, 24), QSize(64, 48), QSize(90, 70)}) {
            const QImage out =
                straightenAndScaleImageWithRect(picture, QRectF(QPointF(0, 0), QSizeF(size)), 1.0f);
            ASSERT_EQ(out.size(), size);
            EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
            // The result carries a device pixel ratio of 1 whatever the input.
            EXPECT_EQ(out.devicePixelRatio(), 1.0);
            for (const QPoint p : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1),
                                   QPoint(size.width() / 2, size.height() / 2)}) {
                EXPECT_EQ(pixel(out, p.x(), p.y()), c.expected) << p.x() << "," << p.y();
            }
        }
    }
}

TEST(ImageFitTest, StraightenAtHalfScaleLeavesABlackFrame) {
    QImage picture = imageOfSize(10, 10);
    picture.fill(Qt::white);
    // At scale 0.5 the picture covers half of each side, 50 x 30, centred: x starts at (100 - 50)
    // / 2 = 25 and y at (60 - 30) / 2 = 15.
    const QImage out = straightenAndScaleImageWithRect(picture, QRectF(0, 0, 100, 60), 0.5f);
    ASSERT_EQ(out.size(), QSize(100, 60));
    // The picture fills x 25..74, y 15..44.
    EXPECT_EQ(pixel(out, 24, 30), qRgb(0, 0, 0));
    EXPECT_EQ(pixel(out, 25, 30), qRgb(255, 255, 255));
    EXPECT_EQ(pixel(out, 74, 44), qRgb(255, 255, 255));
    EXPECT_EQ(pixel(out, 75, 30), qRgb(0, 0, 0));
    EXPECT_EQ(pixel(out, 50, 14), qRgb(0, 0, 0));
    EXPECT_EQ(pixel(out, 50, 45), qRgb(0, 0, 0));
    // The frame around the picture is opaque black, not transparent.
    EXPECT_EQ(qAlpha(pixel(out, 0, 0)), 255);
}

TEST(ImageFitTest, StraightenRoundsAFractionalCanvasUpAndRefusesAnEmptyOne) {
    const QImage picture = imageOfSize(20, 20);
    // A height of 897.3 rounds up to 898, while a zero width gives a null image.
    EXPECT_EQ(straightenAndScaleImageWithRect(picture, QRectF(0, 0, 1201, 897.3f), 1).size(),
              QSize(1201, 898));
    EXPECT_TRUE(straightenAndScaleImageWithRect(picture, QRectF(0, 0, 0, 10), 1).isNull());
    // No picture: a black canvas still comes back.
    const QImage black = straightenAndScaleImageWithRect(QImage(), QRectF(0, 0, 4, 4), 1);
    ASSERT_FALSE(black.isNull());
    EXPECT_EQ(pixel(black, 2, 2), qRgb(0, 0, 0));
}

}  // namespace
