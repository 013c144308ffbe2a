#include "factory/scene/FacFrameRenderer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

#include "support/QtPrinters.h"

namespace {

const QRgb kPhoto = qRgb(20, 40, 200);

QImage filled(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A piece `width` wide whose rows have the given colours, top to bottom.
QImage rows(int width, const QList<QRgb>& colours) {
    QImage image(width, int(colours.size()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < colours.size(); ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, colours[y]);
        }
    }
    return image;
}

// Colours of the album pieces, each told apart.
const QRgb kLt = qRgb(255, 0, 0), kRt = qRgb(0, 255, 0), kLb = qRgb(255, 255, 0),
           kRb = qRgb(0, 255, 255);
const QRgb kL0 = qRgb(10, 10, 10), kL1 = qRgb(60, 60, 60), kL2 = qRgb(110, 110, 110);
const QRgb kR0 = qRgb(150, 0, 150), kR1 = qRgb(200, 0, 100), kR2 = qRgb(250, 0, 50);
const QRgb kT0 = qRgb(0, 100, 0), kT1 = qRgb(0, 180, 0);
const QRgb kB0 = qRgb(100, 50, 0), kB1 = qRgb(200, 100, 0);

// Top-left corner 3 x 3 (the other corners larger: all drawn at 3 x 3); left tile 4 x 3, so the
// side bands are thicker than the corners; right piece 4 wide (the top and bottom tile width);
// top piece 2 high, so those bands are thinner than the corners.
FacAlbumFramePieces pieces() {
    FacAlbumFramePieces p;
    p.cornerLt = filled({3, 3}, kLt);
    p.cornerRt = filled({5, 5}, kRt);
    p.cornerLb = filled({4, 6}, kLb);
    p.cornerRb = filled({2, 2}, kRb);
    p.left = rows(4, {kL0, kL1, kL2});
    p.right = rows(4, {kR0, kR1, kR2});
    p.top = rows(1, {kT0, kT1});
    p.bottom = rows(1, {kB0, kB1});
    return p;
}

TEST(FacFrameRendererTest, WholeFrameIsStretchedOverThePhotoAtItsSize) {
    // A 2 x 2 frame whose left column is opaque and right column clear, over a 10 x 6 photo.
    QImage frame(2, 2, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    frame.setPixel(0, 0, qRgb(250, 0, 0));
    frame.setPixel(0, 1, qRgb(250, 0, 0));
    const QImage framed = FacFrameRenderer::drawWholeFrame(filled({10, 6}, kPhoto), frame);
    ASSERT_EQ(framed.size(), QSize(10, 6));
    EXPECT_EQ(framed.pixel(0, 0), qRgb(250, 0, 0));
    EXPECT_EQ(framed.pixel(2, 5), qRgb(250, 0, 0));
    EXPECT_EQ(framed.pixel(9, 0), kPhoto);
    EXPECT_EQ(framed.pixel(7, 5), kPhoto);

    // A frame that did not load leaves the bare photo.
    const QImage bare = FacFrameRenderer::drawWholeFrame(filled({10, 6}, kPhoto), QImage());
    ASSERT_EQ(bare.size(), QSize(10, 6));
    EXPECT_EQ(bare.pixel(5, 3), kPhoto);
}

struct Probe {
    const char* name;
    QPoint at;
    QRgb colour;  // 0: transparent
};

TEST(FacFrameRendererTest, AlbumFrameLaysMirroredTilesAndTheCornersOnTop) {
    // Photo 10 x 8; corners 3 x 3, so the canvas is 16 x 14 and the photo covers (3..12, 3..10).
    const QImage framed = FacFrameRenderer::drawAlbumFrame(filled({10, 8}, kPhoto), pieces(), 1.0);
    ASSERT_EQ(framed.size(), QSize(16, 14));
    const Probe probes[] = {
        {"photo middle", {8, 6}, kPhoto},
        // Corners drawn at the top-left corner's size.
        {"top-left corner", {1, 1}, kLt},
        {"top-right corner", {14, 1}, kRt},
        {"top-right corner's inner edge", {13, 2}, kRt},
        {"bottom-left corner", {1, 12}, kLb},
        {"bottom-right corner", {14, 12}, kRb},
        // The top band shows the bottom piece upside down, the bottom band the top piece.
        {"top band, outer row", {8, 0}, kB1},
        {"top band, inner row", {8, 1}, kB0},
        {"bottom band, inner row", {8, 12}, kT1},
        {"bottom band, outer row", {8, 13}, kT0},
        // Bands thinner than the corners leave a clear strip beside the photo.
        {"strip under the top band", {8, 2}, 0},
        {"strip over the bottom band", {8, 11}, 0},
        // Left band: tiles mirrored, pattern from the canvas top (y 3 is the tile's first row).
        {"left band at y 3", {0, 3}, kL2},
        {"left band at y 4", {0, 4}, kL1},
        {"left band at y 5", {0, 5}, kL0},
        {"left band at y 6", {0, 6}, kL2},
        // Thicker than the corner, it covers the photo's first column.
        {"left band over the photo", {3, 5}, kL0},
        // Right band: right piece at the left piece's size, pattern from the band top.
        {"right band at y 3", {15, 3}, kR2},
        {"right band at y 4", {15, 4}, kR1},
        {"right band at y 5", {15, 5}, kR0},
        {"right band over the photo", {12, 3}, kR2},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.name);
        const QRgb got = framed.pixel(probe.at);
        if (probe.colour == 0) {
            EXPECT_EQ(qAlpha(got), 0);
        } else {
            EXPECT_EQ(got, probe.colour);
        }
    }
}

struct ScaleCase {
    std::string name;
    QSize photo;
    double scale;
    QSize corner;
    QSize expected;
};

class FacFrameRendererScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(FacFrameRendererScaleTest, TheFrameGrowsByTwiceTheScaledCorner) {
    const ScaleCase& c = GetParam();
    FacAlbumFramePieces p = pieces();
    p.cornerLt = filled(c.corner, kLt);
    const QImage framed = FacFrameRenderer::drawAlbumFrame(filled(c.photo, kPhoto), p, c.scale);
    EXPECT_EQ(framed.size(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FacFrameRendererScaleTest,
    ::testing::Values(
        // The working rendition: the corner's own pixels.
        ScaleCase{"Working", {100, 80}, 1.0, {20, 10}, {140, 100}},
        // The preview at half the working width: the same thickness relative to the photo.
        ScaleCase{"HalfPreview", {50, 40}, 0.5, {20, 10}, {70, 50}},
        // Scaled corner sizes are truncated to whole pixels.
        ScaleCase{"Truncated", {50, 40}, 0.5, {7, 5}, {56, 44}},
        // A corner that scales to nothing leaves the photo's size, bands and all.
        ScaleCase{"VanishingCorner", {30, 20}, 0.1, {5, 5}, {30, 20}}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST(FacFrameRendererTest, AlbumFrameWithAPieceMissingDrawsNothing) {
    const QImage photo = filled({10, 8}, kPhoto);
    for (QImage FacAlbumFramePieces::*piece :
         {&FacAlbumFramePieces::cornerLt, &FacAlbumFramePieces::cornerRb,
          &FacAlbumFramePieces::left, &FacAlbumFramePieces::bottom}) {
        FacAlbumFramePieces p = pieces();
        p.*piece = QImage();
        EXPECT_TRUE(FacFrameRenderer::drawAlbumFrame(photo, p, 1.0).isNull());
    }
    EXPECT_TRUE(FacFrameRenderer::drawAlbumFrame(photo, pieces(), 0.0).isNull());
    EXPECT_TRUE(FacFrameRenderer::drawAlbumFrame(QImage(), pieces(), 1.0).isNull());
}

}  // namespace
