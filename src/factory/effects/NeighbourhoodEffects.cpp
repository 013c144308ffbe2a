#include "factory/effects/NeighbourhoodEffects.h"

#include "shell/image/ImageData.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace {

struct FreeDeleter {
    void operator()(unsigned char* buffer) const { std::free(buffer); }
};
using BufferPtr = std::unique_ptr<unsigned char, FreeDeleter>;

size_t bufferBytes(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

// A new buffer of the source's size: a copy of it, or left for the pass to fill.
enum class Start { CopyOfSource, Unfilled };
unsigned char* newBuffer(const unsigned char* source, int width, int height, Start start) {
    if (source == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    auto* out = static_cast<unsigned char*>(std::malloc(bufferBytes(width, height)));
    if (out != nullptr && start == Start::CopyOfSource) {
        std::memcpy(out, source, bufferBytes(width, height));
    }
    return out;
}

// Every output pixel depends only on the source, so rows may run in any order.
template <typename RowPass>
void forEachRow(int height, const RowPass& pass) {
    cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            pass(y);
        }
    });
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

// Sums weight x value over the taps for R, G and B of `count` pixels from `centre` on.
void accumulateWhole(const unsigned char* centre, std::ptrdiff_t rowBytes, int count,
                     const std::vector<Tap>& taps, std::int32_t* acc) {
    std::fill(acc, acc + std::ptrdiff_t{count} * 3, 0);
    for (const Tap& tap : taps) {
        const unsigned char* in = centre + tap.dy * rowBytes + tap.dx * 4;
        const auto weight = static_cast<std::int32_t>(tap.weight);
        for (int i = 0; i < count; ++i) {
            acc[i * 3] += weight * in[i * 4 + 1];
            acc[i * 3 + 1] += weight * in[i * 4 + 2];
            acc[i * 3 + 2] += weight * in[i * 4 + 3];
        }
    }
}

// Convolves R, G and B of the pixels with margin < x < width - margin and
// margin < y < height - margin, truncating the accumulator after every product; the rest of
// the output stays the source. A row's accumulators advance one tap at a time across the whole
// row: each channel still sees its products in kernel order, and the independent chains keep
// the processor busy where one pixel's chain of truncations would stall it.
unsigned char* convolved(const unsigned char* source, int width, int height,
                         const std::vector<Tap>& taps, int margin) {
    unsigned char* out = newBuffer(source, width, height, Start::CopyOfSource);
    if (out == nullptr || width <= 2 * margin + 1) {
        return out;
    }
    const std::ptrdiff_t rowBytes = std::ptrdiff_t{width} * 4;
    const int first = margin + 1;
    const int count = width - 2 * margin - 1;
    // Whole weights on whole values never leave anything to truncate: plain integer sums give
    // the same numbers, several times faster.
    const bool whole = std::all_of(taps.begin(), taps.end(), [](const Tap& tap) {
        return tap.weight == std::round(tap.weight) && std::fabs(tap.weight) < 65536.0;
    });
    cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& rows) {
        const auto accumulators = static_cast<size_t>(count) * 3;
        std::vector<double> acc(whole ? 0 : accumulators);
        std::vector<std::int32_t> wholeAcc(whole ? accumulators : 0);
        for (int y = std::max(rows.start, margin + 1); y < std::min(rows.end, height - margin);
             ++y) {
            const unsigned char* centre = source + y * rowBytes + first * 4;
            unsigned char* target = out + y * rowBytes + first * 4;
            if (whole) {
                accumulateWhole(centre, rowBytes, count, taps, wholeAcc.data());
                for (size_t i = 0; i < wholeAcc.size(); ++i) {
                    target[i / 3 * 4 + 1 + i % 3] =
                        static_cast<unsigned char>(std::clamp(wholeAcc[i], 0, 255));
                }
                continue;
            }
            std::fill(acc.begin(), acc.end(), 0.0);
            for (const Tap& tap : taps) {
                const unsigned char* in = centre + tap.dy * rowBytes + tap.dx * 4;
                for (int i = 0; i < count; ++i) {
                    for (int c = 0; c < 3; ++c) {
                        double& sum = acc[static_cast<size_t>(i * 3 + c)];
                        sum = truncated(sum + tap.weight * in[i * 4 + 1 + c]);
                    }
                }
            }
            for (int i = 0; i < count; ++i) {
                for (int c = 0; c < 3; ++c) {
                    target[i * 4 + 1 + c] = clamped(acc[static_cast<size_t>(i * 3 + c)]);
                }
            }
        }
    });
    return out;
}

