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

#include <algorithm>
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

// The least work worth a band of its own: about 3 ms, far above what handing a band to another
// thread costs even on a busy machine.
inline constexpr std::int64_t kBandNanoseconds = 3'000'000;

// Runs band(first, end) over rows [0, rows), each row costing about `rowNanoseconds` on one
// processor: on the calling thread when the whole is under two bands' worth, else in as many
// bands of kBandNanoseconds or more as there are processors for. Bands never overlap and cover
// every row once. So a small picture of cheap work never waits for a hand-off, and a large one
// gets every processor.
template <typename Band>
void forEachRowBand(int rows, std::int64_t rowNanoseconds, const Band& band) {
    if (rows <= 0) {
        return;
    }
    const std::int64_t bands = std::min<std::int64_t>(
        {std::int64_t{rows} * rowNanoseconds / kBandNanoseconds, cv::getNumThreads(), rows});
    if (bands < 2) {
        band(0, rows);
        return;
    }
    cv::parallel_for_(
        cv::Range(0, rows), [&](const cv::Range& range) { band(range.start, range.end); },
        static_cast<double>(bands));
}
