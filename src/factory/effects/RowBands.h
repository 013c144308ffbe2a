// Row bands for the effects' pixel loops: a picture's rows cut into bands of about 64 K pixels,
// run on the calling thread when the work is small (waking worker threads would cost more than
// it saves) and spread over the cores when it is large. Bands that small also keep Qt from
// splitting a band's own painting or conversion over its threads again.
//
// Each band must write only its own rows of any output; a band sees [first, end).
//
//   forEachRowBand(image.height(), image.width(), 4, [&](int first, int end) { ... });
#pragma once

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cstdint>

// Below this much work (pixels x cost per pixel) the bands run one after another.
inline constexpr std::int64_t kParallelWork = 4'000'000;
inline constexpr int kBandPixels = 64 * 1024;
inline constexpr int kMaxBandRows = 64;

// The rows of one band for pictures `width` pixels wide.
[[nodiscard]] inline int bandRows(int width) {
    return std::clamp(kBandPixels / std::max(width, 1), 1, kMaxBandRows);
}

// `costPerPixel` weighs the work: 1 for a copy or a table look-up per channel, 2 for colour burn,
// 3 for a few painter compositions, 8 for Qt's colour-managed grey conversion.
// `rowsPerBand` overrides the band height (0: bandRows(width)).
template <typename Band>
void forEachRowBand(int rows, int width, int costPerPixel, const Band& band, int rowsPerBand = 0) {
    if (rows <= 0 || width <= 0) {
        return;
    }
    const int step = rowsPerBand > 0 ? rowsPerBand : bandRows(width);
    const int bands = (rows + step - 1) / step;
    const auto run = [&](int index) {
        const int first = index * step;
        band(first, std::min(rows, first + step));
    };
    if (bands == 1 || std::int64_t(rows) * width * costPerPixel < kParallelWork) {
        for (int index = 0; index < bands; ++index) {
            run(index);
        }
        return;
    }
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        for (int index = range.start; index < range.end; ++index) {
            run(index);
        }
    });
}

#include <QImage>

// Rows [first, end) of `image` as an image of their own, sharing its memory (no copy). The
// writable form needs `bits`, taken once from the detached image before the bands run.
[[nodiscard]] inline QImage rowsOf(uchar* bits, const QImage& image, int first, int end) {
    return QImage(bits + qsizetype(first) * image.bytesPerLine(), image.width(), end - first,
                  image.bytesPerLine(), image.format());
}
[[nodiscard]] inline QImage constRowsOf(const QImage& image, int first, int end) {
    return QImage(image.constScanLine(first), image.width(), end - first, image.bytesPerLine(),
                  image.format());
}
