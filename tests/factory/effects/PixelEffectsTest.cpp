/*
 * Tests the per-pixel picture effects against known outputs. A table gives input and expected
 * colours for each effect, and the curve tables are sampled at fixed inputs. Other tests cover
 * auto-level stretching, hue setting, tone-curve filters with overlays, the ARGB byte-buffer
 * functions, seeded noise, and the size and null handling shared by all effects. Effects are held
 * as Effect functions, so table rows and lists can take plain functions and lambdas alike. The
 * last test rebuilds Hue and Burnt Colors from the OpenCV bridge with cv::cvtColor or cv::LUT and
 * requires identical pictures.
 */
#include "factory/effects/OpenCvBridge.h"
#include "factory/effects/PixelEffects.h"
#include "factory/effects/ToneCurves.h"
#include "support/EffectPictures.h"
#include "support/OpenCvViews.h"

#include <QColor>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Effect = std::function<QImage(const QImage&)>;

struct Rgb {
    int r, g, b;
};

// One row of opaque pixels with the given colours.
QImage rowPicture(const std::vector<Rgb>& colours) {
    // Each colour is opaque, so premultiplied storage keeps the listed channel values.
    QImage image(static_cast<int>(colours.size()), 1, QImage::Format_ARGB32_Premultiplied);
    for (size_t x = 0; x < colours.size(); ++x) {
        image.setPixel(static_cast<int>(x), 0, qRgb(colours[x].r, colours[x].g, colours[x].b));
    }
    return image;
}

// Known pixel mappings: the input colours form one picture, each must come out as listed.
struct PixelCase {
    const char* name;
    Effect effect;
    std::vector<std::pair<Rgb, Rgb>> pixels;  // in, out
};

// Passes only the picture and the variant to filter, so no overlay is given.
const Effect curves(int variant) {
    return [variant](const QImage& image) { return filter(image, variant); };
}
const Effect temperature(int variant) {
    return [variant](const QImage& image) { return getColorTemperature(image, variant); };
}

const std::vector<PixelCase>& pixelCases() {
    // In the rows, Invert maps each channel to 255 minus it (100 → 155), and the ReduceColors
    // pairs match rounding down to a multiple of 40 (255 → 240, 79 → 40). The BurntColors pairs
    // match the table built in the last test.
    static const std::vector<PixelCase> cases = {
        {"Solarize",
         getSolarizeImage,
         {{{80, 81, 255}, {80, 174, 0}}, {{0, 79, 200}, {0, 79, 55}}}},
        {"ReduceColors",
         getReduceColors,
         {{{39, 40, 255}, {0, 40, 240}}, {{79, 80, 1}, {40, 80, 0}}}},
        {"NightVision",
         getNightVisionImage,
         {{{200, 80, 50}, {10, 0, 10}},
          {{0, 81, 255}, {10, 11, 10}},
          {{7, 179, 7}, {10, 255, 10}},
          {{1, 77, 1}, {10, 0, 10}}}},
        {"BurntColors",
         getBurntColors,
         {{{77, 76, 255}, {1, 0, 255}}, {{0, 100, 179}, {0, 59, 255}}}},
        {"Invert", InvertedImage, {{{0, 100, 255}, {255, 155, 0}}}},
        {"XRay", getXRayImage, {{{10, 20, 30}, {245, 235, 180}}, {{255, 0, 0}, {0, 255, 180}}}},
        {"IceBlue", temperature(1), {{{12, 34, 0}, {12, 34, 127}}, {{12, 34, 200}, {12, 34, 255}}}},
        {"BurnYellow",
         temperature(9),
         {{{200, 100, 50}, {200, 100, 0}}, {{0, 255, 255}, {0, 255, 155}}}},
        {"TemperatureOutOfRangeIsIceBlue", temperature(42), {{{12, 34, 0}, {12, 34, 127}}}},
        // Each line uses the previous line's unclamped value: white gives 360, 339, 373.
        {"Fashion",
         getFashionImage,
         {{{255, 255, 255}, {255, 255, 255}},
          {{100, 50, 20}, {101, 89, 66}},
          {{0, 0, 0}, {0, 0, 0}}}},
        {"Sepia",
         getOldStyleImage,
         {{{100, 50, 20}, {81, 72, 56}}, {{255, 255, 255}, {255, 255, 238}}}},
        {"CrossProcess", curves(4), {{{0, 0, 0}, {0, 0, 60}}, {{255, 255, 255}, {254, 254, 209}}}},
        {"Vibrant", curves(5), {{{32, 64, 128}, {17, 49, 196}}, {{255, 224, 0}, {252, 253, 0}}}},
        {"GroovyLoFi", curves(7), {{{96, 160, 255}, {55, 215, 253}}}},
    };
    return cases;
}

