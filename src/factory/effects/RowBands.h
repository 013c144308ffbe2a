// Row bands for the effects' pixel loops: a picture's rows cut into bands, run on the calling
// thread when the work is small (waking worker threads would cost more than it saves) and spread
// over the processors when it is large.
//
// Each band must write only its own rows of any output; a band sees [first, end).
//
//   forEachRowBand(image.height(), image.width() * kNanosecondsPerPixel,
//                  [&](int first, int end) { ... });
#pragma once

#include "factory/effects/ImageKernels.h"

#include <algorithm>
#include <cstdint>

// The least work worth a band of its own on another thread: about 3 ms, far above what handing
// a band over costs even on a busy machine.
inline constexpr std::int64_t kBandNanoseconds = 3'000'000;

// Runs band(first, end) over rows [0, rows), each row costing about `rowNanoseconds` on one
// processor: on the calling thread when the whole is under two bands' worth, else spread over
// the processors. Bands never overlap and cover every row once. With `maxBandRows` above zero no
// band is taller than that (on the calling thread too); otherwise each processor gets one band.
template <typename Band>
void forEachRowBand(int rows, std::int64_t rowNanoseconds, const Band& band, int maxBandRows = 0) {
    if (rows <= 0) {
        return;
    }
    const std::int64_t stripes =
        std::min<std::int64_t>({std::int64_t{rows} * rowNanoseconds / kBandNanoseconds,
                                ImageKernels::threadCount(), rows});
    if (maxBandRows <= 0) {
        if (stripes < 2) {
            band(0, rows);
            return;
        }
        ImageKernels::parallelFor(0, rows, band, static_cast<double>(stripes));
        return;
    }
    const int bands = (rows + maxBandRows - 1) / maxBandRows;
    const auto run = [&](int index) {
        const int first = index * maxBandRows;
        band(first, std::min(rows, first + maxBandRows));
    };
    if (stripes < 2 || bands == 1) {
        for (int index = 0; index < bands; ++index) {
            run(index);
        }
        return;
    }
    ImageKernels::parallelFor(0, bands, [&](int first, int end) {
        for (int index = first; index < end; ++index) {
            run(index);
        }
    });
}

// Bands of about 64 K pixels, for passes that hand each band to Qt's own painting or conversion:
// bands that small keep Qt from splitting a band's work over its threads again.
inline constexpr int kBandPixels = 64 * 1024;
inline constexpr int kMaxBandRows = 64;
// One unit of a pixel pass's cost (a copy or a table look-up per channel) takes about this long.
inline constexpr double kPixelCostNanoseconds = 1.5;

// The rows of one such band for pictures `width` pixels wide.
[[nodiscard]] inline int bandRows(int width) {
    return std::clamp(kBandPixels / std::max(width, 1), 1, kMaxBandRows);
}

// forEachRowBand for pixel passes over pictures `width` wide, in bands of bandRows(width) rows
// (or `rowsPerBand`). `costPerPixel` weighs the work: 1 for a copy or a table look-up per
// channel, 2 for colour burn, 3 for a few painter compositions, 8 for Qt's colour-managed grey
// conversion.
template <typename Band>
void forEachPixelBand(int rows, int width, int costPerPixel, const Band& band,
                      int rowsPerBand = 0) {
    if (width <= 0) {
        return;
    }
    const auto rowNanoseconds =
        static_cast<std::int64_t>(double(width) * costPerPixel * kPixelCostNanoseconds);
    forEachRowBand(rows, rowNanoseconds, band, rowsPerBand > 0 ? rowsPerBand : bandRows(width));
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
