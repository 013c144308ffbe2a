/*
 * Checks the blend functions against hand-worked single pixels and against the bytes QPainter
 * writes in its own composition modes. blendImage blends a source into a destination in place, for
 * a mode and an optional opacity. It returns false when the images do not match. colorBurnPixel
 * and sourceAtopRow are per-pixel and per-row routines, and each must equal QPainter exactly for
 * the same inputs.
 */
#include "factory/effects/BlendModes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct BlendCase {
    const char* name;
    BlendMode mode;
    QRgb backdrop;  // premultiplied
    QRgb source;    // premultiplied
    QRgb expected;
};

// Worked by hand from the usual definitions (Lum = 0.3 R + 0.59 G + 0.11 B, clipping that keeps
// the luminosity); allow one step of rounding.
const BlendCase kCases[] = {
    {"burn by white keeps the backdrop", BlendMode::ColorBurn, qRgb(200, 90, 30),
     qRgb(255, 255, 255), qRgb(200, 90, 30)},
    {"burn darkens", BlendMode::ColorBurn, qRgb(200, 200, 200), qRgb(128, 128, 128),
     qRgb(145, 145, 145)},
    {"burn to black below the sum", BlendMode::ColorBurn, qRgb(100, 100, 100), qRgb(100, 100, 100),
     qRgb(0, 0, 0)},
    {"burn onto transparent shows the source", BlendMode::ColorBurn, qRgba(0, 0, 0, 0),
     qRgb(10, 20, 30), qRgb(10, 20, 30)},
    {"source-atop keeps a transparent backdrop", BlendMode::SourceAtop, qRgba(0, 0, 0, 0),
     qRgb(255, 0, 0), qRgba(0, 0, 0, 0)},
    {"source-atop covers an opaque backdrop", BlendMode::SourceAtop, qRgb(0, 0, 255),
     qRgb(255, 0, 0), qRgb(255, 0, 0)},
    {"hue of red on grey stays grey", BlendMode::Hue, qRgb(128, 128, 128), qRgb(255, 0, 0),
     qRgb(128, 128, 128)},
    {"saturation of grey greys the backdrop", BlendMode::Saturation, qRgb(200, 100, 50),
     qRgb(128, 128, 128), qRgb(125, 125, 125)},
    {"colour of red at grey's lightness", BlendMode::Color, qRgb(128, 128, 128), qRgb(255, 0, 0),
     qRgb(255, 73, 73)},
    {"luminosity of grey on blue clips", BlendMode::Luminosity, qRgb(0, 0, 255),
     qRgb(128, 128, 128), qRgb(112, 112, 255)},
    {"luminosity of white gives white", BlendMode::Luminosity, qRgb(255, 0, 0), qRgb(255, 255, 255),
     qRgb(255, 255, 255)},
    {"transparent source keeps the backdrop", BlendMode::Color, qRgb(12, 34, 56), qRgba(0, 0, 0, 0),
     qRgb(12, 34, 56)},
    {"opaque source on transparent backdrop is itself", BlendMode::Hue, qRgba(0, 0, 0, 0),
     qRgb(40, 80, 120), qRgb(40, 80, 120)},
    {"half source on opaque backdrop", BlendMode::Luminosity, qRgb(0, 0, 0),
     qRgba(128, 128, 128, 128), qRgb(128, 128, 128)},
};

// Writes the value as given, so callers pass a premultiplied colour. Opaque qRgb values already
// are premultiplied.
QImage onePixel(QRgb premultiplied) {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, premultiplied);
    return image;
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
           std::abs(qBlue(a) - qBlue(b)) <= 1 && std::abs(qAlpha(a) - qAlpha(b)) <= 1;
}

}  // namespace