TEST(PixelEffectsTest, KnownPixelsMapAsListed) {
    for (const PixelCase& test : pixelCases()) {
        SCOPED_TRACE(test.name);
        std::vector<Rgb> inputs;
        for (const auto& pixel : test.pixels) {
            inputs.push_back(pixel.first);
        }
        // Three spare pixels make the width odd-sized for the OpenCV row padding.
        inputs.insert(inputs.end(), {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
        // All inputs of a case sit side by side in one picture, and only the listed pixels are
        // checked afterwards.
        const QImage result = test.effect(rowPicture(inputs));
        // The spare pixels belong to the picture, so the expected size counts them.
        ASSERT_EQ(result.size(), QSize(static_cast<int>(inputs.size()), 1));
        for (size_t x = 0; x < test.pixels.size(); ++x) {
            const Rgb want = test.pixels[x].second;
            EXPECT_EQ(result.pixel(static_cast<int>(x), 0), qRgb(want.r, want.g, want.b))
                << "pixel " << x;
        }
    }
}

// A grey ramp 0..255 in every channel, three rows high.
QImage greyRamp() {
    QImage image(256, 3, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 256; ++x) {
            image.setPixel(x, y, qRgb(x, x, x));
        }
    }
    return image;
}

TEST(PixelEffectsTest, TemperatureMovesOnlyBlueAndStaysMonotone) {
    const QImage ramp = greyRamp();
    // Only the last row is read, since every row of the ramp is the same.
    for (int variant = 1; variant <= 9; ++variant) {
        SCOPED_TRACE(variant);
        const QImage result = getColorTemperature(ramp, variant);
        int previousBlue = 0;
        for (int x = 0; x < 256; ++x) {
            const QRgb pixel = result.pixel(x, 2);
            // Red and green must pass through exactly, and blue must never drop as the grey rises.
            ASSERT_EQ(qRed(pixel), x);
            ASSERT_EQ(qGreen(pixel), x);
            ASSERT_GE(qBlue(pixel), previousBlue);
            previousBlue = qBlue(pixel);
        }
    }
}

TEST(PixelEffectsTest, CurveTablesPassThroughTheirSamplesAndRiseSmoothly) {
    struct Curve {
        const char* name;
        const ToneCurve& table;
        std::array<int, 9> samples;
    };
    const Curve curves[] = {
        {"r1", rCurve_1, {0, 12, 48, 92, 144, 189, 220, 243, 253}},
        {"g1", gCurve_1, {0, 11, 61, 126, 181, 212, 228, 236, 244}},
        {"b1", bCurve_1, {0, 9, 42, 78, 120, 156, 191, 214, 227}},
        {"r6", rCurve_6, {0, 45, 93, 135, 168, 193, 215, 232, 252}},
        {"g6", gCurve_6, {0, 24, 59, 100, 156, 203, 226, 240, 251}},
        {"b6", bCurve_6, {0, 24, 47, 71, 95, 127, 156, 187, 214}},
        {"r7", rCurve_7, {0, 56, 112, 157, 193, 210, 226, 241, 252}},
        {"g7", gCurve_7, {0, 45, 94, 137, 176, 197, 217, 234, 252}},
        {"b7", bCurve_7, {0, 35, 80, 124, 166, 183, 199, 219, 249}},
        {"r8", rCurve_8, {0, 38, 164, 250, 254, 254, 254, 254, 254}},
        {"g8", gCurve_8, {0, 77, 167, 221, 248, 254, 254, 254, 254}},
        {"b8", bCurve_8, {60, 92, 137, 173, 199, 209, 209, 209, 209}},
        {"r9", rCurve_9, {0, 17, 61, 115, 174, 228, 252, 252, 252}},
        {"g9", gCurve_9, {0, 14, 49, 94, 144, 195, 239, 253, 254}},
        {"b9", bCurve_9, {0, 21, 72, 132, 196, 246, 252, 252, 252}},
        {"r10", rCurve_10, {0, 0, 21, 55, 152, 216, 252, 252, 252}},
        {"g10", gCurve_10, {0, 0, 68, 128, 176, 215, 253, 254, 254}},
        {"b10", bCurve_10, {0, 0, 93, 156, 202, 242, 252, 252, 253}},
    };
    // Samples every 32 steps, ending at 255 because 256 is past the last index.
    const int inputs[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
    for (const Curve& curve : curves) {
        SCOPED_TRACE(curve.name);
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(curve.table[static_cast<size_t>(inputs[k])],
                      curve.samples[static_cast<size_t>(k)])
                << "input " << inputs[k];
        }
        for (size_t i = 1; i < 256; ++i) {
            // Each table must never fall and must rise by at most 8 per input step.
            ASSERT_GE(curve.table[i], curve.table[i - 1]) << "input " << i;      // no overshoot
            ASSERT_LE(curve.table[i] - curve.table[i - 1], 8) << "input " << i;  // no jumps
        }
    }
}

TEST(PixelEffectsTest, AutoLevelStretchesAfterCuttingTheEnds) {
    // A single colour stays as it is.
    QImage uniform(7, 5, QImage::Format_ARGB32_Premultiplied);
    uniform.fill(qRgb(20, 128, 230));
    const QImage same = getAutoLevelImage(uniform);
    // A uniform picture has no spread to widen, so its colour is kept.
    EXPECT_EQ(same.pixel(3, 2), qRgb(20, 128, 230));

    // 10 % at 20, 80 % at 128, 10 % at 230: the ends go to 0 and 255, 128 to 131.
    std::vector<Rgb> pixels(100, Rgb{128, 128, 128});
    for (int i = 0; i < 10; ++i) {
        pixels[static_cast<size_t>(i)] = {20, 20, 20};
        pixels[static_cast<size_t>(90 + i)] = {230, 230, 230};
    }
    // The ends at 20 and 230 stretch to 0 and 255, so 128 maps to (128 − 20) × 255 / 210 = 131.1,
    // kept as 131.
    const QImage result = getAutoLevelImage(rowPicture(pixels));
    EXPECT_EQ(result.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(result.pixel(50, 0), qRgb(131, 131, 131));
    EXPECT_EQ(result.pixel(99, 0), qRgb(255, 255, 255));

    // 300 pixels: single pixels at 10, 13 .. 67 and at 245, 242 .. 188 around 260 at 100. The cut
    // counts 16 pixels in from each end (5.5 % of 300; 5 % would count 15, 6 % 18) and lands on
    // 55 and 200, which stretch to 0 and 255.
    std::vector<Rgb> tails(260, Rgb{100, 100, 100});
    for (int i = 0; i < 20; ++i) {
        tails.push_back({10 + 3 * i, 10 + 3 * i, 10 + 3 * i});
        tails.push_back({245 - 3 * i, 245 - 3 * i, 245 - 3 * i});
    }
    const QImage picture = rowPicture(tails);
    const QImage stretched = getAutoLevelImage(picture);
    // After the cut, values map as (v − 55) × 255 / 145 with the fraction dropped: 58 gives 5.3 →
    // 5, 100 gives 79.1 → 79 and 197 gives 249.7 → 249. Values below 55 or above 200 clamp to 0 or
    // 255.
    const std::pair<int, int> levels[] = {{52, 0},    {55, 0},    {58, 5},   {100, 79},
                                          {197, 249}, {200, 255}, {203, 255}};
    for (const auto& [in, out] : levels) {
        int x = 0;
        // Finds the first pixel holding the wanted input grey; 52, 55 and 58 (10 + 3i) and 197,
        // 200 and 203 (245 − 3i) are all single tail pixels.
        while (x < picture.width() && qRed(picture.pixel(x, 0)) != in) {
            ++x;
        }
        ASSERT_LT(x, picture.width()) << "input " << in;
        EXPECT_EQ(stretched.pixel(x, 0), qRgb(out, out, out)) << "input " << in;
    }
}

TEST(PixelEffectsTest, InvertTwiceGivesTheInputBackAlphaIncluded) {
    QImage image(17, 9, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha varies across the picture and no colour channel exceeds it, so each stored
            // pixel is a valid premultiplied value.
            const int alpha = (x * 37 + y * 11) % 256;
            image.setPixel(x, y, qRgba(x * alpha / 255, y * alpha / 255, alpha / 2, alpha));
        }
    }
    const QImage twice = InvertedImage(InvertedImage(image));
    ASSERT_EQ(twice.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        // Compares only the 17 four-byte pixels of each row and skips any padding; equal bytes
        // mean colour and alpha both survive two inversions.
        EXPECT_EQ(std::memcmp(twice.constScanLine(y), image.constScanLine(y), 17 * 4), 0) << y;
    }
}

TEST(PixelEffectsTest, HueIsSetWithStoredBytesAboveHalfCircleWrapping) {
    struct HueCase {
        int variant;
        int degrees;
    };
    // The expected degrees are twice the stored hue byte, taken round the circle. Variant 1 stores
    // 128 for 256°, variant 2 stores 255 for 510 − 360 = 150°, and variant 8 stores 22 for 44°.
    // Variant 99 gives 0°, as variant 0 does.
    const HueCase cases[] = {{0, 0},  {1, 256}, {2, 150}, {3, 64}, {4, 320},
                             {5, 88}, {6, 20},  {7, 224}, {8, 44}, {99, 0}};
    const QImage picture = rowPicture({{255, 0, 0}, {0, 0, 255}, {30, 200, 90}, {255, 255, 255}});
    for (const HueCase& test : cases) {
        SCOPED_TRACE(test.variant);
        const QImage result = getHUEImage(picture, test.variant);
        ASSERT_EQ(result.size(), picture.size());
        for (int x = 0; x < 3; ++x) {
            const int hue = QColor(result.pixel(x, 0)).hsvHue();
            // Distance is measured round the circle, so 359° and 1° are 2° apart; the 2° tolerance
            // allows for rounding through RGB.
            const int distance = std::abs(hue - test.degrees) % 360;
            EXPECT_LE(std::min(distance, 360 - distance), 2) << "pixel " << x << " hue " << hue;
        }
        // White has no saturation, so setting its hue leaves it white.
        EXPECT_EQ(result.pixel(3, 0), qRgb(255, 255, 255));  // no saturation, no hue
    }
}

TEST(PixelEffectsTest, FilterVariantsAndOverlays) {
    const QImage black = rowPicture({{0, 0, 0}, {0, 0, 0}});
    for (int variant : {0, 6, 8, -1}) {
        EXPECT_TRUE(filter(black, variant).isNull()) << variant;
    }
    // Variants 1-3 lay the overlay over the curved picture; its clear parts let it show.
    QImage overlay(2, 1, QImage::Format_ARGB32_Premultiplied);
    // The opaque white overlay pixel hides the curved colour beneath it, while the clear one
    // leaves it visible.
    overlay.setPixel(0, 0, qRgba(255, 255, 255, 255));
    overlay.setPixel(1, 0, qRgba(0, 0, 0, 0));
    QImage grey(2, 1, QImage::Format_ARGB32_Premultiplied);
    grey.fill(qRgb(128, 128, 128));
    const QImage lomo = filter(grey, 1, overlay);
    EXPECT_EQ(lomo.pixel(0, 0), qRgb(255, 255, 255));
    // Grey 128 through variant 1's tables: rCurve_1[128] = 144, gCurve_1[128] = 181 and
    // bCurve_1[128] = 120, as sampled in the curve-table test.
    EXPECT_EQ(lomo.pixel(1, 0), qRgb(144, 181, 120));
    // Cross Process has no overlay.
    EXPECT_EQ(filter(grey, 4, overlay).pixel(0, 0), qRgb(254, 248, 199));

    EXPECT_EQ(filterOverlayName(1, 201), "effect_mask/Quivra_lomo_cover.png");
    EXPECT_EQ(filterOverlayName(2, 200), "effect_mask/Quivra_vignette_s.png");
    EXPECT_EQ(filterOverlayName(3, 640), "effect_mask/Quivra_magichour.png");
    // Only variants 1 to 3 name an overlay file.
    EXPECT_TRUE(filterOverlayName(4, 640).isEmpty());
}

TEST(PixelEffectsTest, CreateImageWithMaskIsOpaqueOverBlack) {
    QImage clear(3, 2, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    QImage halfWhite(3, 2, QImage::Format_ARGB32_Premultiplied);
    halfWhite.fill(qRgba(128, 128, 128, 128));
    // The picture is fully clear, so only the mask shows over black: white at half alpha gives an
    // opaque grey of 128.
    const QImage result = createImageWithMask(clear, halfWhite);
    ASSERT_EQ(result.size(), QSize(3, 2));
    EXPECT_EQ(result.pixel(2, 1), qRgb(128, 128, 128));
}

struct FreeDeleter {
    // Lets the test own RGB2Old's result and release it with std::free.
    void operator()(unsigned char* buffer) const { std::free(buffer); }
};

TEST(PixelEffectsTest, BufferFunctionsWorkOnARGBBytes) {
    // A, R, G, B. 10 x 0.9 is 9 in single precision (a double product would truncate to 8).
    const unsigned char input[8] = {77, 200, 10, 250, 255, 100, 50, 20};
    struct BufferCase {
        void (*function)(unsigned char*, int, int);
        unsigned char want[8];
    };
    // Red scales R by 1.2 and G and B by 0.9, and green and blue do the same for their own
    // channel. Blue 250 × 1.2 = 300 clamps to 255, and the alpha bytes 77 and 255 stay as they
    // are.
    const BufferCase cases[] = {
        {vintageRedImage, {77, 240, 9, 225, 255, 120, 45, 18}},
        {vintageGreenImage, {77, 180, 12, 225, 255, 90, 60, 18}},
        {vintageBlueImage, {77, 180, 9, 255, 255, 90, 45, 24}},
    };
    for (const BufferCase& test : cases) {
        unsigned char buffer[8];
        std::memcpy(buffer, input, 8);
        test.function(buffer, 2, 1);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(buffer[i], test.want[i]) << "byte " << i;
        }
    }
    const std::unique_ptr<unsigned char, FreeDeleter> old(RGB2Old(input, 2, 1));
    ASSERT_NE(old, nullptr);
    // The second pixel matches the Sepia row of the pixel table: 100, 50, 20 give 81, 72, 56.
    const unsigned char sepia[8] = {77, 133, 118, 92, 255, 81, 72, 56};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(old.get()[i], sepia[i]) << "byte " << i;
    }
    // A null input gives a null result.
    EXPECT_EQ(RGB2Old(nullptr, 2, 1), nullptr);
}

