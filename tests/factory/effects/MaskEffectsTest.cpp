/*
 * Tests the mask-based effects and the symmetry effect only through their public functions. It
 * covers mask names, output sizes, null results for bad input, grey output formats, the vintage
 * channel and burn arithmetic, clipping to a mask, turning the mask for portrait pictures, how far
 * the blur spreads, and all twelve symmetry modes. The helpers build premultiplied pictures:
 * uniform ones, ones with a centred white box, and ones where every pixel differs. `near` compares
 * the colour channels within a tolerance and ignores alpha. The symmetry test describes each mode
 * as (region, map) steps in a centred frame with y up, and checks every pixel against the source
 * pixel those steps predict.
 */
#include "factory/effects/MaskEffects.h"

#include <QColor>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace {

QImage uniform(int width, int height, QColor colour) {
    // The premultiplied format is the one the effects work in; for the opaque colours used here
    // premultiplied and plain values are equal.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A grey mask: white inside the centred box of half the picture's sides, black around it.
QImage boxMask(int width, int height) {
    QImage mask = uniform(width, height, Qt::black);
    // For 40 x 40 the white box covers columns and rows 10..29, so (20, 20) is inside and (2, 2)
    // is black.
    QPainter(&mask).fillRect(width / 4, height / 4, width / 2, height / 2, Qt::white);
    return mask;
}

// Every pixel a different colour, so any mirror or turn shows.
QImage asymmetric(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // qRgb keeps only the low byte of each channel; for side 8 the largest value is 7 x 30
            // = 210, so no channel wraps and every pixel is distinct.
            image.setPixel(x, y, qRgb(x * 30, y * 30, (x * 7 + y * 13) % 256));
        }
    }
    return image;
}

// Alpha is not compared, so pictures that differ only in transparency count as near.
bool near(QRgb a, QRgb b, int tolerance = 2) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

TEST(MaskEffectsTest, MaskNamesFollowTheSizeClass) {
    // These expectations pin the exact resource names, including when the "_s" variant is chosen
    // for a given size.
    EXPECT_EQ(vintageMaskName(1, {150, 150}), "effect_mask/Quivra_vintage_default_s.jpg");
    EXPECT_EQ(vintageMaskName(6, {150, 250}), "effect_mask/Quivra_vintage_ancient.jpg");
    EXPECT_EQ(vignetteMaskName(3, {201, 10}), "effect_mask/Quivra_vignette_black_small_circle.jpg");
    EXPECT_EQ(vignetteMaskName(10, {200, 200}),
              "effect_mask/Quivra_vignette_white_mid_square_s.jpg");
    EXPECT_EQ(colorsMaskName(4, {150, 150}), "effect_mask/Quivra_colors_sunlight_s.jpg");
    // Old TV looks at the width alone.
    EXPECT_EQ(oldTVMaskName({150, 250}), "effect_mask/Quivra_vintage_oldtv_s.jpg");
    EXPECT_EQ(oldTVMaskName({250, 150}), "effect_mask/Quivra_vintage_oldtv.jpg");
    // Numbers outside an effect's table give an empty name instead of a path.
    EXPECT_TRUE(vintageMaskName(7, {10, 10}).isEmpty());
    EXPECT_TRUE(vignetteMaskName(0, {10, 10}).isEmpty());
    EXPECT_TRUE(colorsMaskName(5, {10, 10}).isEmpty());
}

TEST(MaskEffectsTest, EveryEffectReturnsTheInputSize) {
    // The mask's size and aspect differ from every photo, so an output of the photo's size shows
    // the result follows the photo and not the mask.
    const QImage mask = uniform(64, 48, QColor(230, 200, 160));
    // Landscape, portrait and the degenerate one-pixel picture.
    for (const QSize size : {QSize(37, 23), QSize(23, 37), QSize(1, 1)}) {
        const QImage photo = uniform(size.width(), size.height(), QColor(90, 140, 200));
        // The lambdas capture photo and mask by reference; that is valid because each one runs
        // within the same loop iteration.
        const std::function<QImage()> effects[] = {
            [&] { return getVintage(photo, 1, mask); },
            [&] { return getVintage(photo, 3, mask); },
            [&] { return getVintage(photo, 5, mask); },
            [&] { return getVignette(photo, 2, mask); },
            [&] { return getVignette(photo, 7, mask); },
            [&] { return getColorsWithMask(photo, mask); },
            [&] { return getOldTVImage(photo, mask); },
            [&] { return getBlurImage(photo); },
            [&] { return blackAndWhiteImage(photo); },
            [&] { return getSymmetryImage(photo, 11); },
        };
        for (const auto& effect : effects) {
            EXPECT_EQ(effect().size(), size);
        }
    }
}

