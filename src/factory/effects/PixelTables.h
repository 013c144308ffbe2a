// Shared machinery of the table effects: a picture or a raw pixel buffer pushed through one
// 256-entry table per colour channel, and the rounding rules the effects share.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <optional>

using ChannelTable = std::array<std::uint8_t, 256>;

// A truncated value limited to 0..255: how every effect stores its results.
[[nodiscard]] constexpr std::uint8_t clampToByte(int value) {
    return static_cast<std::uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// The table t[i] = f(i) for i = 0..255; f returns the already clamped byte.
template <typename Function>
[[nodiscard]] ChannelTable makeChannelTable(Function f) {
    ChannelTable table{};
    for (int i = 0; i < 256; ++i) {
        table[static_cast<size_t>(i)] = f(i);
    }
    return table;
}

// coefficient x v for every v below N, each product exactly the double the plain expression
// gives: adding looked-up products in the expression's order gives its very sums, without the
// conversions and multiplications.
template <size_t N>
struct Products {
    explicit Products(double coefficient) {
        for (size_t v = 0; v < N; ++v) {
            values[v] = coefficient * static_cast<double>(static_cast<int>(v));
        }
    }
    double operator[](int v) const { return values[static_cast<size_t>(v)]; }
    std::array<double, N> values{};
};
using ByteProducts = Products<256>;

// The picture as premultiplied ARGB at its whole-point size, laid out as getImageData lays it
// out (a "@2x" picture centred at its own pixel size). May share or wrap the memory of `image`:
// read only, and only while `image` lives unchanged.
[[nodiscard]] QImage premultipliedWorkImage(const QImage& image);

// A pixel pass's pictures: what it reads and the new picture of the same size it writes.
struct PassImages {
    QImage source;
    QImage result;
};
// `source` read by premultipliedWorkImage, `result` a new premultiplied picture of its size (its
// pixels undefined). Nothing when either cannot be made.
[[nodiscard]] std::optional<PassImages> workImageWithResult(const QImage& image);

// A new premultiplied picture of the input's whole-point size: R = red[R], G = green[G],
// B = blue[B], A kept. Null for a null picture.
[[nodiscard]] QImage applyChannelTables(const QImage& image, const ChannelTable& red,
                                        const ChannelTable& green, const ChannelTable& blue);

// The same over a raw pixel buffer (bytes A, R, G, B), in place; the buffer is left as it was
// (logged) when the image kernels cannot be used.
void applyChannelTablesToBuffer(unsigned char* buffer, int width, int height,
                                const ChannelTable& red, const ChannelTable& green,
                                const ChannelTable& blue);