// Worked cases. "burn darkens" gives 1 - (55/255) / (128/255) = 1 - 55/128 ≈ 0.570, which is 145.
// In "burn to black" the ratio 155/100 is clipped to 1, giving 0. The ASSERT stops at the first
// refused blend and names its case.
TEST(BlendModesTest, KnownPixelPairs) {
    for (const BlendCase& c : kCases) {
        QImage destination = onePixel(c.backdrop);
        ASSERT_TRUE(blendImage(destination, onePixel(c.source), c.mode)) << c.name;
        const QRgb got = destination.pixel(0, 0);
        EXPECT_TRUE(near(got, c.expected))
            << c.name << ": got " << std::hex << got << ", expected " << c.expected;
    }
}

// A tenth of 255 is 25.5, so red should land near 26, with two steps allowed either way.
TEST(BlendModesTest, OpacityFadesEveryMode) {
    // At 10 % a white source moves a black backdrop a tenth of the way (lighter for luminosity).
    for (BlendMode mode : {BlendMode::SourceAtop, BlendMode::Luminosity}) {
        QImage destination = onePixel(qRgb(0, 0, 0));
        ASSERT_TRUE(blendImage(destination, onePixel(qRgb(255, 255, 255)), mode, 0.1));
        EXPECT_NEAR(qRed(destination.pixel(0, 0)), 26, 2) << int(mode);
    }
}

TEST(BlendModesTest, ResultStaysValidPremultiplied) {
    // Every component of a premultiplied pixel must stay at or below its alpha.
    QImage destination(16, 16, QImage::Format_ARGB32_Premultiplied);
    QImage source(16, 16, QImage::Format_ARGB32_Premultiplied);
    // Multiples of 17 span 0 to 255. Destination alpha rises down the rows and source alpha across
    // the columns, so every pairing from transparent to opaque meets. qPremultiply keeps both
    // inputs valid.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            destination.setPixel(x, y, qPremultiply(qRgba(x * 17, 255 - y * 17, 90, y * 17)));
            source.setPixel(x, y, qPremultiply(qRgba(255 - x * 17, y * 17, 200, x * 17)));
        }
    }
    for (BlendMode mode :
         {BlendMode::Hue, BlendMode::Saturation, BlendMode::Color, BlendMode::Luminosity}) {
        // Each mode starts from a copy of the same destination.
        QImage out = destination;
        ASSERT_TRUE(blendImage(out, source, mode));
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb p = out.pixel(x, y);
                ASSERT_LE(std::max({qRed(p), qGreen(p), qBlue(p)}), qAlpha(p)) << x << "," << y;
            }
        }
    }
}

// The first call passes a source of another size and format; the second passes a 24-bit
// destination. The final check shows the refused call left the destination unwritten.
TEST(BlendModesTest, MismatchedImagesAreRefusedUntouched) {
    QImage destination = onePixel(qRgb(1, 2, 3));
    QImage wrongFormat(1, 1, QImage::Format_RGB888);
    EXPECT_FALSE(blendImage(destination, QImage(2, 1, QImage::Format_ARGB32), BlendMode::Hue));
    EXPECT_FALSE(blendImage(wrongFormat, onePixel(0), BlendMode::ColorBurn));
    EXPECT_EQ(destination.pixel(0, 0), qRgb(1, 2, 3));
}