TEST(MaskEffectsTest, BadInputGivesNoImage) {
    const QImage photo = uniform(8, 8, Qt::red);
    const QImage mask = uniform(8, 8, Qt::white);
    // Vintage 7, vignette 11 and symmetry 12 lie outside their modes; a null mask or photo must
    // also give a null image rather than a crash.
    EXPECT_TRUE(getVintage(photo, 7, mask).isNull());
    EXPECT_TRUE(getVignette(photo, 11, mask).isNull());
    EXPECT_TRUE(getVintage(photo, 1, QImage()).isNull());
    EXPECT_TRUE(getOldTVImage(QImage(), mask).isNull());
    EXPECT_TRUE(getSymmetryImage(photo, 12).isNull());
    EXPECT_TRUE(getBlurImage(QImage()).isNull());
}

TEST(MaskEffectsTest, GreyCanvasesGiveOneChannel) {
    const QImage photo = uniform(10, 10, QColor(200, 40, 40));
    const QImage mask = uniform(10, 10, Qt::white);
    for (const QImage& grey :
         {getVintage(photo, 5, mask), getOldTVImage(photo, mask), blackAndWhiteImage(photo)}) {
        // The photo's grey is (11 x 200 + 16 x 40 + 5 x 40) / 32 = 95, so the bounds 40..200
        // reject a plain copy of either the red or the green channel.
        EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
        EXPECT_GT(qGray(grey.pixel(5, 5)), 40);
        EXPECT_LT(qGray(grey.pixel(5, 5)), 200);
    }
    // Only some vintage modes turn grey; mode 1 keeps the colour format.
    EXPECT_EQ(getVintage(photo, 1, mask).format(), QImage::Format_ARGB32_Premultiplied);
}

TEST(MaskEffectsTest, VintageChannelStepAndBurn) {
    const QImage photo = uniform(4, 4, QColor(100, 100, 100));
    // A white mask burns nothing, so the channel step shows on its own: red x 1.2, others x 0.9.
    const QImage red = getVintage(photo, 2, uniform(4, 4, Qt::white));
    // 100 x 1.2 = 120 and 100 x 0.9 = 90, allowing 1 for rounding.
    EXPECT_TRUE(near(red.pixel(1, 1), qRgb(120, 90, 90), 1));
    // A mid-grey mask burns 200 down to 255 (200 + 128 - 255) / 128.
    const QImage burnt =
        getVintage(uniform(4, 4, QColor(200, 200, 200)), 1, uniform(4, 4, QColor(128, 128, 128)));
    // 255 x 73 / 128 is about 145.4.
    EXPECT_TRUE(near(burnt.pixel(1, 1), qRgb(145, 145, 145)));
}

TEST(MaskEffectsTest, ClipsToTheMask) {
    const QImage photo = uniform(40, 40, QColor(0, 200, 0));
    const QImage mask = boxMask(40, 40);
    // Black vignettes: the photo in the light box, black outside it; white: the other way round.
    const QImage black = getVignette(photo, 1, mask);
    // (20, 20) lies inside the box and (2, 2) outside it.
    EXPECT_TRUE(near(black.pixel(20, 20), qRgb(0, 200, 0)));
    EXPECT_TRUE(near(black.pixel(2, 2), qRgb(0, 0, 0)));
    const QImage white = getVignette(photo, 6, mask);
    EXPECT_TRUE(near(white.pixel(20, 20), qRgb(255, 255, 255)));
    EXPECT_TRUE(near(white.pixel(2, 2), qRgb(0, 200, 0)));
    // Old TV: grey photo through the mask, black elsewhere; a mid-grey mask lets half through.
    const QImage tv = getOldTVImage(photo, mask);
    EXPECT_EQ(qGray(tv.pixel(2, 2)), 0);
    // The grey of pure green 200 is 16 x 200 / 32 = 100, so anything above 80 shows the photo came
    // through.
    EXPECT_GT(qGray(tv.pixel(20, 20)), 80);
    const QImage half =
        getVignette(uniform(8, 8, Qt::white), 1, uniform(8, 8, QColor(128, 128, 128)));
    // White through a 128 mask gives about 255 x 128 / 255 = 128.
    EXPECT_NEAR(qRed(half.pixel(4, 4)), 128, 2);
}

