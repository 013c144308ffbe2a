/*
 * Tests the neighbourhood effects against hand-worked expectations, against themselves at
 * different OpenCV thread counts, and against the raw buffer functions used with getImageData and
 * createImageWithData. The helpers build premultiplied pictures: `at` reads the stored
 * premultiplied word directly, `coordinates` encodes each pixel's position in its colour so a
 * moved pixel shows its origin, and `noise` is seeded so every run sees the same picture.
 * allEffects wraps each image function to one signature, fixing the seed or block parameter, so
 * the size and thread tests can loop over all of them.
 */
#include "factory/effects/NeighbourhoodEffects.h"

#include "factory/effects/OpenCvBridge.h"
#include "shell/image/ImageData.h"
#include "support/EffectPictures.h"
#include "support/OpenCvViews.h"

#include <gtest/gtest.h>
#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>
#include <opencv2/core/utility.hpp>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace {

using Effect = std::function<QImage(const QImage&)>;

// The raw premultiplied pixel, as the buffer effects see it.
QRgb at(const QImage& image, int x, int y) {
    // QImage::pixel would convert premultiplied pixels to plain ARGB; this returns the stored
    // word, which is what the buffer functions compare against.
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

QImage filled(int width, int height, QRgb premultiplied) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(premultiplied);
    return image;
}

QRgb grey(int value) {
    // Opaque, so premultiplied and plain values agree.
    return qRgb(value, value, value);
}

// Every pixel a different colour, so a copied pixel tells where it came from.
QImage coordinates(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red holds x mod 256, green y mod 256, and blue the high parts, so each pixel is
            // unique in pictures up to 4096 on a side; below 256, red and green are the
            // coordinates themselves.
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] =
                qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256);
        }
    }
    return image;
}

QImage noise(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] =
                qRgb(random() % 256, random() % 256, random() % 256);
        }
    }
    return image;
}

struct NamedEffect {
    const char* name;
    Effect effect;
};

const std::vector<NamedEffect>& allEffects() {
    // Built once on first use and shared by every test that loops over the effects.
    static const std::vector<NamedEffect> effects = {
        {"Art Contours", getArtContours},
        {"Dark Engraving", getDarkEngraving},
        {"Color Contours", getColorContoursOnBlack},
        {"Noise", [](const QImage& image) { return getGlowImage(image, 7); }},
        {"Bumpmapping", getCarveImage},
        {"Wood Carve", getWoodCarveImage},
        {"Linocut", getLinocutImage},
        {"Pixelate", [](const QImage& image) { return getPixelateImage(image, 20.0f); }},
        {"Depth of Field", getDepthOfFieldImage},
    };
    return effects;
}

}  // namespace

TEST(NeighbourhoodEffectsTest, EveryEffectKeepsTheSizeOfTinyAndOddPicturesAndFailsOnNull) {
    for (const auto& [name, effect] : allEffects()) {
        SCOPED_TRACE(name);
        // A null picture must give a null result.
        EXPECT_TRUE(effect(QImage()).isNull());
        for (const QSize size :
             {QSize(1, 1), QSize(1, 5), QSize(3, 1), QSize(2, 3), QSize(9, 10), QSize(37, 23)}) {
            const QImage result = effect(noise(size.width(), size.height(), 3));
            EXPECT_EQ(result.size(), size);
        }
    }
}

TEST(NeighbourhoodEffectsTest, ThreadCountNeverChangesAResult) {
    const QImage source = noise(97, 61, 11);
    // The serial result is taken with one thread, then the previous count is restored, so the
    // second run uses it and later tests are not affected.
    const int threads = cv::getNumThreads();
    for (const auto& [name, effect] : allEffects()) {
        SCOPED_TRACE(name);
        cv::setNumThreads(1);
        const QImage serial = effect(source);
        cv::setNumThreads(threads);
        EXPECT_EQ(effect(source), serial);
    }
}

