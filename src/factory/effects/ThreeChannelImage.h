// Pixels of three 8-bit channels in memory of their own: the RGB copy of a picture that the
// OpenCV bridge makes, and the brightness tool's HSV copy of it. What the three bytes of a pixel
// mean is the user's to say. The rows lie one after another, 3 x width bytes each, on a 64-byte
// boundary: the layout of the images OpenCV makes itself. Move-only, since a copy would be a
// whole picture; readable from several threads at once while nobody writes.
#pragma once

#include <QtGlobal>

#include <cstdlib>
#include <memory>

#include "factory/effects/PixelRows.h"

class ThreeChannelImage {
public:
    // No pixels: empty().
    ThreeChannelImage() = default;
    // A width x height image, its bytes undefined (every user overwrites them). Empty when a side
    // is not positive or memory runs out.
    ThreeChannelImage(int width, int height);
    // The moved-from image is left empty.
    ThreeChannelImage(ThreeChannelImage&& other) noexcept;
    ThreeChannelImage& operator=(ThreeChannelImage&& other) noexcept;

    [[nodiscard]] bool empty() const { return m_bytes == nullptr; }
    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    [[nodiscard]] qsizetype stride() const { return qsizetype(m_width) * 3; }

    // All rows, to read or write; an empty view for an empty image.
    [[nodiscard]] PixelRows pixels();
    [[nodiscard]] ConstPixelRows pixels() const;

private:
    struct Free {
        void operator()(uchar* bytes) const { std::free(bytes); }
    };

    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<uchar, Free> m_bytes;
};
