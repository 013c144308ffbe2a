/*
 * Allocates the rows of an image of three bytes per pixel with aligned_alloc and hands them out as
 * row views. Width and height are set only once the memory exists, so a failed or refused
 * allocation leaves an image that reports empty with zero sides.
 */
#include "factory/effects/ThreeChannelImage.h"

#include <cstddef>
#include <limits>
#include <utility>

namespace {

// What OpenCV aligns the memory of its own images to.
constexpr std::size_t kAlignment = 64;

}  // namespace

ThreeChannelImage::ThreeChannelImage(int width, int height) {
    // The product width x 3 x height is checked against qsizetype's range by dividing the limit
    // rather than multiplying, so the test itself cannot overflow.
    if (width <= 0 || height <= 0 ||
        std::size_t(width) * 3 >
            std::size_t(std::numeric_limits<qsizetype>::max()) / std::size_t(height)) {
        return;
    }
    // Example: 10 x 10 pixels need 300 bytes, and the request is rounded up to 320.
    const std::size_t bytes = std::size_t(width) * 3 * std::size_t(height);
    // aligned_alloc wants a whole number of alignments.
    m_bytes.reset(static_cast<uchar*>(
        std::aligned_alloc(kAlignment, (bytes + kAlignment - 1) / kAlignment * kAlignment)));
    if (m_bytes != nullptr) {
        m_width = width;
        m_height = height;
    }
}

ThreeChannelImage::ThreeChannelImage(ThreeChannelImage&& other) noexcept
    : m_width(std::exchange(other.m_width, 0)),
      m_height(std::exchange(other.m_height, 0)),
      m_bytes(std::move(other.m_bytes)) {}

ThreeChannelImage& ThreeChannelImage::operator=(ThreeChannelImage&& other) noexcept {
    m_width = std::exchange(other.m_width, 0);
    m_height = std::exchange(other.m_height, 0);
    m_bytes = std::move(other.m_bytes);
    return *this;
}

PixelRows ThreeChannelImage::pixels() {
    return {m_bytes.get(), stride(), m_width, m_height, 3};
}

ConstPixelRows ThreeChannelImage::pixels() const {
    return {m_bytes.get(), stride(), m_width, m_height, 3};
}
