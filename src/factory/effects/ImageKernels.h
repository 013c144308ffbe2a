// The image kernels the effects and tools take from OpenCV: its parallel loop, colour conversions,
// table look-ups, Gaussian blur and median. They live in the kernels module
// (kernels/ImageKernelsModule.h), opened when a kernel is first used, or earlier on a worker thread
// by preload(), so that starting the application costs nothing for OpenCV.
//
// When the module cannot be loaded, that is logged once; the kernels then fail (false, logged), and
// the parallel loop runs its body on the calling thread, so a pixel pass still computes every row.
// A kernel also fails, logged, when its rows do not fit: source and target of one size, with the
// channels it takes. Every function is safe from any thread.
//
//     ImageKernels::parallelFor(0, rows, [&](int first, int end) { ... });
//     if (!ImageKernels::rgbToHsv(rgb.pixels(), hsv.pixels())) { return {}; }
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "factory/effects/PixelRows.h"

// A table look-up for pixels of `Channels` bytes: entry v holds what each byte of value v
// becomes, channel by channel (channel c of entry v at v * Channels + c).
template <std::size_t Channels>
using PixelTable = std::array<std::uint8_t, 256 * Channels>;

// The PixelTable of one 256-entry table per channel, given in the pixels' channel order.
template <typename... ChannelTables>
[[nodiscard]] PixelTable<sizeof...(ChannelTables)> pixelTableOf(const ChannelTables&... channels) {
    constexpr std::size_t kChannels = sizeof...(ChannelTables);
    PixelTable<kChannels> table{};
    for (std::size_t v = 0; v < 256; ++v) {
        std::size_t c = v * kChannels;
        ((table[c++] = channels[v]), ...);
    }
    return table;
}

class ImageKernels {
public:
    ImageKernels() = delete;

    // Opens the module on a worker thread now, so that the first kernel does not wait for it.
    static void preload();

    // How many threads the parallel loop uses; 1 when the module cannot be loaded.
    [[nodiscard]] static int threadCount();

    // body(first, end) over parts of [begin, end) on OpenCV's threads (cv::parallel_for_): in
    // `stripes` parts when above zero, else in OpenCV's own split. Returns when every part has
    // run. An exception that a part throws is thrown again here, on the calling thread.
    template <typename Body>
    static void parallelFor(int begin, int end, const Body& body, double stripes = 0) {
        runParallel(
            begin, end, stripes,
            [](const void* context, int first, int last) {
                (*static_cast<const Body*>(context))(first, last);
            },
            &body);
    }

    // cv::cvtColor from 4-channel B, G, R, A rows to 3-channel R, G, B rows.
    [[nodiscard]] static bool bgraToRgb(ConstPixelRows bgra, PixelRows rgb);
    // cv::cvtColor between 3-channel rows, hue in half degrees (0..179). Source and target may
    // be the same rows.
    [[nodiscard]] static bool rgbToHsv(ConstPixelRows rgb, PixelRows hsv);
    [[nodiscard]] static bool hsvToRgb(ConstPixelRows hsv, PixelRows rgb);

    // cv::LUT: every byte through its channel's table, for rows of 3 or 4 channels. Source and
    // target may be the same rows.
    [[nodiscard]] static bool lookUp(ConstPixelRows source, PixelRows target,
                                     const PixelTable<3>& table);
    [[nodiscard]] static bool lookUp(ConstPixelRows source, PixelRows target,
                                     const PixelTable<4>& table);

    // cv::GaussianBlur of 3-channel rows: 7 x 7, the sigma OpenCV derives from that size, edges
    // repeated. Source and target must not overlap.
    [[nodiscard]] static bool gaussianBlur7x7(ConstPixelRows rgb, PixelRows blurred);

    // cv::medianBlur of 3-channel rows: the median of each channel over 9 x 9 pixels, OpenCV's
    // border handling for the median. Source and target must not overlap.
    [[nodiscard]] static bool medianBlur9x9(ConstPixelRows rgb, PixelRows filtered);

private:
    using Part = void (*)(const void* body, int first, int end);
    static void runParallel(int begin, int end, double stripes, Part part, const void* body);
};
