// Kept whole past 600 lines: one family of pure effects over a pixel's neighbourhood, sharing
// their window and edge helpers.
#include "factory/effects/NeighbourhoodEffects.h"

#include "factory/effects/EffectImages.h"
#include "factory/effects/PixelTables.h"
#include "factory/effects/RowBands.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

// Byte positions of A, R, G and B within a pixel: raw buffers hold A, R, G, B; a
// Format_ARGB32_Premultiplied image holds 0xAARRGGBB words, in memory B, G, R, A. Every pass is
// written once over a layout, so a picture is worked on in place of its own memory rather than
// turned into a buffer and back.
struct Layout {
    int a, r, g, b;
    [[nodiscard]] constexpr int colour(int c) const { return c == 0 ? r : (c == 1 ? g : b); }
};
constexpr Layout kBufferLayout{0, 1, 2, 3};
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "image words are read as little-endian bytes");
constexpr Layout kImageLayout{3, 2, 1, 0};

// Where a pass reads and writes; rows may be longer than width x 4 bytes. `alphaOr` is or-ed
// into every alpha byte copied from the source: 255 when the source is an RGB32 picture read in
// place, whose spare byte a conversion would have set to 255.
struct Frame {
    const unsigned char* in;
    std::ptrdiff_t inStride;
    unsigned char* out;
    std::ptrdiff_t outStride;
    int width;
    int height;
    unsigned char alphaOr;

    [[nodiscard]] const unsigned char* inRow(int y) const { return in + y * inStride; }
    [[nodiscard]] unsigned char* outRow(int y) const { return out + y * outStride; }
};

template <Layout L>
void copyPixel(unsigned char* to, const unsigned char* from, unsigned char alphaOr) {
    std::memcpy(to, from, 4);
    to[L.a] |= alphaOr;
}

// `count` pixels, as copyPixel copies them.
template <Layout L>
void copyPixels(unsigned char* to, const unsigned char* from, int count, unsigned char alphaOr) {
    std::memcpy(to, from, static_cast<size_t>(count) * 4);
    if (alphaOr != 0) {
        for (int x = 0; x < count; ++x) {
            to[x * 4 + L.a] |= alphaOr;
        }
    }
}

// The buffer form of a pass: a new malloc'ed buffer whose every row the pass writes.
// `pixelNanoseconds` is about what one pixel of the pass costs.
template <typename RowPass>
unsigned char* bufferThrough(const unsigned char* source, int width, int height,
                             std::int64_t pixelNanoseconds, const RowPass& pass) {
    if (source == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    const std::ptrdiff_t rowBytes = std::ptrdiff_t{width} * 4;
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(rowBytes) * height));
    if (out == nullptr) {
        return nullptr;
    }
    const Frame frame{source, rowBytes, out, rowBytes, width, height, 0};
    forEachRowBand(height, pixelNanoseconds * width,
                   [&](int first, int end) { pass(frame, first, end); });
    return out;
}

// The image form: the picture's premultiplied pixels at its whole-point size, read in place
// where they already are, into a new image whose every row the pass writes.
template <typename RowPass>
QImage imageThrough(const QImage& image, std::int64_t pixelNanoseconds, const RowPass& pass) {
    std::optional<PassImages> images = workImageWithResult(image);
    if (!images) {
        return {};
    }
    const QImage& source = images->source;
    QImage& result = images->result;
    // premultipliedWorkImage reads an RGB32 picture of ratio 1 in place.
    const bool inPlaceRgb32 =
        image.format() == QImage::Format_RGB32 && image.devicePixelRatio() == 1;
    const Frame frame{source.constBits(),
                      source.bytesPerLine(),
                      result.bits(),
                      result.bytesPerLine(),
                      source.width(),
                      source.height(),
                      static_cast<unsigned char>(inPlaceRgb32 ? 255 : 0)};
    forEachRowBand(source.height(), pixelNanoseconds * source.width(),
                   [&](int first, int end) { pass(frame, first, end); });
    return result;
}

// Toward zero; exact for every value these passes reach (far inside 32 bits), and far cheaper
// than std::trunc.
double truncated(double value) {
    return static_cast<double>(static_cast<std::int32_t>(value));
}

