/*
 * Holds each ImageKernels routine to the OpenCV call it stands beside, byte for byte, on random
 * pixel rows of several shapes, into a separate target and, where a kernel allows it, in place.
 * Rows owns the bytes, fills each row's pixels from a seeded generator and leaves the bytes past
 * them at kPadding, so a write beyond a row shows; pixels() lends the kernel a view and mat()
 * gives OpenCV a copy. kernels() lists the pairs, kernelCases() crosses them with shapes and
 * placements for a parameterised suite, and a second suite feeds rgbToHsv rows it must refuse. The
 * last tests check that parallelFor hands out each index exactly once and rethrows, and that
 * threadCount follows OpenCV's setting.
 */
#include "factory/effects/ImageKernels.h"

#include "factory/effects/PixelTables.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/OpenCvViews.h"

namespace {

using testsupport::matOf;
using testsupport::rowsOf;

// Fill value for every byte past a row's pixels; any other value there after a kernel ran means it
// wrote outside its rows.
constexpr uchar kPadding = 0xab;

// Rows of random bytes in memory of their own, `padding` bytes past each row's pixels (set to
// kPadding, so a kernel that writes past a row shows).
struct Rows {
    // The stride is width * channels + padding: 67 pixels of 3 channels with 5 padding bytes give
    // 206 bytes a row, and bytes starts as stride * height copies of kPadding before the pixels
    // are overwritten.
    Rows(int width, int height, int channels, int padding, unsigned seed)
        : width(width),
          height(height),
          channels(channels),
          stride(width * channels + padding),
          bytes(static_cast<size_t>(stride) * static_cast<size_t>(height), kPadding) {
        // A fixed seed makes each case's input the same on every run, so a failure repeats.
        std::mt19937 random(seed);
        for (int y = 0; y < height; ++y) {
            for (int i = 0; i < width * channels; ++i) {
                bytes[static_cast<size_t>(y * stride + i)] = static_cast<uchar>(random());
            }
        }
    }
    // A view into bytes, not a copy; a kernel writing through it changes this Rows.
    PixelRows pixels() { return {bytes.data(), stride, width, height, channels}; }
    // The pixels as a Mat of their own, for OpenCV's reference.
    cv::Mat mat() { return matOf(pixels()).clone(); }

    // Member order matters: the constructor sizes bytes from stride, so stride must stay declared
    // before bytes and be set first.
    int width, height, channels, stride;
    std::vector<uchar> bytes;
};

// Every entry comes from a generator seeded with seed, so the four tables below differ from each
// other but stay the same across runs.
ChannelTable randomTable(unsigned seed) {
    std::mt19937 random(seed);
    ChannelTable table{};
    for (auto& entry : table) {
        entry = static_cast<std::uint8_t>(random());
    }
    return table;
}

// One table per channel; LookUp3 uses the first three, LookUp4 all four.
const ChannelTable kFirst = randomTable(1), kSecond = randomTable(2), kThird = randomTable(3),
                   kFourth = randomTable(4);

// OpenCV's own tables, entry by entry, so that the layout of pixelTableOf is checked too.
cv::Mat cvTable3() {
    // Entry i holds kFirst[i], kSecond[i] and kThird[i] in channels 0, 1 and 2, so cv::LUT maps
    // each channel through its own table.
    cv::Mat table(1, 256, CV_8UC3);
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<size_t>(i);
        table.at<cv::Vec3b>(i) = cv::Vec3b(kFirst[v], kSecond[v], kThird[v]);
    }
    return table;
}
cv::Mat cvTable4() {
    cv::Mat table(1, 256, CV_8UC4);
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<size_t>(i);
        table.at<cv::Vec4b>(i) = cv::Vec4b(kFirst[v], kSecond[v], kThird[v], kFourth[v]);
    }
    return table;
}

// sourceChannels and targetChannels size the random rows; canWorkInPlace adds a case where ours
// reads and writes the same Rows. ours answers false on refusal, and openCv writes the reference
// into out.
struct Kernel {
    const char* name;
    int sourceChannels;
    int targetChannels;
    bool canWorkInPlace;
    std::function<bool(ConstPixelRows, PixelRows)> ours;
    std::function<void(const cv::Mat&, cv::Mat&)> openCv;
};