TEST(NeighbourhoodEffectsTest, BufferFunctionsRefuseNullAndEmptyBuffers) {
    // A one-pixel buffer; a width of 0 or a negative height must be refused before anything is
    // read.
    unsigned char pixel[4] = {255, 1, 2, 3};
    using BufferFunction = unsigned char* (*)(const unsigned char*, int, int);
    const BufferFunction functions[] = {
        ArtContoursImageData, DarkEngravingImageData, ColorContoursOnBlackImageData,
        CarveImageData,       WoodCarveImageData,     LinocutImageData};
    for (const BufferFunction function : functions) {
        EXPECT_EQ(function(nullptr, 1, 1), nullptr);
        EXPECT_EQ(function(pixel, 0, 1), nullptr);
        EXPECT_EQ(function(pixel, 1, -1), nullptr);
    }
    // The Noise buffer function takes a seed as its fourth argument.
    EXPECT_EQ(GlowImageData(nullptr, 1, 1, 1), nullptr);
}

// Uniform pictures through the truncating convolutions: inside the margin the value the
// truncated partial sums give, outside it the source colour.
struct ConvolutionCase {
    const char* name;
    Effect effect;
    int margin;
    int value;
    int inside;
};

TEST(NeighbourhoodEffectsTest, ConvolutionsOnUniformPictures) {
    const ConvolutionCase cases[] = {
        {"Art Contours 200", getArtContours, 2, 200, 0},
        {"Art Contours 17", getArtContours, 2, 17, 0},
        {"Dark Engraving 100", getDarkEngraving, 4, 100, 98},
        {"Dark Engraving 255", getDarkEngraving, 4, 255, 254},
        {"Dark Engraving 1", getDarkEngraving, 4, 1, 0},
    };
    const int width = 16;
    const int height = 13;
    for (const ConvolutionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage result = c.effect(filled(width, height, grey(c.value)));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool inside =
                    x > c.margin && x < width - c.margin && y > c.margin && y < height - c.margin;
                ASSERT_EQ(at(result, x, y), grey(inside ? c.inside : c.value))
                    << "at " << x << ", " << y;
            }
        }
    }
}

// Art Contours' kernel, written out: 4 x 4 weights of -1 except 15 in row 2, column 0; the entry
// in row r, column c weighs the pixel (x + c - 2, y + r - 2). The weights sum to zero, so they
// stay as they are; the sum is clamped to 0..255.
int artContoursAt(const QImage& image, int x, int y, int (*channel)(QRgb)) {
    int sum = 0;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const int weight = (row == 2 && col == 0) ? 15 : -1;
            sum += weight * channel(at(image, x + col - 2, y + row - 2));
        }
    }
    return std::clamp(sum, 0, 255);
}

TEST(NeighbourhoodEffectsTest, ArtContoursFollowsItsKernelOnAVariedPicture) {
    // Each channel varies differently in a narrow band, so most sums fall inside 0..255.
    const int width = 11;
    const int height = 9;
    QImage source(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            reinterpret_cast<QRgb*>(source.scanLine(y))[x] =
                qRgb(100 + (x * 7 + y * 3) % 20, 90 + (x * x + 5 * y) % 23, 120 + (x * y) % 17);
        }
    }
    const QImage result = getArtContours(source);
    ASSERT_EQ(result.size(), source.size());
    int midRange = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
            const QRgb pixel = at(result, x, y);
            if (x <= 2 || x >= width - 2 || y <= 2 || y >= height - 2) {
                ASSERT_EQ(pixel, at(source, x, y));
                continue;
            }
            ASSERT_EQ(qRed(pixel), artContoursAt(source, x, y, qRed));
            ASSERT_EQ(qGreen(pixel), artContoursAt(source, x, y, qGreen));
            ASSERT_EQ(qBlue(pixel), artContoursAt(source, x, y, qBlue));
            for (const int value : {qRed(pixel), qGreen(pixel), qBlue(pixel)}) {
                midRange += value > 0 && value < 255;
            }
        }
    }
    // Without enough sums strictly between 0 and 255, a result that was only the clamp could still
    // pass.
    EXPECT_GT(midRange, 20) << "the picture must give sums the clamp leaves alone";
}

TEST(NeighbourhoodEffectsTest, ConvolutionsLeavePicturesSmallerThanTheirMarginAlone) {
    const QImage art = noise(5, 40, 5);  // 2 < x < 3: no column
    EXPECT_EQ(getArtContours(art), art);
    const QImage engraving = noise(40, 9, 6);  // 4 < y < 5: no row
    EXPECT_EQ(getDarkEngraving(engraving), engraving);
}

