// Memory and row splitting for effects over whole pictures, sized to the work.
//
// Fresh memory is dear on this platform: the first touch of each 4 KB page traps, and a
// 12-megapixel result is 12,000 of them, costing more than the effect itself. Large pixel
// memory is therefore asked for in 2 MB pages (512 times fewer traps). Handing rows to other
// threads has a fixed cost too, so a small picture runs on the calling thread and only work
// large enough to pay for the hand-off is split.
#pragma once

#include <QImage>
#include <opencv2/core/utility.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

// Sole owner of a block of pixel memory; its bytes are undefined until written, as malloc's are.
class PixelMemory {
public:
    // `bytes` of memory, in large pages when that many bytes pay for them. Null data() when
    // memory runs out.
    explicit PixelMemory(std::size_t bytes);
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;

    [[nodiscard]] unsigned char* data() const { return memory_.get(); }

    // An image over the memory, which it then owns and frees with its last copy. Null image (the
    // memory freed) when data() is null.
    [[nodiscard]] QImage intoImage(int width, int height, qsizetype bytesPerLine,
                                   QImage::Format format) &&;

private:
    struct Free {
        void operator()(unsigned char* memory) const;
    };
    std::unique_ptr<unsigned char, Free> memory_;
};

// A new image of `format` (a format of whole bytes per pixel), its pixels undefined, in large
// pages when it is large. Null image when a side is not positive or memory runs out.
[[nodiscard]] QImage newEffectImage(int width, int height, QImage::Format format);

// Work below this (about bytes written, or their equivalent in arithmetic) stays on the calling
// thread: a few milliseconds at most, less than a hand-off costs on a busy machine.
inline constexpr std::int64_t kSerialWork = std::int64_t{8} << 20;

// Runs band(first, end) over rows [0, rows), on the calling thread when rows x rowWork is below
// kSerialWork, else in bands over the processors. Bands never overlap and cover every row once.
template <typename Band>
void forEachRowBand(int rows, std::int64_t rowWork, const Band& band) {
    if (rows <= 0) {
        return;
    }
    if (std::int64_t{rows} * rowWork < kSerialWork || rows == 1 || cv::getNumThreads() <= 1) {
        band(0, rows);
        return;
    }
    cv::parallel_for_(cv::Range(0, rows),
                      [&](const cv::Range& range) { band(range.start, range.end); });
}