const std::vector<Kernel>& kernels() {
    // Built once and kept static, because each KernelCase holds a pointer into this vector.
    static const std::vector<Kernel> list{
        {"BgraToRgb", 4, 3, false, ImageKernels::bgraToRgb,
         [](const cv::Mat& in, cv::Mat& out) { cv::cvtColor(in, out, cv::COLOR_BGRA2RGB); }},
        {"RgbToHsv", 3, 3, true, ImageKernels::rgbToHsv,
         [](const cv::Mat& in, cv::Mat& out) { cv::cvtColor(in, out, cv::COLOR_RGB2HSV); }},
        {"HsvToRgb", 3, 3, true, ImageKernels::hsvToRgb,
         [](const cv::Mat& in, cv::Mat& out) { cv::cvtColor(in, out, cv::COLOR_HSV2RGB); }},
        {"LookUp3", 3, 3, true,
         [](ConstPixelRows in, PixelRows out) {
             return ImageKernels::lookUp(in, out, pixelTableOf(kFirst, kSecond, kThird));
         },
         [](const cv::Mat& in, cv::Mat& out) { cv::LUT(in, cvTable3(), out); }},
        {"LookUp4", 4, 4, true,
         [](ConstPixelRows in, PixelRows out) {
             return ImageKernels::lookUp(in, out, pixelTableOf(kFirst, kSecond, kThird, kFourth));
         },
         [](const cv::Mat& in, cv::Mat& out) { cv::LUT(in, cvTable4(), out); }},
        {"GaussianBlur7x7", 3, 3, false, ImageKernels::gaussianBlur7x7,
         [](const cv::Mat& in, cv::Mat& out) {
             // Replicated borders and sigma 0, so OpenCV derives sigma from the 7 x 7 size; the
             // kernel's edge pixels must match this.
             cv::GaussianBlur(in, out, cv::Size(7, 7), 0, 0, cv::BORDER_REPLICATE);
         }},
        {"MedianBlur9x9", 3, 3, false, ImageKernels::medianBlur9x9,
         [](const cv::Mat& in, cv::Mat& out) { cv::medianBlur(in, out, 9); }},
    };
    return list;
}

struct Shape {
    int width;
    int height;
    int padding;  // bytes past each row
};

enum class Placement { Separate, InPlace };

struct KernelCase {
    const Kernel* kernel;
    Shape shape;
    Placement placement;
};

std::vector<KernelCase> kernelCases() {
    // One pixel; odd widths, whose last pixels OpenCV handles past its vector blocks; rows with
    // bytes past their pixels; a picture large enough for OpenCV to split it over its threads.
    const Shape shapes[] = {{1, 1, 0},  {7, 3, 0},     {37, 23, 0},
                            {67, 9, 5}, {203, 97, 13}, {1201, 901, 0}};
    // Each kernel gets a Separate case per shape and an InPlace one too when it can work in place:
    // 7 kernels times 6 shapes plus 4 in-place kernels times 6 shapes give 66 cases.
    std::vector<KernelCase> cases;
    for (const Kernel& kernel : kernels()) {
        for (const Shape& shape : shapes) {
            cases.push_back({&kernel, shape, Placement::Separate});
            if (kernel.canWorkInPlace) {
                cases.push_back({&kernel, shape, Placement::InPlace});
            }
        }
    }
    return cases;
}

class ImageKernelsMatchOpenCvTest : public ::testing::TestWithParam<KernelCase> {};

TEST_P(ImageKernelsMatchOpenCvTest, ByteForByte) {
    const auto& [kernel, shape, placement] = GetParam();
    Rows source(shape.width, shape.height, kernel->sourceChannels, shape.padding, 7);
    // The reference input is copied out before the kernel runs; in place, the kernel overwrites
    // source, so OpenCV needs its own copy.
    const cv::Mat input = source.mat();
    cv::Mat expected;
    kernel->openCv(input, expected);

    // The separate target is seeded differently, so any pixel the kernel fails to write keeps
    // random bytes and shows in the comparison.
    Rows separate(shape.width, shape.height, kernel->targetChannels, shape.padding, 8);
    // In place, the kernel reads and writes the same bytes, and the padding check below runs over
    // source.
    Rows& target = placement == Placement::InPlace ? source : separate;
    ASSERT_TRUE(kernel->ours(source.pixels(), target.pixels()));
    const PixelRows written = target.pixels();
    // NORM_INF is the largest absolute difference between any two bytes, so 0 means every byte
    // agrees.
    EXPECT_EQ(cv::norm(matOf(written), expected, cv::NORM_INF), 0.0);
    // Then every byte from the end of a row's pixels up to its stride must still hold kPadding.
    for (int y = 0; y < written.height; ++y) {
        for (int i = written.width * written.channels; i < written.stride; ++i) {
            ASSERT_EQ(written.row(y)[i], kPadding) << "row " << y << ", byte " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ImageKernelsTest, ImageKernelsMatchOpenCvTest,
                         ::testing::ValuesIn(kernelCases()),
                         [](const ::testing::TestParamInfo<KernelCase>& info) {
                             const KernelCase& c = info.param;
                             std::string name = std::string(c.kernel->name) + "_" +
                                                std::to_string(c.shape.width) + "x" +
                                                std::to_string(c.shape.height);
                             if (c.shape.padding > 0) {
                                 name += "_Padded";
                             }
                             return c.placement == Placement::InPlace ? name + "_InPlace" : name;
                         });

// Rows a kernel cannot take: refused with false and a logged line, the target left alone, and
// OpenCV's own refusals kept inside the module.
struct Misfit {
    const char* name;
    Shape source;
    int sourceChannels;
    Shape target;
    int strideCut;  // bytes taken off the source stride, below what a row needs
};

class ImageKernelsRefuseTest : public ::testing::TestWithParam<Misfit> {};

TEST_P(ImageKernelsRefuseTest, RgbToHsvReturnsFalseAndLogs) {
    const Misfit& misfit = GetParam();
    // Both Rows are sized from the Misfit, the target always with three channels; only the
    // source's channels and stride vary between cases.
    Rows source(misfit.source.width, misfit.source.height, misfit.sourceChannels, 0, 3);
    Rows target(misfit.target.width, misfit.target.height, 3, 0, 4);
    // A copy of the target's bytes, to prove that a refusal writes nothing.
    const std::vector<uchar> before = target.bytes;
    ConstPixelRows in = source.pixels();
    // RowsShorterThanTheirPixels cuts one byte: 8 pixels of 3 channels need 24 bytes a row, but
    // the stride then says 23.
    in.stride -= misfit.strideCut;
    LogCapture log;
    EXPECT_FALSE(ImageKernels::rgbToHsv(in, target.pixels()));
    EXPECT_EQ(target.bytes, before);
    // Exactly one line, marked as an error, whatever the reason for refusing.
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("Error: ")));
}

