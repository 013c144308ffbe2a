/*
 * Checks the conversion between QImage and raw pixel buffers. getImageData copies an image into a
 * buffer that the caller releases with std::free. createImageWithData builds an image back from
 * such bytes, and MyCreateBitmapContext makes a cleared canvas. The tests trace byte order,
 * premultiplication and how empty input is refused.
 */
#include "shell/image/ImageData.h"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Lets unique_ptr release getImageData's buffer with std::free.
struct FreeDeleter {
    void operator()(unsigned char* buffer) const { std::free(buffer); }
};
using Buffer = std::unique_ptr<unsigned char, FreeDeleter>;

TEST(ImageDataTest, BufferHoldsPremultipliedARGBBytesTopRowFirstAndRoundTrips) {
    // Premultiplied words 0xAARRGGBB: a half-transparent orange and three opaque markers.
    const QRgb halfOrange = 0x80643219;
    QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, halfOrange);
    image.setPixel(1, 0, 0xFF0000FF);
    image.setPixel(0, 1, 0xFF00FF00);
    image.setPixel(1, 1, 0x00000000);

    const Buffer buffer(getImageData(image));
    ASSERT_NE(buffer, nullptr);
    // Each pixel comes out as A, R, G, B, so the word 0x80643219 gives 0x80, 0x64, 0x32, 0x19,
    // unlike the little-endian in-memory layout of the bitmap context below. Rows are laid out top
    // first.
    const unsigned char expected[16] = {
        0x80, 0x64, 0x32, 0x19, 0xFF, 0x00, 0x00, 0xFF,  // top row
        0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00,  // bottom row
    };
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(buffer.get()[i], expected[i]) << "byte " << i;
    }

    const QImage back = createImageWithData(buffer.get(), 2, 2);
    ASSERT_EQ(back.size(), QSize(2, 2));
    EXPECT_EQ(back.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(back.pixel(0, 0), image.pixel(0, 0));  // pixel() unpremultiplies both the same way
    // Reading the scan line directly bypasses pixel()'s unpremultiplying, so the stored word must
    // equal halfOrange exactly.
    EXPECT_EQ(reinterpret_cast<const QRgb*>(back.constScanLine(0))[0], halfOrange);
    EXPECT_EQ(reinterpret_cast<const QRgb*>(back.constScanLine(1))[0], 0xFF00FF00);
}

TEST(ImageDataTest, StraightNonPremultipliedInputIsPremultiplied) {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 100, 50, 0));  // fully transparent colour vanishes
    const Buffer buffer(getImageData(image));
    ASSERT_NE(buffer, nullptr);
    // Premultiplying by an alpha of 0 zeroes every colour channel, so all four bytes are 0.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buffer.get()[i], 0) << "byte " << i;
    }
}

TEST(ImageDataTest, BitmapContextIsClearedLittleEndianPremultiplied) {
    QImage context = MyCreateBitmapContext(3, 2);
    ASSERT_EQ(context.size(), QSize(3, 2));
    // A fresh canvas is all zero, so even its last pixel is transparent black.
    EXPECT_EQ(context.pixel(2, 1), 0u);
    context.setPixel(0, 0, 0x80402010);
    const uchar* bytes = context.constBits();
    // In memory: B, G, R, A.
    EXPECT_EQ(bytes[0], 0x10);
    EXPECT_EQ(bytes[1], 0x20);
    EXPECT_EQ(bytes[2], 0x40);
    EXPECT_EQ(bytes[3], 0x80);
}

// A null image, null data, a zero width and a zero-width canvas each give a null result.
TEST(ImageDataTest, RefusesEmptyInput) {
    EXPECT_EQ(getImageData(QImage()), nullptr);
    EXPECT_TRUE(createImageWithData(nullptr, 2, 2).isNull());
    const unsigned char pixel[4] = {};
    EXPECT_TRUE(createImageWithData(pixel, 0, 1).isNull());
    EXPECT_TRUE(MyCreateBitmapContext(0, 5).isNull());
}

}  // namespace