// The pixel's number of one scatter: a stateless mix of seed and pixel index (splitmix64's
// finaliser), so every thread draws the same number for the same pixel.
std::uint32_t randomNumber(std::uint64_t seed, std::uint64_t index) {
    std::uint64_t z = seed + (index + 1) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

float luminance(const unsigned char* pixel) {
    return static_cast<float>(0.3 * pixel[1] + 0.6 * pixel[2] + 0.1 * pixel[3]);
}

void setBlack(unsigned char* pixel) {
    pixel[0] = 255;
    pixel[1] = pixel[2] = pixel[3] = 0;
}

void setWhite(unsigned char* pixel) {
    std::memset(pixel, 255, 4);
}

QSize workSize(const QImage& image) {
    const QSizeF points = image.deviceIndependentSize();
    return {static_cast<int>(points.width()), static_cast<int>(points.height())};
}

// The image's raw buffer through one buffer function, back into an image.
template <typename BufferFunction>
QImage throughBuffer(const QImage& image, const BufferFunction& function) {
    const BufferPtr source(getImageData(image));
    if (!source) {
        return {};
    }
    const QSize size = workSize(image);
    const BufferPtr result(function(source.get(), size.width(), size.height()));
    return createImageWithData(result.get(), size.width(), size.height());
}

}  // namespace

unsigned char* ArtContoursImageData(const unsigned char* source, int width, int height) {
    std::vector<double> kernel(16, -1.0);
    kernel[2 * 4 + 0] = 15.0;
    return convolved(source, width, height, normalisedTaps(kernel, 4, 2), 2);
}

unsigned char* DarkEngravingImageData(const unsigned char* source, int width, int height) {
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
    return convolved(source, width, height, normalisedTaps(kernel, 8, 4), 4);
}

unsigned char* ColorContoursOnBlackImageData(const unsigned char* source, int width, int height) {
    unsigned char* out = newBuffer(source, width, height, Start::CopyOfSource);
    if (out == nullptr) {
        return nullptr;
    }
    const std::ptrdiff_t rowBytes = std::ptrdiff_t{width} * 4;
    forEachRow(height, [&](int y) {
        unsigned char* row = out + y * rowBytes;
        const bool inside = y > 3 && y < height - 3;
        // Sums of each channel over rows y - 3 .. y + 2, per column.
        std::vector<int> columnSums(inside ? static_cast<size_t>(width) * 3 : 0, 0);
        for (int dy = -3; inside && dy <= 2; ++dy) {
            const unsigned char* in = source + (y + dy) * rowBytes;
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    columnSums[static_cast<size_t>(x * 3 + c)] += in[x * 4 + 1 + c];
                }
            }
        }
        int window[3] = {0, 0, 0};
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = row + x * 4;
            if (!inside || x <= 3 || x >= width - 3) {
                // Mean 0 here: no value lies at or below -3.
                pixel[1] = pixel[2] = pixel[3] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                if (x == 4) {
                    window[c] = 0;
                    for (int col = 1; col <= 6; ++col) {
                        window[c] += columnSums[static_cast<size_t>(col * 3 + c)];
                    }
                } else {
                    window[c] += columnSums[static_cast<size_t>((x + 2) * 3 + c)] -
                                 columnSums[static_cast<size_t>((x - 4) * 3 + c)];
                }
                const int mean = window[c] / 36;
                pixel[1 + c] = (mean - 3 >= pixel[1 + c]) ? 255 : 0;
            }
        }
    });
    return out;
}

unsigned char* GlowImageData(const unsigned char* source, int width, int height,
                             std::uint64_t seed) {
    unsigned char* out = newBuffer(source, width, height, Start::Unfilled);
    if (out == nullptr) {
        return nullptr;
    }
    const std::ptrdiff_t rowBytes = std::ptrdiff_t{width} * 4;
    forEachRow(height, [&](int y) {
        const int top = std::max(y - 2, 0);
        const int rows = std::min(y + 1, height - 1) - top + 1;
        for (int x = 0; x < width; ++x) {
            const int left = std::max(x - 2, 0);
            const int columns = std::min(x + 1, width - 1) - left + 1;
            const std::uint64_t index = static_cast<std::uint64_t>(y) * width + x;
            const auto pick = static_cast<int>(randomNumber(seed, index) %
                                               static_cast<std::uint32_t>(rows * columns));
            const unsigned char* candidate =
                source + (top + pick / columns) * rowBytes + (left + pick % columns) * 4;
            std::memcpy(out + y * rowBytes + x * 4, candidate, 4);
        }
    });
    return out;
}