TEST(PixelEffectsTest, SeededNoiseRepeatsAndStaysInItsBand) {
    QImage image(64, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(100, 200, 4, 255));
    // Only pixel (0, 0) is translucent, to check that the noise keeps its alpha.
    image.setPixel(0, 0, qRgba(100, 100, 100, 200));
    const QImage first = getNoiseImage(image, 1234);
    const int threads = cv::getNumThreads();
    // One thread must give the same bytes as the default thread count, so the noise cannot depend
    // on how rows are shared out. The count is restored afterwards.
    cv::setNumThreads(1);
    const QImage alone = getNoiseImage(image, 1234);
    cv::setNumThreads(threads);
    EXPECT_EQ(first, alone);
    EXPECT_NE(first, getNoiseImage(image, 1235));

    int varied = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Column 0 is skipped in every row, which leaves out the translucent pixel.
        for (int x = 1; x < image.width(); ++x) {
            const QRgb pixel = reinterpret_cast<const QRgb*>(first.constScanLine(y))[x];
            ASSERT_GE(qRed(pixel), 75);
            ASSERT_LE(qRed(pixel), 125);
            ASSERT_GE(qGreen(pixel), 150);
            ASSERT_GE(qBlue(pixel), 3);
            ASSERT_LE(qBlue(pixel), 5);
            ASSERT_EQ(qAlpha(pixel), 255);
            varied += qRed(pixel) != 100 ? 1 : 0;
        }
    }
    // More than half of the 63 × 40 = 2520 checked pixels, that is over 1260, must have their red
    // changed.
    EXPECT_GT(varied, 63 * 40 / 2);
    EXPECT_EQ(qAlpha(reinterpret_cast<const QRgb*>(first.constScanLine(0))[0]), 200);
}