unsigned char clamped(double value) {
    return static_cast<unsigned char>(std::clamp(truncated(value), 0.0, 255.0));
}

// One non-zero kernel weight and the offset of the source pixel it weighs.
struct Tap {
    int dx;
    int dy;
    double weight;
};

// Scales a square kernel (row-major, side n, entry (row, col) weighing the pixel
// (x + col - origin, y + row - origin)) so that it sums to one, unless it sums to zero, and
// keeps its non-zero entries in row-major order: adding a zero product changes no truncated sum.
std::vector<Tap> normalisedTaps(const std::vector<double>& kernel, int n, int origin) {
    float sum = 0.0f;
    for (const double weight : kernel) {
        sum = static_cast<float>(sum + weight);
    }
    float scale = 1.0f;
    if (std::fabs(sum) > 1e-10 || std::isnan(sum)) {
        scale = static_cast<float>(1.0 / sum);
    }
    std::vector<Tap> taps;
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            const double weight = kernel[static_cast<size_t>(row * n + col)] * scale;
            if (weight != 0.0) {
                taps.push_back({col - origin, row - origin, weight});
            }
        }
    }
    return taps;
}

// The accumulators run over every byte of a row, alpha's too, so that each pass over them is
// one plain loop; blocks of a fixed length let the compiler turn it into vector code, with the
// same products, sums and truncations as one value at a time.
constexpr size_t kBlock = 32;

// acc[k] += weight x in[k] for k < count. Sixteen bits hold every sum when the weights'
// magnitudes add up to at most 32767 / 255, and halve the vector work.
template <typename Sum>
void multiplyAdd(Sum* __restrict acc, const unsigned char* __restrict in, Sum weight,
                 size_t count) {
    size_t k = 0;
    for (; k + kBlock <= count; k += kBlock) {
        for (size_t j = 0; j < kBlock; ++j) {
            acc[k + j] = static_cast<Sum>(acc[k + j] + weight * in[k + j]);
        }
    }
    for (; k < count; ++k) {
        acc[k] = static_cast<Sum>(acc[k] + weight * in[k]);
    }
}

// acc[k] = truncated(acc[k] + weight x in[k]) for k < count.
void truncatedMultiplyAdd(double* __restrict acc, const unsigned char* __restrict in, double weight,
                          size_t count) {
    size_t k = 0;
    for (; k + kBlock <= count; k += kBlock) {
        for (size_t j = 0; j < kBlock; ++j) {
            acc[k + j] = truncated(acc[k + j] + weight * in[k + j]);
        }
    }
    for (; k < count; ++k) {
        acc[k] = truncated(acc[k] + weight * in[k]);
    }
}

// Convolves R, G and B of the pixels with margin < x < width - margin and
// margin < y < height - margin, truncating the accumulator after every product; the rest of
// the output is the source. A row's accumulators advance one tap at a time across the whole
// row: each channel still sees its products in kernel order, and the independent chains keep
// the processor busy where one pixel's chain of truncations would stall it.
class Convolution {
public:
    Convolution(std::vector<Tap> taps, int margin)
        : taps_(std::move(taps)),
          margin_(margin),
          // Whole weights on whole values never leave anything to truncate: plain integer sums
          // give the same numbers, several times faster.
          whole_(std::all_of(taps_.begin(), taps_.end(),
                             [](const Tap& tap) {
                                 return tap.weight == std::round(tap.weight) &&
                                        std::fabs(tap.weight) < 65536.0;
                             })),
          narrow_(whole_ && std::accumulate(taps_.begin(), taps_.end(), 0.0,
                                            [](double sum, const Tap& tap) {
                                                return sum + std::fabs(tap.weight);
                                            }) *
                                    255.0 <=
                                32767.0) {}

    // About what a pixel costs, in nanoseconds.
    [[nodiscard]] std::int64_t pixelNanoseconds() const {
        const auto taps = static_cast<std::int64_t>(taps_.size());
        return narrow_ ? taps / 2 : (whole_ ? taps : taps * 3);
    }