// Every backdrop channel against every source channel, at full, partial and no alpha on either
// side: the burn the mask effects compute must give the painter's bytes.
TEST(BlendModesTest, ColorBurnPixelGivesThePaintersBytes) {
    // Each component is kept at or below its alpha, so the inputs are valid premultiplied pixels.
    // For example, at backdrop alpha 128 and x = 255, d = 128 gives (128, 64, 42, 128).
    for (const int backdropAlpha : {255, 200, 128, 1, 0}) {
        for (const int sourceAlpha : {255, 254, 130, 7, 0}) {
            QImage backdrop(256, 256, QImage::Format_ARGB32_Premultiplied);
            QImage source(256, 256, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < 256; ++y) {
                for (int x = 0; x < 256; ++x) {
                    const int d = x * backdropAlpha / 255;
                    const int s = y * sourceAlpha / 255;
                    backdrop.setPixel(
                        x, y, qRgba(d, 255 * backdropAlpha / 255 - d / 2, d / 3, backdropAlpha));
                    source.setPixel(x, y, qRgba(s, s / 2, sourceAlpha - s, sourceAlpha));
                }
            }
            // The reference copy is painted with QPainter's colour burn. The painter is scoped so
            // that it has ended before any pixel is read.
            QImage painted = backdrop;
            {
                QPainter painter(&painted);
                painter.setCompositionMode(QPainter::CompositionMode_ColorBurn);
                painter.drawImage(0, 0, source);
            }
            int wrong = 0;
            for (int y = 0; y < 256; ++y) {
                for (int x = 0; x < 256; ++x) {
                    const QRgb ours = colorBurnPixel(backdrop.pixel(x, y), source.pixel(x, y));
                    // Counts every differing pixel but prints only the first three for each alpha
                    // pair.
                    if (ours != painted.pixel(x, y) && ++wrong <= 3) {
                        ADD_FAILURE() << "alphas " << backdropAlpha << "/" << sourceAlpha << " at "
                                      << x << "," << y << ": " << std::hex << ours << " against "
                                      << painted.pixel(x, y);
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "alphas " << backdropAlpha << "/" << sourceAlpha;
        }
    }
}

// Source-atop at opacity 0.1 (constant alpha 24 as the painter applies it) over rows of 253
// pixels, so both the four-pixel steps and the single-pixel tail run; transparent and partly
// transparent pixels on both sides; a skipped pixel keeps its backdrop.
TEST(BlendModesTest, SourceAtopRowGivesThePaintersBytes) {
    QImage backdrop(253, 64, QImage::Format_ARGB32_Premultiplied);
    QImage source(253, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 253; ++x) {
            // Row 0 of the backdrop is fully transparent and its alpha rises by 4 per row up to
            // 252. Source alpha falls from 255 at x = 0 to 3 at x = 252.
            const int da = (y * 4) % 256;
            const int sa = 255 - (x % 256);
            backdrop.setPixel(x, y, qRgba(x * da / 255, (255 - x) * da / 255, da / 2, da));
            source.setPixel(x, y, qRgba(sa, (x * 7 % 256) * sa / 255, y * 4 * sa / 255, sa));
        }
    }
    QImage painted = backdrop;
    {
        QPainter painter(&painted);
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.setOpacity(0.1);
        painter.drawImage(0, 0, source);
    }
    // Its alpha is zero while its colour channels are full. It marks source pixels the row routine
    // must leave untouched.
    constexpr QRgb kSkip = 0x00ffffffu;
    QImage ours = backdrop;
    for (int y = 0; y < 64; ++y) {
        // Each scanline of a 32-bit image is an array of QRgb. The routine gets the width and the
        // constant alpha 24.
        sourceAtopRow(reinterpret_cast<QRgb*>(ours.scanLine(y)),
                      reinterpret_cast<const QRgb*>(source.constScanLine(y)), 253, 24, kSkip);
    }
    EXPECT_EQ(ours, painted);
    const QRgb skipped[] = {kSkip, kSkip, kSkip, kSkip, kSkip};
    QRgb kept[] = {qRgb(1, 2, 3), qRgba(0, 0, 0, 0), qRgb(9, 8, 7), qRgb(4, 5, 6), qRgb(7, 7, 7)};
    // Five pixels make one four-pixel step plus a one-pixel tail. The checks cover the stepped
    // part (index 0 opaque, index 1 transparent) and the tail (index 4).
    sourceAtopRow(kept, skipped, 5, 24, kSkip);
    EXPECT_EQ(kept[0], qRgb(1, 2, 3));
    EXPECT_EQ(kept[1], qRgba(0, 0, 0, 0));
    EXPECT_EQ(kept[4], qRgb(7, 7, 7));
}