INSTANTIATE_TEST_SUITE_P(
    ImageKernelsTest, ImageKernelsRefuseTest,
    ::testing::Values(Misfit{"OtherHeight", {8, 4, 0}, 3, {8, 3, 0}, 0},
                      Misfit{"OtherWidth", {8, 4, 0}, 3, {9, 4, 0}, 0},
                      Misfit{"FourChannels", {8, 4, 0}, 4, {8, 4, 0}, 0},
                      Misfit{"RowsShorterThanTheirPixels", {8, 4, 0}, 3, {8, 4, 0}, 1},
                      Misfit{"NoPixels", {0, 4, 0}, 3, {0, 4, 0}, 0}),
    [](const ::testing::TestParamInfo<Misfit>& info) { return std::string(info.param.name); });

TEST(ImageKernelsTest, ParallelForRunsEveryIndexOnceForAnyStripes) {
    struct Range {
        int begin;
        int end;
    };
    // Empty, one-index, long and negative-start ranges, each with zero, negative, one, a few and
    // far more stripes than indexes.
    for (const Range range : {Range{0, 0}, Range{0, 1}, Range{5, 1000}, Range{-3, 40}}) {
        for (const double stripes : {0.0, -1.0, 1.0, 3.0, 5000.0}) {
            SCOPED_TRACE(std::to_string(range.begin) + ".." + std::to_string(range.end) + " in " +
                         std::to_string(stripes));
            const int count = range.end - range.begin;
            // One counter per index, atomic because parts may run on several threads at once.
            std::vector<std::atomic<int>> hits(static_cast<size_t>(count));
            std::atomic<bool> outside = false;
            ImageKernels::parallelFor(
                range.begin, range.end,
                [&](int first, int end) {
                    // A part outside the range or empty is recorded and skipped, so it cannot
                    // index past hits.
                    if (first < range.begin || end > range.end || first >= end) {
                        outside = true;
                        return;
                    }
                    for (int i = first; i < end; ++i) {
                        ++hits[static_cast<size_t>(i - range.begin)];
                    }
                },
                stripes);
            EXPECT_FALSE(outside);
            for (int i = 0; i < count; ++i) {
                // Each index exactly once: a missed index leaves 0, an overlap of two parts gives
                // 2.
                ASSERT_EQ(hits[static_cast<size_t>(i)], 1) << "index " << range.begin + i;
            }
        }
    }
}

TEST(ImageKernelsTest, AnExceptionOfAPartReachesTheCaller) {
    // Indexes 0 to 63 in 8 stripes; only the part holding index 40 throws, and EXPECT_THROW needs
    // that same std::out_of_range back on the calling thread.
    EXPECT_THROW(ImageKernels::parallelFor(
                     0, 64,
                     [](int first, int end) {
                         if (first <= 40 && 40 < end) {
                             throw std::out_of_range("index 40");
                         }
                     },
                     8),
                 std::out_of_range);
}

TEST(ImageKernelsTest, ThreadCountIsOpenCvsOwn) {
    // The current count is kept and set back at the end, so later tests run with the threads they
    // had before.
    const int threads = cv::getNumThreads();
    EXPECT_EQ(ImageKernels::threadCount(), threads);
    cv::setNumThreads(1);
    EXPECT_EQ(ImageKernels::threadCount(), 1);
    cv::setNumThreads(threads);
}

}  // namespace