    template <Layout L>
    void rows(const Frame& f, int first, int end) const {
        const int begin = margin_ + 1;
        const int count = f.width - 2 * margin_ - 1;
        const auto accumulators = static_cast<size_t>(std::max(count, 0)) * 4;
        std::vector<double> acc(whole_ ? 0 : accumulators);
        std::vector<std::int32_t> wholeAcc(whole_ && !narrow_ ? accumulators : 0);
        std::vector<std::int16_t> narrowAcc(narrow_ ? accumulators : 0);
        for (int y = first; y < end; ++y) {
            copyPixels<L>(f.outRow(y), f.inRow(y), f.width, f.alphaOr);
            if (count <= 0 || y <= margin_ || y >= f.height - margin_) {
                continue;
            }
            const unsigned char* centre = f.inRow(y) + begin * 4;
            unsigned char* target = f.outRow(y) + begin * 4;
            if (whole_) {
                if (narrow_) {
                    wholeSums<L>(f, centre, target, count, narrowAcc);
                } else {
                    wholeSums<L>(f, centre, target, count, wholeAcc);
                }
                continue;
            }
            std::fill(acc.begin(), acc.end(), 0.0);
            for (const Tap& tap : taps_) {
                truncatedMultiplyAdd(acc.data(), centre + tap.dy * f.inStride + tap.dx * 4,
                                     tap.weight, accumulators);
            }
            for (int i = 0; i < count; ++i) {
                for (int c = 0; c < 3; ++c) {
                    const int at = i * 4 + L.colour(c);
                    target[at] = clamped(acc[static_cast<size_t>(at)]);
                }
            }
        }
    }

private:
    // Plain integer sums over one row, clamped into the row's colour bytes.
    template <Layout L, typename Sum>
    void wholeSums(const Frame& f, const unsigned char* centre, unsigned char* target, int count,
                   std::vector<Sum>& acc) const {
        std::fill(acc.begin(), acc.end(), Sum{0});
        for (const Tap& tap : taps_) {
            multiplyAdd(acc.data(), centre + tap.dy * f.inStride + tap.dx * 4,
                        static_cast<Sum>(tap.weight), acc.size());
        }
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < 3; ++c) {
                const int at = i * 4 + L.colour(c);
                target[at] = static_cast<unsigned char>(
                    std::clamp<int>(acc[static_cast<size_t>(at)], 0, 255));
            }
        }
    }

    std::vector<Tap> taps_;
    int margin_;
    bool whole_;
    bool narrow_;
};

const Convolution& artContours() {
    static const Convolution convolution = [] {
        std::vector<double> kernel(16, -1.0);
        kernel[2 * 4 + 0] = 15.0;
        return Convolution(normalisedTaps(kernel, 4, 2), 2);
    }();
    return convolution;
}

const Convolution& darkEngraving() {
    static const Convolution convolution = [] {
        std::vector<double> kernel(64, 0.0);
        for (int i = -4; i <= 3; ++i) {
            for (int j = -4; j <= 3; ++j) {
                if (i + j != 0) {
                    continue;
                }
                const double sign = (i >= 0 && j >= 0) ? 8.0 : -8.0;
                kernel[static_cast<size_t>((i + 4) * 8 + (j + 4))] =
                    sign * std::exp(-(i * i + j * j) / 2.0) / (2.0 * std::numbers::pi);
            }
        }
        return Convolution(normalisedTaps(kernel, 8, 4), 4);
    }();
    return convolution;
}

// sums[k] += entering[k] - leaving[k] for k < count, in fixed blocks (see kBlock).
void moveSums(int* __restrict sums, const unsigned char* __restrict entering,
              const unsigned char* __restrict leaving, size_t count) {
    size_t k = 0;
    for (; k + kBlock <= count; k += kBlock) {
        for (size_t j = 0; j < kBlock; ++j) {
            sums[k + j] += entering[k + j] - leaving[k + j];
        }
    }
    for (; k < count; ++k) {
        sums[k] += entering[k] - leaving[k];
    }
}