TEST(MaskEffectsTest, ColoursTurnTheMaskOnPortraitPictures) {
    // Mask: white left half, mid grey right half (landscape). Turned a quarter counter-clockwise on
    // a portrait picture, its left half lands at the bottom.
    QImage mask = uniform(40, 20, QColor(128, 128, 128));
    QPainter(&mask).fillRect(0, 0, 20, 20, Qt::white);
    // Row 35 is in the lower half, where the white part lands, so the colour is kept; row 5 gets
    // the same 200-by-128 burn to 145 as in the vintage test.
    const QImage result = getColorsWithMask(uniform(20, 40, QColor(200, 200, 200)), mask);
    EXPECT_TRUE(near(result.pixel(10, 35), qRgb(200, 200, 200)));
    EXPECT_TRUE(near(result.pixel(10, 5), qRgb(145, 145, 145)));
}

TEST(MaskEffectsTest, BlurSpreadsOnlyOverThePicture) {
    // Source-atop never paints outside what the first draw covered, and a uniform picture stays
    // uniform inside.
    QImage photo = uniform(64, 64, QColor(10, 10, 10));
    // The right half is bright, so column 31 is the dark pixel next to the edge.
    QPainter(&photo).fillRect(32, 0, 32, 64, QColor(250, 250, 250));
    const QImage blurred = getBlurImage(photo);
    EXPECT_TRUE(near(blurred.pixel(5, 30), qRgb(10, 10, 10)));
    EXPECT_TRUE(near(blurred.pixel(60, 30), qRgb(250, 250, 250)));
    // Here 64 / 80 is 0.8 of a pixel, so column 31 picks up part of the bright column and must
    // land strictly between the two values.
    const int edge = qRed(blurred.pixel(31, 30));  // copies reach up to W / 80 to the left
    EXPECT_GT(edge, 10);
    EXPECT_LT(edge, 250);
    // A fully transparent picture gives the blur nothing to draw onto, so it stays transparent.
    EXPECT_EQ(qAlpha(getBlurImage(uniform(20, 20, Qt::transparent)).pixel(10, 10)), 0);
}

namespace {

// The symmetry modes described independently of the painter: in a frame centred on the picture
// with y pointing up, each step names a region and where its pixels are read from.
enum class Area { Left, Right, Top, Bottom, TL, TR, BL, BR, LeftTri, RightTri, TopTri, BottomTri };
// Each map gives where a copy reads from, relative to the centre: MirrorX negates x, MirrorY
// negates y, Half does both, and the two turns are quarter turns.
enum class Map { MirrorX, MirrorY, Half, Clockwise, Anticlockwise };

// The comparisons are strict, so points on an axis or a diagonal belong to no area; with an even
// side no pixel centre lies on an axis, and the test skips the diagonals.
bool inside(Area a, double x, double y) {
    switch (a) {
        case Area::Left:
            return x < 0;
        case Area::Right:
            return x > 0;
        case Area::Top:
            return y > 0;
        case Area::Bottom:
            return y < 0;
        case Area::TL:
            return x < 0 && y > 0;
        case Area::TR:
            return x > 0 && y > 0;
        case Area::BL:
            return x < 0 && y < 0;
        case Area::BR:
            return x > 0 && y < 0;
        case Area::LeftTri:
            // The left triangle runs from the centre to the left edge between the two diagonals,
            // for example (-3, 1) but not (-1, 3).
            return x < -std::abs(y);
        case Area::RightTri:
            return x > std::abs(y);
        case Area::TopTri:
            return y > std::abs(x);
        case Area::BottomTri:
            return y < -std::abs(x);
    }
    return false;
}

// The source point shown at (x, y) by a copy drawn with the map.
QPointF sourceOf(Map m, double x, double y) {
    switch (m) {
        case Map::MirrorX:
            return {-x, y};
        case Map::MirrorY:
            return {x, -y};
        case Map::Half:
            return {-x, -y};
        case Map::Clockwise:
            // At (1, 0) this reads (0, 1): the content above the centre shows on its right, which
            // is a clockwise quarter turn.
            return {-y, x};
        case Map::Anticlockwise:
            return {y, -x};
    }
    return {x, y};
}

// In every mode listed the areas of its steps do not overlap, so at most one step matches a pixel;
// pixels outside every area keep their own value.
struct SymmetryCase {
    int mode;
    std::vector<std::pair<Area, Map>> steps;
};

}  // namespace

