#include "factory/beauty/WarpKernels.h"

#include <QImage>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "factory/effects/OpenCvBridge.h"

namespace {

// Premultiplied grey: every colour byte g, alpha a.
constexpr QRgb grey(int g, int a) {
    return QRgb(a) << 24 | QRgb(g) << 16 | QRgb(g) << 8 | QRgb(g);
}

// Two see-through colours that differ in every byte, so each interpolated byte lands between
// whole values and the weights can be read off the result.
constexpr QRgb kA = grey(40, 120);
constexpr QRgb kB = grey(200, 250);
// What the work buffer holds before a step: pixels the step does not write keep it.
constexpr QRgb kUntouched = 0xff'ff'00'00;

QImage picture(int width, int height, const std::function<QRgb(int, int)>& colour) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, colour(x, y));
        }
    }
    return image;
}

// 8 x 8: columns 3 and 4 are B, the rest A.
QImage stripe() {
    return picture(8, 8, [](int x, int) { return x == 3 || x == 4 ? kB : kA; });
}

// 9 x 9 checker of one-pixel cells: A where x + y is even.
QImage checker() {
    return picture(9, 9, [](int x, int y) { return (x + y) % 2 == 0 ? kA : kB; });
}

using Step = std::function<void(ConstPixelRows committed, PixelRows work)>;

Step push(WarpPoint last, WarpPoint current, WarpPoint anchor, int radius) {
    return [=](ConstPixelRows committed, PixelRows work) {
        WarpKernels::pushStep(committed, work, last, current, anchor, radius);
    };
}

Step bulge(WarpPoint centre, int radius) {
    return [=](ConstPixelRows committed, PixelRows work) {
        WarpKernels::bulgeStep(committed, work, centre, radius);
    };
}

struct Pixel {
    int x;
    int y;
    QRgb value;
};

struct KernelCase {
    std::string name;
    std::function<QImage()> committed;
    Step step;
    std::vector<Pixel> expected;
};

// Parameters print as their names in test failures.
void PrintTo(const KernelCase& c, std::ostream* out) {
    *out << c.name;
}