// Each channel 255 where its 6 x 6 mean exceeds it by at least 3, else 0; the edges are black.
template <Layout L>
void colorContoursRows(const Frame& f, int first, int end) {
    // Sums over rows y - 3 .. y + 2 of every byte of a column (alpha's too: one plain loop is
    // cheaper than picking out three bytes of four), moved down one row at a time.
    const size_t rowBytes = static_cast<size_t>(f.width) * 4;
    std::vector<int> columnSums(rowBytes);
    bool summed = false;
    for (int y = first; y < end; ++y) {
        unsigned char* row = f.outRow(y);
        copyPixels<L>(row, f.inRow(y), f.width, f.alphaOr);
        const bool inside = y > 3 && y < f.height - 3;
        if (!inside) {
            for (int x = 0; x < f.width; ++x) {
                // Mean 0 here: no value lies at or below -3.
                row[x * 4 + L.r] = row[x * 4 + L.g] = row[x * 4 + L.b] = 0;
            }
            summed = false;
            continue;
        }
        if (!summed) {
            std::fill(columnSums.begin(), columnSums.end(), 0);
            for (int dy = -3; dy <= 2; ++dy) {
                const unsigned char* in = f.inRow(y + dy);
                for (size_t i = 0; i < rowBytes; ++i) {
                    columnSums[i] += in[i];
                }
            }
            summed = true;
        } else {
            moveSums(columnSums.data(), f.inRow(y + 2), f.inRow(y - 4), rowBytes);
        }
        int window[3] = {0, 0, 0};
        for (int x = 0; x < f.width; ++x) {
            unsigned char* pixel = row + x * 4;
            if (x <= 3 || x >= f.width - 3) {
                pixel[L.r] = pixel[L.g] = pixel[L.b] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const int at = L.colour(c);
                if (x == 4) {
                    window[c] = 0;
                    for (int col = 1; col <= 6; ++col) {
                        window[c] += columnSums[static_cast<size_t>(col * 4 + at)];
                    }
                } else {
                    window[c] += columnSums[static_cast<size_t>((x + 2) * 4 + at)] -
                                 columnSums[static_cast<size_t>((x - 4) * 4 + at)];
                }
                const int mean = window[c] / 36;
                unsigned char& value = pixel[at];
                value = (mean - 3 >= value) ? 255 : 0;
            }
        }
    }
}