unsigned char* CarveImageData(const unsigned char* source, int width, int height) {
    unsigned char* out = newBuffer(source, width, height, Start::Unfilled);
    if (out == nullptr) {
        return nullptr;
    }
    const std::ptrdiff_t rowBytes = std::ptrdiff_t{width} * 4;
    forEachRow(height, [&](int y) {
        const unsigned char* in = source + y * rowBytes;
        unsigned char* target = out + y * rowBytes;
        for (int x = 0; x + 1 < width; ++x) {
            target[x * 4] = 255;
            for (int c = 1; c <= 3; ++c) {
                // Wraps modulo 256 on purpose: a steep step turns dark again.
                target[x * 4 + c] =
                    static_cast<unsigned char>(in[(x + 1) * 4 + c] - in[x * 4 + c] + 127);
            }
        }
        std::memcpy(target + (width - 1) * 4, in + (width - 1) * 4, 4);
    });
    return out;
}

unsigned char* WoodCarveImageData(const unsigned char* source, int width, int height) {
    unsigned char* out = newBuffer(source, width, height, Start::Unfilled);
    if (out == nullptr) {
        return nullptr;
    }
    const std::ptrdiff_t rowBytes = std::ptrdiff_t{width} * 4;
    forEachRow(height, [&](int y) {
        const unsigned char* in = source + y * rowBytes;
        unsigned char* target = out + y * rowBytes;
        for (int x = 0; x + 1 < width; ++x) {
            if (luminance(in + x * 4) < 160.0f) {
                setBlack(target + x * 4);
            } else {
                setWhite(target + x * 4);
            }
        }
        std::memcpy(target + (width - 1) * 4, in + (width - 1) * 4, 4);
    });
    return out;
}

unsigned char* LinocutImageData(const unsigned char* source, int width, int height) {
    unsigned char* out = newBuffer(source, width, height, Start::Unfilled);
    if (out == nullptr) {
        return nullptr;
    }
    const std::ptrdiff_t rowBytes = std::ptrdiff_t{width} * 4;
    forEachRow(height, [&](int y) {
        const unsigned char* in = source + y * rowBytes;
        unsigned char* target = out + y * rowBytes;
        if (y + 1 == height) {
            std::memcpy(target, in, static_cast<size_t>(rowBytes));
            return;
        }
        for (int x = 0; x + 1 < width; ++x) {
            if (luminance(in + x * 4) - luminance(in + rowBytes + (x + 1) * 4) > 10.0f) {
                setBlack(target + x * 4);
            } else {
                setWhite(target + x * 4);
            }
        }
        std::memcpy(target + (width - 1) * 4, in + (width - 1) * 4, 4);
    });
    return out;
}

QImage getArtContours(const QImage& image) {
    return throughBuffer(image, ArtContoursImageData);
}

QImage getDarkEngraving(const QImage& image) {
    return throughBuffer(image, DarkEngravingImageData);
}

QImage getColorContoursOnBlack(const QImage& image) {
    return throughBuffer(image, ColorContoursOnBlackImageData);
}

QImage getGlowImage(const QImage& image, std::uint64_t seed) {
    return throughBuffer(image, [seed](const unsigned char* source, int width, int height) {
        return GlowImageData(source, width, height, seed);
    });
}

QImage getCarveImage(const QImage& image) {
    return throughBuffer(image, CarveImageData);
}

QImage getWoodCarveImage(const QImage& image) {
    return throughBuffer(image, WoodCarveImageData);
}

QImage getLinocutImage(const QImage& image) {
    return throughBuffer(image, LinocutImageData);
}

QImage getPixelateImage(const QImage& image, float blockParameter) {
    const BufferPtr buffer(getImageData(image));
    if (!buffer) {
        return {};
    }
    const QSize size = workSize(image);
    const int width = size.width();
    const int height = size.height();
    const float parameter = blockParameter >= 2.0f ? blockParameter : 2.0f;  // NaN too
    const float side = (parameter / 1200.0f) * static_cast<float>(width);
    // At least one pixel, or narrow pictures would never leave the first block; a block
    // larger than the picture covers it all, however much larger.
    const int largest = std::max(width, height);
    const int block =
        side >= static_cast<float>(largest) ? largest : std::max(static_cast<int>(side), 1);

    // In place: each block row reads only its own top row, and each block its own top-left
    // pixel before anything overwrites it.
    unsigned char* pixels = buffer.get();
    const std::ptrdiff_t rowBytes = std::ptrdiff_t{width} * 4;
    const int blockRows = (height + block - 1) / block;
    forEachRow(blockRows, [&](int blockRow) {
        const int top = blockRow * block;
        unsigned char* topRow = pixels + top * rowBytes;
        for (int left = 0; left < width; left += block) {
            const int right = std::min(left + block, width);
            for (int x = left + 1; x < right; ++x) {
                std::memcpy(topRow + x * 4, topRow + left * 4, 4);
            }
        }
        const int bottom = std::min(top + block, height);
        for (int y = top + 1; y < bottom; ++y) {
            std::memcpy(pixels + y * rowBytes, topRow, static_cast<size_t>(rowBytes));
        }
    });
    return createImageWithData(pixels, width, height);
}