TEST(MaskEffectsTest, TwelveSymmetryModes) {
    using A = Area;
    using M = Map;
    const SymmetryCase cases[] = {
        {0, {{A::Right, M::MirrorX}}},
        {1, {{A::Left, M::MirrorX}}},
        {2, {{A::Bottom, M::MirrorY}}},
        {3, {{A::Top, M::MirrorY}}},
        {4, {{A::TR, M::MirrorX}, {A::BL, M::MirrorY}, {A::BR, M::Half}}},
        {5, {{A::BR, M::MirrorX}, {A::TL, M::MirrorY}, {A::TR, M::Half}}},
        {6, {{A::TL, M::MirrorX}, {A::BR, M::MirrorY}, {A::BL, M::Half}}},
        {7, {{A::BL, M::MirrorX}, {A::TR, M::MirrorY}, {A::TL, M::Half}}},
        {8, {{A::RightTri, M::Half}, {A::TopTri, M::Clockwise}, {A::BottomTri, M::Anticlockwise}}},
        {9, {{A::LeftTri, M::Half}, {A::TopTri, M::Clockwise}, {A::BottomTri, M::Anticlockwise}}},
        {10,
         {{A::BottomTri, M::Half}, {A::RightTri, M::Clockwise}, {A::LeftTri, M::Anticlockwise}}},
        {11, {{A::TopTri, M::Half}, {A::LeftTri, M::Clockwise}, {A::RightTri, M::Anticlockwise}}},
    };
    // With an even side the pixel centres sit at ±0.5 .. ±3.5, never on an axis.
    constexpr int kSide = 8;
    const QImage photo = asymmetric(kSide);
    for (const SymmetryCase& c : cases) {
        const QImage result = getSymmetryImage(photo, c.mode);
        ASSERT_EQ(result.size(), photo.size()) << c.mode;
        for (int row = 0; row < kSide; ++row) {
            for (int column = 0; column < kSide; ++column) {
                // Column 0 maps to x = -3.5 and row 0 to y = 3.5, because rows grow downwards
                // while y grows upwards.
                const double x = column + 0.5 - kSide / 2.0;
                const double y = kSide / 2.0 - (row + 0.5);
                // |x| equals |y| only on the diagonals, where two triangles meet.
                if (std::abs(std::abs(x) - std::abs(y)) < 0.01) {
                    continue;  // on a triangle's diagonal either neighbour may win
                }
                QPointF source(x, y);
                for (const auto& [area, map] : c.steps) {
                    if (inside(area, x, y)) {
                        source = sourceOf(map, x, y);
                    }
                }
                // This converts back to a column and row; the extra 0.01 stops a value like 2.9999
                // from truncating to 2, for example x = -3.5 gives 0.01, which is column 0.
                const int sx = int(source.x() + kSide / 2.0 - 0.5 + 0.01);
                const int sy = int(kSide / 2.0 - source.y() - 0.5 + 0.01);
                // Exact equality: every symmetry mode must copy whole pixels without blending.
                EXPECT_EQ(result.pixel(column, row), photo.pixel(sx, sy))
                    << "mode " << c.mode << " at " << column << "," << row;
            }
        }
    }
}

TEST(MaskEffectsTest, VerticalLeftOnRedAndBlue) {
    QImage photo = uniform(10, 6, Qt::blue);
    QPainter(&photo).fillRect(0, 0, 5, 6, Qt::red);
    // The left half is red, so the mirror puts red into column 8, which reads column 1.
    const QImage result = getSymmetryImage(photo, 0);
    EXPECT_EQ(result.pixel(1, 3), qRgb(255, 0, 0));
    EXPECT_EQ(result.pixel(8, 3), qRgb(255, 0, 0));
}