// The pixel's number of one scatter: a stateless mix of seed and pixel index (splitmix64's
// finaliser), so every thread draws the same number for the same pixel.
std::uint32_t randomNumber(std::uint64_t seed, std::uint64_t index) {
    std::uint64_t z = seed + (index + 1) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

// Every pixel copies a random one of its (up to) 4 x 4 neighbours, all four bytes.
template <Layout L>
void glowRows(const Frame& f, int first, int end, std::uint64_t seed) {
    for (int y = first; y < end; ++y) {
        const int top = std::max(y - 2, 0);
        const int rows = std::min(y + 1, f.height - 1) - top + 1;
        unsigned char* out = f.outRow(y);
        for (int x = 0; x < f.width; ++x) {
            const int left = std::max(x - 2, 0);
            const int columns = std::min(x + 1, f.width - 1) - left + 1;
            const std::uint64_t index = static_cast<std::uint64_t>(y) * f.width + x;
            // Inside the picture the neighbourhood is always 4 x 4: a mask, not a division.
            const auto count = static_cast<std::uint32_t>(rows * columns);
            const std::uint32_t number = randomNumber(seed, index);
            const auto pick = static_cast<int>(count == 16 ? number & 15u : number % count);
            copyPixel<L>(out + x * 4, f.inRow(top + pick / columns) + (left + pick % columns) * 4,
                         f.alphaOr);
        }
    }
}

// Opaque relief: right neighbour minus own value plus 127, wrapping modulo 256.
template <Layout L>
void carveRows(const Frame& f, int first, int end) {
    for (int y = first; y < end; ++y) {
        const unsigned char* in = f.inRow(y);
        unsigned char* target = f.outRow(y);
        for (int x = 0; x + 1 < f.width; ++x) {
            target[x * 4 + L.a] = 255;
            for (int c = 0; c < 3; ++c) {
                const int at = L.colour(c);
                // Wraps modulo 256 on purpose: a steep step turns dark again.
                target[x * 4 + at] =
                    static_cast<unsigned char>(in[(x + 1) * 4 + at] - in[x * 4 + at] + 127);
            }
        }
        copyPixel<L>(target + (f.width - 1) * 4, in + (f.width - 1) * 4, f.alphaOr);
    }
}

// 0.3 R + 0.6 G + 0.1 B in double precision, summed left to right, as a float.
const ByteProducts kLuminanceR(0.3), kLuminanceG(0.6), kLuminanceB(0.1);
template <Layout L>
float luminance(const unsigned char* pixel) {
    return static_cast<float>(kLuminanceR[pixel[L.r]] + kLuminanceG[pixel[L.g]] +
                              kLuminanceB[pixel[L.b]]);
}

// Opaque black or white.
template <Layout L>
void setBlackOrWhite(unsigned char* pixel, bool black) {
    pixel[L.a] = 255;
    pixel[L.r] = pixel[L.g] = pixel[L.b] = black ? 0 : 255;
}

// Black where the luminance is below 160, else white; the last column is the source.
template <Layout L>
void woodCarveRows(const Frame& f, int first, int end) {
    for (int y = first; y < end; ++y) {
        const unsigned char* in = f.inRow(y);
        unsigned char* target = f.outRow(y);
        for (int x = 0; x + 1 < f.width; ++x) {
            setBlackOrWhite<L>(target + x * 4, luminance<L>(in + x * 4) < 160.0f);
        }
        copyPixel<L>(target + (f.width - 1) * 4, in + (f.width - 1) * 4, f.alphaOr);
    }
}

// Black where the luminance drops by more than 10 towards the lower-right neighbour, else
// white; the last row and column are the source.
template <Layout L>
void linocutRows(const Frame& f, int first, int end) {
    for (int y = first; y < end; ++y) {
        const unsigned char* in = f.inRow(y);
        unsigned char* target = f.outRow(y);
        if (y + 1 == f.height) {
            copyPixels<L>(target, in, f.width, f.alphaOr);
            continue;
        }
        const unsigned char* below = f.inRow(y + 1);
        for (int x = 0; x + 1 < f.width; ++x) {
            setBlackOrWhite<L>(
                target + x * 4,
                luminance<L>(in + x * 4) - luminance<L>(below + (x + 1) * 4) > 10.0f);
        }
        copyPixel<L>(target + (f.width - 1) * 4, in + (f.width - 1) * 4, f.alphaOr);
    }
}

// Square blocks of `block` pixels filled with their top-left pixel, over block rows
// [first, end); the last block column and row are cut at the edge.
template <Layout L>
void pixelateBlockRows(const Frame& f, int block, int first, int end) {
    for (int blockRow = first; blockRow < end; ++blockRow) {
        const int top = blockRow * block;
        const unsigned char* in = f.inRow(top);
        unsigned char* topRow = f.outRow(top);
        for (int left = 0; left < f.width; left += block) {
            const int right = std::min(left + block, f.width);
            copyPixel<L>(topRow + left * 4, in + left * 4, f.alphaOr);
            for (int x = left + 1; x < right; ++x) {
                std::memcpy(topRow + x * 4, topRow + left * 4, 4);
            }
        }
        const int bottom = std::min(top + block, f.height);
        for (int y = top + 1; y < bottom; ++y) {
            std::memcpy(f.outRow(y), topRow, static_cast<size_t>(f.width) * 4);
        }
    }
}

// The block side for a picture width and block parameter (see the header).
int pixelateBlock(int width, int height, float blockParameter) {
    const float parameter = blockParameter >= 2.0f ? blockParameter : 2.0f;  // NaN too
    const float side = (parameter / 1200.0f) * static_cast<float>(width);
    // At least one pixel, or narrow pictures would never leave the first block; a block
    // larger than the picture covers it all, however much larger.
    const int largest = std::max(width, height);
    return side >= static_cast<float>(largest) ? largest : std::max(static_cast<int>(side), 1);
}

// About what a pixel of each pass costs on one processor, in nanoseconds, for splitting rows.
constexpr std::int64_t kCopyNanoseconds = 2;
constexpr std::int64_t kCarveNanoseconds = 3;
constexpr std::int64_t kWoodCarveNanoseconds = 2;
constexpr std::int64_t kLinocutNanoseconds = 3;
constexpr std::int64_t kScatterNanoseconds = 6;
constexpr std::int64_t kContourNanoseconds = 10;

}  // namespace