TEST(NeighbourhoodEffectsTest, ArtContoursWeighsTheLeftNeighbourFifteenTimes) {
    // A brighter column at x = 5: pixel 7 weighs it 15 times on its own row, -1 on the other three.
    QImage source = filled(12, 12, grey(10));
    for (int y = 0; y < 12; ++y) {
        reinterpret_cast<QRgb*>(source.scanLine(y))[5] = grey(20);
    }
    const QImage result = getArtContours(source);
    // Pixel 7's column 0 is x = 5, the bright column.
    EXPECT_EQ(at(result, 7, 6), grey(120));  // 15 x 20 - 3 x 20 - 12 x 10
    EXPECT_EQ(at(result, 6, 6), grey(0));    // 15 x 10 - 4 x 20 - 11 x 10 = -40, clamped
    // Pixel 8 reads columns 6..9, so the bright column is out of reach and 15 x 10 - 15 x 10 = 0.
    EXPECT_EQ(at(result, 8, 6), grey(0));
}

TEST(NeighbourhoodEffectsTest, ColorContoursMarkValuesBelowTheirNeighbourhoodAndBlackenTheEdges) {
    // Checkerboard: every 6 x 6 block averages 127, so each 0 inside the margin turns 255 and
    // each 255 turns 0; the four top and left and three bottom and right lines stay black.
    const int width = 14;
    const int height = 11;
    QImage source(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alternating 0 and 255 so that each block's mean sits between them.
            reinterpret_cast<QRgb*>(source.scanLine(y))[x] = grey((x + y) % 2 == 0 ? 0 : 255);
        }
    }
    const QImage result = getColorContoursOnBlack(source);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inside = x > 3 && x < width - 3 && y > 3 && y < height - 3;
            const bool dark = (x + y) % 2 == 0;
            // The inside bounds match the four lines at the top and left and three at the bottom
            // and right that stay black.
            ASSERT_EQ(at(result, x, y), grey(inside && dark ? 255 : 0)) << "at " << x << ", " << y;
        }
    }
}

TEST(NeighbourhoodEffectsTest, ColorContoursNeedTheMeanThreeAboveTheValue) {
    // One darker pixel among 200s: its block's mean is (35 x 200 + v) div 36 = 199.
    for (const auto& [value, expected] : {std::pair{196, 255}, std::pair{197, 0}}) {
        QImage source = filled(12, 12, grey(200));
        reinterpret_cast<QRgb*>(source.scanLine(6))[6] = grey(value);
        // 7196 div 36 = 199 is three above 196, so it turns white; for 197 the gap is only two, so
        // it turns black.
        EXPECT_EQ(at(getColorContoursOnBlack(source), 6, 6), grey(expected)) << value;
    }
}

TEST(NeighbourhoodEffectsTest, ColorContoursTurnUniformAndSmallPicturesBlackKeepingAlpha) {
    const QImage half = filled(9, 9, qRgba(40, 40, 40, 128));
    const QImage result = getColorContoursOnBlack(half);
    // In a uniform picture each mean equals its value, so nothing is marked; the colour goes black
    // while alpha 128 stays.
    EXPECT_EQ(result, filled(9, 9, qRgba(0, 0, 0, 128)));
    // Seven columns leave no room inside the margin, so the whole opaque picture goes black.
    EXPECT_EQ(getColorContoursOnBlack(noise(7, 30, 1)), filled(7, 30, qRgb(0, 0, 0)));
}

