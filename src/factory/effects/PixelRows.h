// A view of rows of 8-bit pixels in someone else's memory: what the image kernels read and write.
// It owns nothing and copies nothing; it is valid while the memory it points into is. `channels`
// says how many bytes make a pixel, in the order the memory holds them.
//
//     const ConstPixelRows bgra = wrapArgbPixels(picture);  // a QImage's own pixels
//     const PixelRows rgb = copy.pixels();                   // a ThreeChannelImage's
//     if (!ImageKernels::bgraToRgb(bgra, rgb)) { ... }
#pragma once

#include <QtGlobal>

struct PixelRows {
    uchar* bits = nullptr;  // the first byte of the first row
    qsizetype stride = 0;   // bytes from one row to the next
    int width = 0;          // pixels a row
    int height = 0;         // rows
    int channels = 0;       // bytes a pixel

    [[nodiscard]] bool empty() const { return bits == nullptr || width <= 0 || height <= 0; }
    [[nodiscard]] uchar* row(int y) const { return bits + qsizetype(y) * stride; }
    // Rows [first, first + count) of the same memory.
    [[nodiscard]] PixelRows rows(int first, int count) const {
        return {row(first), stride, width, count, channels};
    }
};

struct ConstPixelRows {
    const uchar* bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
    int channels = 0;

    ConstPixelRows() = default;
    ConstPixelRows(const uchar* bits, qsizetype stride, int width, int height, int channels)
        : bits(bits), stride(stride), width(width), height(height), channels(channels) {}
    // Not explicit: writable rows can always be read, so they go wherever rows are read.
    ConstPixelRows(const PixelRows& rows)
        : ConstPixelRows(rows.bits, rows.stride, rows.width, rows.height, rows.channels) {}

    [[nodiscard]] bool empty() const { return bits == nullptr || width <= 0 || height <= 0; }
    [[nodiscard]] const uchar* row(int y) const { return bits + qsizetype(y) * stride; }
    [[nodiscard]] ConstPixelRows rows(int first, int count) const {
        return {row(first), stride, width, count, channels};
    }
};
