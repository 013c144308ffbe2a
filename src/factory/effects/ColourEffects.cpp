// The colour-mapping effects: fixed tables, colour temperature, hue, auto level and the two
// colour matrices.
#include "factory/effects/EffectImages.h"
#include "factory/effects/ImageKernels.h"
#include "factory/effects/OpenCvBridge.h"
#include "factory/effects/PixelEffects.h"
#include "factory/effects/PixelTables.h"
#include "factory/effects/RowBands.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

const ChannelTable kInvert = makeChannelTable([](int i) { return clampToByte(255 - i); });

// floor(2.5 i) - 191, computed in fixed point as the night-vision and burnt tables share it.
constexpr int burnValue(int i) {
    return ((2560 * i) >> 10) - 191;
}

ChannelTable constantTable(std::uint8_t value) {
    ChannelTable table{};
    table.fill(value);
    return table;
}

// About what a pixel costs on one processor, in nanoseconds, for splitting rows (the first
// touch of fresh memory included).
constexpr std::int64_t kSepiaNanoseconds = 8;
constexpr std::int64_t kFashionNanoseconds = 8;
constexpr std::int64_t kRgbNanoseconds = 2;
constexpr std::int64_t kHueNanoseconds = 4;
constexpr std::int64_t kCountNanoseconds = 2;

// Runs `pixelFunction` over every pixel (0xAARRGGBB, premultiplied) of a copy of the picture,
// large pictures in bands of rows over the processors; `pixelNanoseconds` is about what one
// pixel costs.
template <typename PixelFunction>
QImage mapPixels(const QImage& image, std::int64_t pixelNanoseconds, PixelFunction pixelFunction) {
    std::optional<PassImages> images = workImageWithResult(image);
    if (!images) {
        return {};
    }
    const QImage& source = images->source;
    QImage& result = images->result;
    const int width = source.width();
    uchar* const target = result.bits();
    const qsizetype stride = result.bytesPerLine();
    forEachRowBand(source.height(), std::int64_t{width} * pixelNanoseconds,
                   [&](int first, int end) {
                       for (int y = first; y < end; ++y) {
                           const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
                           auto* out = reinterpret_cast<QRgb*>(target + y * stride);
                           for (int x = 0; x < width; ++x) {
                               out[x] = pixelFunction(in[x]);
                           }
                       }
                   });
    return result;
}

// The picture as the OpenCV bridge reads it (an RGB888 picture of ratio 1 as it is, else
// premultipliedAtPointSize) and a new RGB888 picture of its size. Nothing when either cannot be
// made.
std::optional<PassImages> bridgeImageWithResult(const QImage& image) {
    if (image.isNull()) {
        return std::nullopt;
    }
    const bool packed = image.format() == QImage::Format_RGB888 && image.devicePixelRatio() == 1;
    PassImages pass{packed ? image : premultipliedAtPointSize(image), {}};
    if (pass.source.isNull()) {
        return std::nullopt;
    }
    pass.result = newEffectImage(pass.source.size(), QImage::Format_RGB888);
    if (pass.result.isNull()) {
        return std::nullopt;
    }
    return pass;
}

// Runs `colour(r, g, b, out)` over every pixel of the picture as the OpenCV bridge reads it
// (premultiplied colour, alpha dropped), writing three bytes R, G, B per pixel of a new opaque
// RGB888 picture: the bridge's round trip without its two copies.
template <typename ColourFunction>
QImage mapToRgb888(const QImage& image, ColourFunction colour) {
    std::optional<PassImages> images = bridgeImageWithResult(image);
    if (!images) {
        return {};
    }
    const QImage& source = images->source;
    QImage& result = images->result;
    // An RGB888 picture is read as it is.
    const bool packed = source.format() == QImage::Format_RGB888;
    const int width = source.width();
    uchar* const target = result.bits();
    const qsizetype stride = result.bytesPerLine();
    forEachRowBand(source.height(), std::int64_t{width} * kRgbNanoseconds, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            uchar* out = target + y * stride;
            if (packed) {
                const uchar* in = source.constScanLine(y);
                for (int x = 0; x < width; ++x) {
                    colour(in[3 * x], in[3 * x + 1], in[3 * x + 2], out + 3 * x);
                }
            } else {
                const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
                for (int x = 0; x < width; ++x) {
                    colour(qRed(in[x]), qGreen(in[x]), qBlue(in[x]), out + 3 * x);
                }
            }
        }
    });
    return result;
}

// The sepia matrix's products: 0.393 r + 0.769 g + 0.189 b and so on, summed left to right.
const ByteProducts kSepiaRR(0.393), kSepiaRG(0.769), kSepiaRB(0.189);
const ByteProducts kSepiaGR(0.349), kSepiaGG(0.686), kSepiaGB(0.168);
const ByteProducts kSepiaBR(0.272), kSepiaBG(0.534), kSepiaBB(0.131);