TEST(NeighbourhoodEffectsTest, BumpmappingWrapsTheRightNeighbourDifference) {
    // Columns 0..2 hold 50, columns 3..5 hold 250, half transparent: 50 + 200 steps up.
    QImage source(6, 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x) {
            const int v = x < 3 ? 50 : 250;
            // The alpha falls by one per column, so transparency must not disturb the differences;
            // each value stays at or below its alpha, which keeps the premultiplied pixels valid.
            reinterpret_cast<QRgb*>(source.scanLine(y))[x] = qRgba(v, v, 10, 255 - x);
        }
    }
    const QImage result = getCarveImage(source);
    // Equal neighbours give a difference of 0, which maps to 127 in every channel, and the result
    // is opaque.
    EXPECT_EQ(at(result, 0, 1), qRgb(127, 127, 127));  // flat, opaque
    EXPECT_EQ(at(result, 2, 1), qRgb(71, 71, 127));    // 200 + 127 = 327 wraps to 71
    EXPECT_EQ(at(result, 5, 1), at(source, 5, 1));     // the last column is the source

    const QImage down = getCarveImage(source.mirrored(true, false));
    // After mirroring, columns 0..2 hold 250, so column 2 sees a drop of 200, and -73 wraps to 256
    // - 73.
    EXPECT_EQ(at(down, 2, 0), qRgb(183, 183, 127));  // -200 + 127 wraps to 183
}

TEST(NeighbourhoodEffectsTest, WoodCarveThresholdsTheLuminanceAt160) {
    QImage source(3, 1, QImage::Format_ARGB32_Premultiplied);
    auto* row = reinterpret_cast<QRgb*>(source.scanLine(0));
    // Only a tenth of a level below the threshold, so this pixel falls on the black side.
    row[0] = qRgb(160, 160, 159);  // L 159.9
    row[1] = qRgb(160, 160, 160);  // L 160
    row[2] = qRgb(1, 2, 3);
    const QImage result = getWoodCarveImage(source);
    EXPECT_EQ(at(result, 0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(at(result, 1, 0), qRgba(255, 255, 255, 255));
    // The third pixel is dark but keeps its colour, because the last column is not processed.
    EXPECT_EQ(at(result, 2, 0), qRgb(1, 2, 3));
}

TEST(NeighbourhoodEffectsTest, LinocutNeedsADropOfMoreThanTenTowardsTheLowerRight) {
    for (const auto& [lowerRight, black] :
         {std::pair{89, true}, std::pair{90, false}, std::pair{120, false}}) {
        SCOPED_TRACE(lowerRight);
        QImage source = filled(4, 3, grey(100));
        // (2, 1) is the lower-right neighbour of (1, 0): 100 - 89 = 11 is more than ten and turns
        // it black, while 100 - 90 = 10 does not, and a rise to 120 does not either.
        reinterpret_cast<QRgb*>(source.scanLine(1))[2] = grey(lowerRight);
        const QImage result = getLinocutImage(source);
        EXPECT_EQ(at(result, 1, 0), grey(black ? 0 : 255));
        // (0, 0)'s lower-right neighbour is still 100, so there is no drop and it turns white.
        EXPECT_EQ(at(result, 0, 0), grey(255));
        EXPECT_EQ(at(result, 3, 0), at(source, 3, 0));  // last column
        EXPECT_EQ(at(result, 2, 2), at(source, 2, 2));  // last row
    }
}

TEST(NeighbourhoodEffectsTest, NoiseCopiesOneOfItsFourByFourNeighboursAndRepeatsWithItsSeed) {
    const QImage source = coordinates(40, 30);
    const QImage result = getGlowImage(source, 42);
    EXPECT_EQ(getGlowImage(source, 42), result);
    EXPECT_NE(getGlowImage(source, 43), result);
    int moved = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const QRgb picked = at(result, x, y);
            const int fromX = qRed(picked);
            const int fromY = qGreen(picked);
            // With red and green as coordinates, the picked pixel must come from columns x - 2 ..
            // x + 1 and rows y - 2 .. y + 1.
            ASSERT_TRUE(fromX >= x - 2 && fromX <= x + 1 && fromY >= y - 2 && fromY <= y + 1)
                << "at " << x << ", " << y;
            moved += (fromX != x || fromY != y) ? 1 : 0;
        }
    }
    // At least 601 of the 1200 pixels must come from another position, so an effect that copies
    // too little fails.
    EXPECT_GT(moved, 40 * 30 / 2);
    // In a uniform picture every neighbour looks the same, so the picture and its alpha must
    // survive unchanged.
    EXPECT_EQ(getGlowImage(filled(5, 5, qRgba(9, 8, 7, 200)), 1),
              filled(5, 5, qRgba(9, 8, 7, 200)));
}

// Block side for a picture width and block parameter; 0 means one block for the whole picture.
struct PixelateCase {
    int width;
    int height;
    float parameter;
    int block;
};