TEST(PixelEffectsTest, EveryEffectGivesTheInputsSizeAndNullForNull) {
    const std::vector<Effect> effects = {
        getBurntColors,
        getSolarizeImage,
        getReduceColors,
        InvertedImage,
        getXRayImage,
        getNightVisionImage,
        getFashionImage,
        getAutoLevelImage,
        getOldStyleImage,
        curves(1),
        temperature(5),
        [](const QImage& image) { return getHUEImage(image, 3); },
        [](const QImage& image) { return getNoiseImage(image, 7); }};
    // An opaque RGB32 picture, so each effect must take a format other than premultiplied ARGB.
    QImage image(13, 7, QImage::Format_RGB32);
    image.fill(qRgb(90, 120, 150));
    for (size_t i = 0; i < effects.size(); ++i) {
        EXPECT_EQ(effects[i](image).size(), image.size()) << "effect " << i;
        EXPECT_TRUE(effects[i](QImage()).isNull()) << "effect " << i;
    }
}

// Hue and Burnt Colors read the picture as the OpenCV bridge does and write RGB themselves; the
// old way was the bridge's round trip. OpenCV rounds the pixels past a row's last whole vector
// on another path, so odd widths matter as much as formats.
TEST(PixelEffectsTest, BridgeEffectsMatchTheRoundTripThroughOpenCv) {
    // Sets the hue byte of every pixel in OpenCV's 8-bit HSV, then converts back to RGB.
    const auto hueTheOldWay = [](const QImage& image, std::uint8_t hue) {
        const ThreeChannelImage copy = CreateIplImageFromUIImage(image);
        cv::Mat rgb = testsupport::matOf(copy);
        cv::Mat hsv;
        cv::cvtColor(rgb, hsv, cv::COLOR_RGB2HSV);
        for (int y = 0; y < hsv.rows; ++y) {
            for (int x = 0; x < hsv.cols; ++x) {
                hsv.at<cv::Vec3b>(y, x)[0] = hue;
            }
        }
        cv::cvtColor(hsv, rgb, cv::COLOR_HSV2RGB);
        return UIImageFromIplImage(testsupport::rowsOf(rgb));
    };
    const auto burntTheOldWay = [](const QImage& image) {
        cv::Mat table(1, 256, CV_8UC1);
        for (int i = 0; i < 256; ++i) {
            // (2560·i) >> 10 is 2.5·i rounded down, less 191, then clamped. For example, 100 gives
            // 250 − 191 = 59 and 77 gives 192 − 191 = 1, as in the Burnt Colors rows. 179 gives
            // 256, which is clamped to 255.
            table.at<std::uint8_t>(i) =
                static_cast<std::uint8_t>(std::clamp(((2560 * i) >> 10) - 191, 0, 255));
        }
        const ThreeChannelImage copy = CreateIplImageFromUIImage(image);
        cv::Mat rgb = testsupport::matOf(copy);
        // Applies the one table to all three channels, in place.
        cv::LUT(rgb, table, rgb);
        return UIImageFromIplImage(testsupport::rowsOf(rgb));
    };
    for (const auto& [kind, picture] : testsupport::effectPictures(true)) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(getBurntColors(picture), burntTheOldWay(picture));
        // Red, Blue, Green (255: above the half circle) and Goldenrod.
        for (const auto& [variant, hue] :
             {std::pair{0, 0}, std::pair{1, 128}, std::pair{2, 255}, std::pair{8, 22}}) {
            // Whole pictures are compared, so every pixel must match, the last ones of odd-width
            // rows included.
            EXPECT_EQ(getHUEImage(picture, variant), hueTheOldWay(picture, hue)) << variant;
        }
    }
}

}  // namespace
