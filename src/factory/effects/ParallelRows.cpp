#include "factory/effects/ParallelRows.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
// From here on a picture's memory comes in large pages: the rounding up wastes at most a fifth.
constexpr std::size_t kLargePageFrom = std::size_t{8} << 20;

void freeImageMemory(void* memory) {
    std::free(memory);
}

}  // namespace

void PixelMemory::Free::operator()(unsigned char* memory) const {
    std::free(memory);
}

PixelMemory::PixelMemory(std::size_t bytes) {
    if (bytes < kLargePageFrom) {
        memory_.reset(static_cast<unsigned char*>(std::malloc(bytes == 0 ? 1 : bytes)));
        return;
    }
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    memory_.reset(static_cast<unsigned char*>(std::aligned_alloc(kLargePage, rounded)));
    if (memory_) {
        // Only advice: without large pages the memory still works, in small ones.
        (void)madvise(memory_.get(), rounded, MADV_HUGEPAGE);
    }
}

QImage PixelMemory::intoImage(int width, int height, qsizetype bytesPerLine,
                              QImage::Format format) && {
    if (!memory_) {
        return {};
    }
    QImage image(memory_.get(), width, height, bytesPerLine, format, freeImageMemory,
                 memory_.get());
    if (image.isNull()) {
        return {};
    }
    (void)memory_.release();
    return image;
}

QImage newEffectImage(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const auto bytes = std::int64_t{width} * height * depth / 8;
    if (bytes < static_cast<std::int64_t>(kLargePageFrom)) {
        return QImage(width, height, format);
    }
    if (depth < 8 || depth % 8 != 0) {
        return {};
    }
    // Rows padded to 4 bytes, as QImage lays out its own.
    const auto bytesPerLine =
        static_cast<qsizetype>((std::int64_t{width} * (depth / 8) + 3) / 4 * 4);
    PixelMemory memory(static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height));
    return std::move(memory).intoImage(width, height, bytesPerLine, format);
}