TEST(NeighbourhoodEffectsTest, PixelateFillsBlocksWithTheirTopLeftPixelCutAtTheEdges) {
    const PixelateCase cases[] = {
        {600, 25, 20.0f, 10}, {605, 34, 20.0f, 10},  // last block 5 wide, last row 4 high
        {800, 45, 30.0f, 20}, {1200, 7, 1.0f, 2},    // raised to 2
        {120, 9, 20.0f, 2},   {60, 4, 20.0f, 1},     // w / 60 = 1
        {59, 4, 20.0f, 1},    {3, 8, 20.0f, 1},      // under one pixel: raised to 1
        {2, 3, 20.0f, 1},     {1, 5, 20.0f, 1},      {1, 1, 20.0f, 1},
        {40, 30, 1.0e9f, 0},  {30, 40, INFINITY, 0}, {12, 9, NAN, 1},  // NaN acts as 2
    };
    for (const PixelateCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                     std::to_string(c.parameter));
        const QImage source = coordinates(c.width, c.height);
        const QImage result = getPixelateImage(source, c.parameter);
        ASSERT_EQ(result.size(), source.size());
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Block 0 means one block for the whole picture, so everything copies pixel (0,
                // 0).
                const int left = c.block == 0 ? 0 : x - x % c.block;
                const int top = c.block == 0 ? 0 : y - y % c.block;
                ASSERT_EQ(at(result, x, y), at(source, left, top)) << "at " << x << ", " << y;
            }
        }
    }
}

TEST(NeighbourhoodEffectsTest, PixelateLeavesItsInputAlone) {
    const QImage source = coordinates(120, 40);
    // copy() makes independent pixels; a plain assignment would share data with source and could
    // not show a write into it.
    const QImage copy = source.copy();
    (void)getPixelateImage(source, 30.0f);
    EXPECT_EQ(source, copy);
}

TEST(NeighbourhoodEffectsTest, DepthOfFieldIsSharpAtTheCentreAndBlurredOnTheRimAndBands) {
    const QImage source = noise(400, 300, 9);
    // The reference blur starts from the bridge's three-channel conversion of the picture, so both
    // sides begin from the same pixels.
    const ThreeChannelImage copy = CreateIplImageFromUIImage(source);
    const cv::Mat sharp = testsupport::matOf(copy);
    // The old C call, as the oracle of what "blurred" means.
    cv::Mat blurred(sharp.size(), sharp.type());
    IplImage in = cvIplImage(sharp);
    IplImage out = cvIplImage(blurred);
    // A 7 x 7 Gaussian; sigma 0 lets OpenCV derive it from the kernel size.
    cvSmooth(&in, &out, CV_GAUSSIAN, 7, 7, 0, 0);

    const QImage result = getDepthOfFieldImage(source);
    ASSERT_EQ(result.size(), QSize(400, 300));
    const auto channel = [](const cv::Mat& image, int x, int y, int c) {
        return static_cast<int>(image.at<cv::Vec3b>(y, x)[c]);
    };
    const auto resultChannel = [&result](int x, int y, int c) {
        const QRgb pixel = result.pixel(x, y);
        return c == 0 ? qRed(pixel) : c == 1 ? qGreen(pixel) : qBlue(pixel);
    };
    for (int c = 0; c < 3; ++c) {
        // (200, 150) is the centre of the 400 x 300 picture, so it must be exactly sharp.
        EXPECT_EQ(resultChannel(200, 150, c), channel(sharp, 200, 150, c));
        // Halfway out: halfway between sharp and blurred.
        const int s = channel(sharp, 275, 150, c);
        const int b = channel(blurred, 275, 150, c);
        // (275, 150) is 75 from the centre, and 75 / 150 gives an even mix.
        EXPECT_NEAR(resultChannel(275, 150, c), (s + b) / 2.0, 1.0);
        // Just inside the rim at distance 149: within 1/150 of the way to blurred.
        EXPECT_NEAR(resultChannel(200, 1, c), channel(blurred, 200, 1, c), 3.0);
    }
    // The bands left and right of the circle, and its corners, are the blur itself.
    for (int y = 0; y < 300; ++y) {
        // Columns below 50 and from 350 up are at least 150 from the centre column, so the blend
        // there is the blurred picture alone.
        for (const int x : {0, 25, 49, 350, 399}) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(resultChannel(x, y, c), channel(blurred, x, y, c)) << x << ", " << y;
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        // (60, 5) is about 201 from the centre, in a corner outside the circle.
        EXPECT_EQ(resultChannel(60, 5, c), channel(blurred, 60, 5, c));
        EXPECT_EQ(resultChannel(200, 0, c), channel(blurred, 200, 0, c));  // distance 150
    }
}