// The sepia matrix of one pixel, from the old values, in double precision: 0x00RRGGBB. One
// word rather than three bytes, which the processor would have to put together again.
inline quint32 sepia(int r, int g, int b) {
    const auto limit = [](double v) {
        return static_cast<quint32>(std::min(255, static_cast<int>(v)));
    };
    return limit(kSepiaRR[r] + kSepiaRG[g] + kSepiaRB[b]) << 16 |
           limit(kSepiaGR[r] + kSepiaGG[g] + kSepiaGB[b]) << 8 |
           limit(kSepiaBR[r] + kSepiaBG[g] + kSepiaBB[b]);
}

// The 5.5 % cut table of one channel's histogram.
ChannelTable autoLevelTable(const std::array<std::uint64_t, 256>& counts, std::uint64_t cut) {
    int lo = 0;
    for (int v = 0; v < 255; ++v) {
        if (counts[static_cast<size_t>(v)] != 0) {
            lo = v;
            break;
        }
    }
    int hi = 255;
    for (int v = 255; v > 0; --v) {
        if (counts[static_cast<size_t>(v)] != 0) {
            hi = v;
            break;
        }
    }
    int low = 0;
    std::uint64_t sum = 0;
    for (int k = lo; k < hi; ++k) {
        sum += counts[static_cast<size_t>(k)];
        if (sum >= cut) {
            low = k;
            break;
        }
    }
    int high = 255;
    sum = 0;
    for (int k = hi; k > lo; --k) {
        sum += counts[static_cast<size_t>(k)];
        if (sum >= cut) {
            high = k;
            break;
        }
    }
    const int range = high - low;
    return makeChannelTable([&](int i) {
        if (range == 0) {
            return i > low ? std::uint8_t{255} : std::uint8_t{0};
        }
        const float scaled = static_cast<float>((i - low) * 255) / static_cast<float>(range);
        return clampToByte(static_cast<int>(scaled));
    });
}

}  // namespace

QImage getSolarizeImage(const QImage& image) {
    static const ChannelTable table =
        makeChannelTable([](int i) { return clampToByte(i <= 80 ? i : 255 - i); });
    return applyChannelTables(image, table, table, table);
}

QImage getReduceColors(const QImage& image) {
    static const ChannelTable table =
        makeChannelTable([](int i) { return clampToByte(40 * (i / 40)); });
    return applyChannelTables(image, table, table, table);
}

QImage InvertedImage(const QImage& image) {
    return applyChannelTables(image, kInvert, kInvert, kInvert);
}

QImage getXRayImage(const QImage& image) {
    static const ChannelTable blue = constantTable(180);
    return applyChannelTables(image, kInvert, kInvert, blue);
}

QImage getNightVisionImage(const QImage& image) {
    static const ChannelTable ten = constantTable(10);
    static const ChannelTable green = makeChannelTable([](int i) {
        const int v = burnValue(i);
        return v <= 9 ? std::uint8_t{0} : clampToByte(v);
    });
    return applyChannelTables(image, ten, green, ten);
}

QImage getBurntColors(const QImage& image) {
    static const ChannelTable table =
        makeChannelTable([](int i) { return clampToByte(burnValue(i)); });
    return mapToRgb888(image, [](int r, int g, int b, uchar* out) {
        out[0] = table[static_cast<size_t>(r)];
        out[1] = table[static_cast<size_t>(g)];
        out[2] = table[static_cast<size_t>(b)];
    });
}

QImage getColorTemperature(const QImage& image, int variant) {
    static constexpr float kScale[] = {1.0f,        8.0f / 9.0f, 7.0f / 9.0f,
                                       6.0f / 9.0f, 5.0f / 9.0f, 4.0f / 9.0f,
                                       3.0f / 9.0f, 2.0f / 9.0f, 1.0f / 9.0f};
    const int index = variant >= 2 && variant <= 9 ? variant - 1 : 0;
    const auto shift = static_cast<float>((static_cast<double>(kScale[index]) - 0.5) * 255.0);
    static const ChannelTable same = makeChannelTable([](int i) { return clampToByte(i); });
    const ChannelTable blue = makeChannelTable(
        [shift](int i) { return clampToByte(static_cast<int>(static_cast<float>(i) + shift)); });
    return applyChannelTables(image, same, same, blue);
}