unsigned char* ArtContoursImageData(const unsigned char* source, int width, int height) {
    const Convolution& convolution = artContours();
    return bufferThrough(source, width, height, convolution.pixelNanoseconds(),
                         [&](const Frame& f, int first, int end) {
                             convolution.rows<kBufferLayout>(f, first, end);
                         });
}

unsigned char* DarkEngravingImageData(const unsigned char* source, int width, int height) {
    const Convolution& convolution = darkEngraving();
    return bufferThrough(source, width, height, convolution.pixelNanoseconds(),
                         [&](const Frame& f, int first, int end) {
                             convolution.rows<kBufferLayout>(f, first, end);
                         });
}

unsigned char* ColorContoursOnBlackImageData(const unsigned char* source, int width, int height) {
    return bufferThrough(source, width, height, kContourNanoseconds,
                         colorContoursRows<kBufferLayout>);
}

unsigned char* GlowImageData(const unsigned char* source, int width, int height,
                             std::uint64_t seed) {
    return bufferThrough(source, width, height, kScatterNanoseconds,
                         [seed](const Frame& f, int first, int end) {
                             glowRows<kBufferLayout>(f, first, end, seed);
                         });
}

unsigned char* CarveImageData(const unsigned char* source, int width, int height) {
    return bufferThrough(source, width, height, kCarveNanoseconds, carveRows<kBufferLayout>);
}

unsigned char* WoodCarveImageData(const unsigned char* source, int width, int height) {
    return bufferThrough(source, width, height, kWoodCarveNanoseconds,
                         woodCarveRows<kBufferLayout>);
}

unsigned char* LinocutImageData(const unsigned char* source, int width, int height) {
    return bufferThrough(source, width, height, kLinocutNanoseconds, linocutRows<kBufferLayout>);
}

QImage getArtContours(const QImage& image) {
    const Convolution& convolution = artContours();
    return imageThrough(
        image, convolution.pixelNanoseconds(),
        [&](const Frame& f, int first, int end) { convolution.rows<kImageLayout>(f, first, end); });
}

QImage getDarkEngraving(const QImage& image) {
    const Convolution& convolution = darkEngraving();
    return imageThrough(
        image, convolution.pixelNanoseconds(),
        [&](const Frame& f, int first, int end) { convolution.rows<kImageLayout>(f, first, end); });
}

QImage getColorContoursOnBlack(const QImage& image) {
    return imageThrough(image, kContourNanoseconds, colorContoursRows<kImageLayout>);
}

QImage getGlowImage(const QImage& image, std::uint64_t seed) {
    return imageThrough(image, kScatterNanoseconds, [seed](const Frame& f, int first, int end) {
        glowRows<kImageLayout>(f, first, end, seed);
    });
}

QImage getCarveImage(const QImage& image) {
    return imageThrough(image, kCarveNanoseconds, carveRows<kImageLayout>);
}

QImage getWoodCarveImage(const QImage& image) {
    return imageThrough(image, kWoodCarveNanoseconds, woodCarveRows<kImageLayout>);
}

QImage getLinocutImage(const QImage& image) {
    return imageThrough(image, kLinocutNanoseconds, linocutRows<kImageLayout>);
}

QImage getPixelateImage(const QImage& image, float blockParameter) {
    const QImage source = premultipliedWorkImage(image);
    if (source.isNull()) {
        return {};
    }
    const int width = source.width();
    const int height = source.height();
    QImage result = newEffectImage(QSize(width, height), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull()) {
        return {};
    }
    const bool inPlaceRgb32 =
        image.format() == QImage::Format_RGB32 && image.devicePixelRatio() == 1;
    const Frame frame{source.constBits(),
                      source.bytesPerLine(),
                      result.bits(),
                      result.bytesPerLine(),
                      width,
                      height,
                      static_cast<unsigned char>(inPlaceRgb32 ? 255 : 0)};
    const int block = pixelateBlock(width, height, blockParameter);
    const int blockRows = (height + block - 1) / block;
    // Each block row writes only its own rows.
    forEachRowBand(blockRows, kCopyNanoseconds * width * block, [&](int first, int end) {
        pixelateBlockRows<kImageLayout>(frame, block, first, end);
    });
    return result;
}