TEST(NeighbourhoodEffectsTest, DepthOfFieldOfATallPictureCentresTheCircleVertically) {
    const QImage source = noise(30, 50, 4);
    const QImage result = getDepthOfFieldImage(source);
    // The centre of the 30 x 50 picture must stay sharp.
    EXPECT_EQ(result.pixel(15, 25), source.pixel(15, 25));
    // (15, 0) lies 25 above the centre and must come out changed.
    EXPECT_NE(result.pixel(15, 0), source.pixel(15, 0));
}

// The image functions work on the picture's own pixels; the old way turned it into a raw buffer,
// ran the buffer function on one thread and turned the result back. Both must agree for every
// way a picture comes in.
TEST(NeighbourhoodEffectsTest, ImageFunctionsMatchTheBufferWayOnEveryKindOfPicture) {
    using BufferFunction = std::function<unsigned char*(const unsigned char*, int, int)>;
    struct Pair {
        const char* name;
        Effect image;
        BufferFunction buffer;
    };
    const Pair pairs[] = {
        {"Art Contours", getArtContours, ArtContoursImageData},
        {"Dark Engraving", getDarkEngraving, DarkEngravingImageData},
        {"Color Contours", getColorContoursOnBlack, ColorContoursOnBlackImageData},
        {"Noise", [](const QImage& image) { return getGlowImage(image, 5); },
         [](const unsigned char* source, int width, int height) {
             return GlowImageData(source, width, height, 5);
         }},
        {"Bumpmapping", getCarveImage, CarveImageData},
        {"Wood Carve", getWoodCarveImage, WoodCarveImageData},
        {"Linocut", getLinocutImage, LinocutImageData},
    };
    const int threads = cv::getNumThreads();
    for (const auto& [kind, picture] : testsupport::effectPictures(true)) {
        // The buffer functions are given the size in device-independent pixels, which Qt defines
        // as the pixel size divided by the device pixel ratio.
        const QSizeF points = picture.deviceIndependentSize();
        const int width = static_cast<int>(points.width());
        const int height = static_cast<int>(points.height());
        // The buffer is released with std::free, as the deleter shows, even if an assertion ends
        // the test early.
        const std::unique_ptr<unsigned char, decltype(&std::free)> raw(getImageData(picture),
                                                                       &std::free);
        ASSERT_NE(raw, nullptr) << kind;
        for (const Pair& pair : pairs) {
            SCOPED_TRACE(kind + " " + pair.name);
            // The buffer way runs on one thread; the previous count is restored before the image
            // function runs.
            cv::setNumThreads(1);
            const std::unique_ptr<unsigned char, decltype(&std::free)> out(
                pair.buffer(raw.get(), width, height), &std::free);
            cv::setNumThreads(threads);
            // Both results are compared as whole images, so every pixel and the size must agree.
            EXPECT_EQ(pair.image(picture), createImageWithData(out.get(), width, height));
        }
        // Pixelate has no buffer function: every pixel is the old working picture's pixel at
        // the top left of its block.
        SCOPED_TRACE(kind + " Pixelate");
        // The reference is the buffer turned back into an image, not the incoming picture, since
        // the two can differ in format or scale.
        const QImage work = createImageWithData(raw.get(), width, height);
        const QImage result = getPixelateImage(picture, 200.0f);
        ASSERT_EQ(result.size(), work.size());
        // For a width of 600 this gives 200 / 1200 x 600 = 100, and never less than 1.
        const int block = std::max(static_cast<int>(200.0f / 1200.0f * width), 1);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(at(result, x, y), at(work, x - x % block, y - y % block))
                    << "at " << x << ", " << y;
            }
        }
    }
}