QImage getHUEImage(const QImage& image, int variant) {
    // Hue bytes as stored: half degrees, and the conversion back wraps values above 180.
    static constexpr std::uint8_t kHue[] = {0, 128, 255, 32, 160, 224, 10, 112, 22};
    const std::uint8_t hue = kHue[variant >= 1 && variant <= 8 ? variant : 0];
    std::optional<PassImages> images = bridgeImageWithResult(image);
    if (!images) {
        return {};
    }
    const QImage& source = images->source;
    QImage& result = images->result;
    // An RGB888 picture is read as it is.
    const bool packed = source.format() == QImage::Format_RGB888;
    const int width = source.width();
    // Taken once: bits() detaches, threads must not.
    const PixelRows target = wrapRgbPixels(result);
    // OpenCV's conversions round the last pixels of a row, past its vector width, on another
    // path, so they run on whole rows as before, a few at a time: the band stays in cache and
    // the last conversion writes straight into the result.
    constexpr int kBand = 16;
    // Set by any band that cannot convert (the kernels unavailable, or no memory).
    std::atomic<bool> failed = false;
    forEachRowBand(source.height(), std::int64_t{width} * kHueNanoseconds, [&](int first, int end) {
        ThreeChannelImage copied(packed ? 0 : width, kBand);
        ThreeChannelImage hsvBand(width, kBand);
        if ((!packed && copied.empty()) || hsvBand.empty()) {
            failed = true;
            return;
        }
        for (int top = first; top < end; top += kBand) {
            const int rows = std::min(kBand, end - top);
            const PixelRows hsv = hsvBand.pixels().rows(0, rows);
            ConstPixelRows rgb;
            if (packed) {
                rgb = wrapRgbPixels(source).rows(top, rows);
            } else {
                const PixelRows rgbRows = copied.pixels().rows(0, rows);
                for (int y = 0; y < rows; ++y) {
                    const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(top + y));
                    uchar* out = rgbRows.row(y);
                    for (int x = 0; x < width; ++x) {
                        out[3 * x] = static_cast<uchar>(qRed(in[x]));
                        out[3 * x + 1] = static_cast<uchar>(qGreen(in[x]));
                        out[3 * x + 2] = static_cast<uchar>(qBlue(in[x]));
                    }
                }
                rgb = rgbRows;
            }
            if (!ImageKernels::rgbToHsv(rgb, hsv)) {
                failed = true;
                return;
            }
            for (int y = 0; y < rows; ++y) {
                uchar* pixel = hsv.row(y);
                for (int x = 0; x < width; ++x) {
                    pixel[3 * x] = hue;
                }
            }
            if (!ImageKernels::hsvToRgb(hsv, target.rows(top, rows))) {
                failed = true;
                return;
            }
        }
    });
    return failed ? QImage() : result;
}

QImage getAutoLevelImage(const QImage& image) {
    const QImage source = premultipliedWorkImage(image);
    if (source.isNull()) {
        return {};
    }
    // Counts per band of rows, added up at the end: sums, so the split never shows.
    std::array<std::uint64_t, 256> red{}, green{}, blue{};
    std::mutex merging;
    forEachRowBand(source.height(), std::int64_t{source.width()} * kCountNanoseconds,
                   [&](int first, int end) {
                       std::array<std::uint32_t, 256> r{}, g{}, b{};
                       for (int y = first; y < end; ++y) {
                           const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
                           for (int x = 0; x < source.width(); ++x) {
                               ++r[static_cast<size_t>(qRed(row[x]))];
                               ++g[static_cast<size_t>(qGreen(row[x]))];
                               ++b[static_cast<size_t>(qBlue(row[x]))];
                           }
                       }
                       const std::lock_guard<std::mutex> lock(merging);
                       for (size_t v = 0; v < 256; ++v) {
                           red[v] += r[v];
                           green[v] += g[v];
                           blue[v] += b[v];
                       }
                   });
    const auto cut = static_cast<std::uint64_t>(static_cast<double>(source.width()) *
                                                static_cast<double>(source.height()) * 0.055);
    return applyChannelTables(source, autoLevelTable(red, cut), autoLevelTable(green, cut),
                              autoLevelTable(blue, cut));
}

QImage getFashionImage(const QImage& image) {
    // Each line feeds its unclamped value into the next: b1 is at most 360 and g1 at most 339.
    static const ByteProducts b1b(0.632768), b1g(0.474576), b1r(0.305085);
    static const Products<512> g1b1(0.327684);
    static const ByteProducts g1g(0.384181), g1r(0.485876);
    static const Products<512> r1b1(0.293785), r1g1(0.508475);
    static const ByteProducts r1r(0.372881);
    return mapPixels(image, kFashionNanoseconds, [](QRgb pixel) {
        const int r = qRed(pixel);
        const int g = qGreen(pixel);
        const int b = qBlue(pixel);
        // 0.632768 b + 0.474576 g + 0.305085 r, and so on, summed left to right.
        const int b1 = static_cast<int>(b1b[b] + b1g[g] + b1r[r]);
        const int g1 = static_cast<int>(g1b1[b1] + g1g[g] + g1r[r]);
        const int r1 = static_cast<int>(r1b1[b1] + r1g1[g1] + r1r[r]);
        return qRgba(clampToByte(r1), clampToByte(g1), clampToByte(b1), qAlpha(pixel));
    });
}

QImage getOldStyleImage(const QImage& image) {
    return mapPixels(image, kSepiaNanoseconds, [](QRgb pixel) {
        return (pixel & 0xff000000u) | sepia(qRed(pixel), qGreen(pixel), qBlue(pixel));
    });
}

unsigned char* RGB2Old(const unsigned char* buffer, int width, int height) {
    if (buffer == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    auto* result = static_cast<unsigned char*>(std::malloc(size));
    if (result == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < size; i += 4) {
        const quint32 old = sepia(buffer[i + 1], buffer[i + 2], buffer[i + 3]);
        result[i] = buffer[i];
        result[i + 1] = static_cast<unsigned char>(old >> 16);
        result[i + 2] = static_cast<unsigned char>(old >> 8);
        result[i + 3] = static_cast<unsigned char>(old);
    }
    return result;
}