// Rows along the warp's axis, where the sample points are worked out by hand from the rules:
// push: S = P + (A - C)(R - |P - C|) / R; bulge: S = P - 0.2 (1 - d / R)(P - C), d = |P - C|;
// each byte interpolated between its neighbours (the picture's edge pixels standing in for
// neighbours beyond it) and truncated.
std::vector<KernelCase> kernelCases() {
    return {
        // The first step of a push to the right: anchor (4, 4), finger at (5, 4), R = 4. Along
        // row 4, pixel x samples at x - k with k = (4 - |x - 5|) / 4: the stripe moves one pixel
        // right and its left edge goes soft. x = 0 lies on the disc's rim and is not written.
        {"PushMovesATwoPixelStripe",
         stripe,
         push({4, 4}, {5, 4}, {4, 4}, 4),
         {{0, 4, kUntouched},
          {1, 4, kA},              // S = 1
          {2, 4, kA},              // S = 1.75
          {3, 4, grey(120, 185)},  // S = 2.5: half A, half B
          {4, 4, kB},              // S = 3.25
          {5, 4, kB},              // S = 4: the anchor itself
          {6, 4, kA},              // S = 5.25
          {7, 4, kA},              // S = 6.5
          {4, 0, kUntouched},      // the disc's rim
          {0, 0, kUntouched}}},    // outside the disc
        // Anchor and finger at one place: every pixel samples itself.
        {"PushWithoutDisplacementKeepsThePicture",
         stripe,
         push({4, 4}, {4, 4}, {4, 4}, 4),
         {{2, 4, kA}, {3, 4, kB}, {4, 6, kB}, {6, 2, kA}, {0, 4, kUntouched}}},
        {"PushOfRadiusZeroWritesNothing",
         stripe,
         push({4, 4}, {5, 4}, {4, 4}, 0),
         {{4, 4, kUntouched}, {5, 4, kUntouched}}},
        // A radius far beyond the picture: k = (64 - |x - 5|) / 64, so the whole row moves about
        // a pixel right. x = 0 would sample at -0.92, outside the picture, and is left alone.
        {"PushWiderThanThePicture",
         stripe,
         push({4, 4}, {5, 4}, {4, 4}, 64),
         {{0, 4, kUntouched},
          {1, 4, kA},               // S = 0.0625
          {3, 4, grey(45, 124)},    // S = 2.03125: A x 0.96875 + B x 0.03125
          {4, 4, kB},               // S = 3.015625
          {6, 4, kA},               // S = 5.015625
          {3, 0, grey(51, 129)}}},  // every row moves: S = (2.0699, 0)
        // Pushing left at the right edge: anchor (6, 4), finger (5, 4). Pixel 7 samples at 7.5,
        // between itself and the edge beyond: the edge pixel stands in, so it keeps its colour
        // instead of fading to half.
        {"PushAtTheRightEdgeDrawsNoSeam",
         [] { return picture(8, 8, [](int x, int) { return x == 7 ? kB : kA; }); },
         push({6, 4}, {5, 4}, {6, 4}, 4),
         {{7, 4, kB},              // S = 7.5
          {6, 4, grey(160, 217)},  // S = 6.75: A x 0.25 + B x 0.75
          {5, 4, kA}}},            // S = 6: the anchor
        // The same pushing up at the bottom edge: anchor (4, 6), finger (4, 5).
        {"PushAtTheBottomEdgeDrawsNoSeam",
         [] { return picture(8, 8, [](int, int y) { return y == 7 ? kB : kA; }); },
         push({4, 6}, {4, 5}, {4, 6}, 4),
         {{4, 7, kB}, {4, 6, grey(160, 217)}}},
        // A bulge of R = 5 about (4, 4): along row 4 pixel 4 + j samples at 4 + j - m sign(j),
        // m = |j| x 0.2 x (1 - |j| / 5): 0.16, 0.24, 0.24, 0.16 for |j| = 1 to 4. The centre
        // has no sample point and keeps what the work buffer held.
        {"BulgeOfAChecker",
         checker,
         bulge({4, 4}, 5),
         {{4, 4, kUntouched},
          {5, 4, grey(174, 229)},  // S = 4.84: A x 0.16 + B x 0.84
          {3, 4, grey(174, 229)},  // S = 3.16: B x 0.84 + A x 0.16
          {6, 4, grey(78, 151)},   // S = 5.76: B x 0.24 + A x 0.76
          {7, 4, grey(161, 218)},  // S = 6.76: A x 0.24 + B x 0.76
          {8, 4, grey(65, 140)},   // S = 7.84: B x 0.16 + A x 0.84
          {4, 8, grey(65, 140)},   // the same down column 4
          {4, 0, grey(65, 140)},   // S = (4, 0.16)
          {0, 0, kUntouched}}},    // outside the disc
        {"BulgeOfRadiusZeroWritesNothing",
         checker,
         bulge({4, 4}, 0),
         {{4, 4, kUntouched}, {5, 4, kUntouched}}},
        // R = 50 covers the whole picture: m = |j| x 0.2 x (1 - |j| / 50).
        {"BulgeWiderThanThePicture",
         checker,
         bulge({4, 4}, 50),
         {{4, 4, kUntouched},
          {5, 4, grey(168, 224)},  // S = 4.804
          {6, 4, grey(101, 169)},  // S = 5.616
          {7, 4, grey(109, 176)},  // S = 6.436
          {8, 4, grey(157, 215)},  // S = 7.264
          {4, 1, grey(109, 176)}}},
        // A lift a quarter pixel into the last row: row 7's pixels sample at y = 7.25, between
        // the row and the edge beyond. The last row alternates A and B along x, so the values
        // are those of the checker's row above.
        {"BulgeAtTheBottomEdgeDrawsNoSeam",
         [] { return picture(9, 8, [](int x, int y) { return y == 7 && x % 2 == 1 ? kB : kA; }); },
         bulge({4, 7.25f}, 5),
         {{5, 7, grey(174, 229)}, {6, 7, grey(78, 151)}, {8, 7, grey(65, 140)}}},
    };
}

class WarpKernelsTest : public ::testing::TestWithParam<KernelCase> {};

TEST_P(WarpKernelsTest, WritesTheRulesPixels) {
    const KernelCase& c = GetParam();
    const QImage committed = c.committed();
    QImage work(committed.size(), QImage::Format_ARGB32_Premultiplied);
    work.fill(kUntouched);
    c.step(wrapArgbPixels(committed), wrapArgbPixels(work));
    for (const Pixel& p : c.expected) {
        EXPECT_EQ(work.pixel(p.x, p.y), p.value)
            << "at (" << p.x << ", " << p.y << "): " << std::hex << work.pixel(p.x, p.y)
            << " instead of " << p.value;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, WarpKernelsTest, ::testing::ValuesIn(kernelCases()),
                         [](const ::testing::TestParamInfo<KernelCase>& info) {
                             return info.param.name;
                         });

// The centre of a bulge has no sample point at all, rather than one that fails a comparison.
TEST(WarpKernelsBulge, TheCentreHasNoSamplePoint) {
    EXPECT_FALSE(WarpKernels::warpingFunctionCurrentPointR({3.5f, 2.25f}, {3.5f, 2.25f}, 10));
    const std::optional<WarpPoint> nearby =
        WarpKernels::warpingFunctionCurrentPointR({3.5f, 2.25f}, {4.5f, 2.25f}, 10);
    ASSERT_TRUE(nearby);
    EXPECT_FLOAT_EQ(nearby->x, 4.5f - 0.2f * 0.9f);
}

}  // namespace
