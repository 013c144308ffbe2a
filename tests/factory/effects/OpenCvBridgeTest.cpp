/*
 * Tests the bridge between QImage pictures and three-channel RGB pixel buffers used with OpenCV.
 * CreateIplImageFromUIImage copies a picture into a packed ThreeChannelImage, and
 * UIImageFromIplImage copies pixel rows back into a picture. wrapArgbPixels and wrapRgbPixels give
 * row views onto a picture's own memory. The testsupport helpers matOf and rowsOf turn these
 * buffers into cv::Mat and back, so each test reads pixels through OpenCV. The tests pin byte
 * order, row stride, copying versus sharing, alpha handling, device pixel ratio and the refusal of
 * empty or four-channel input.
 */
#include "factory/effects/OpenCvBridge.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <utility>

#include "support/OpenCvViews.h"

namespace {

using testsupport::matOf;
using testsupport::rowsOf;

// 5 x 3: an odd width, so RGB888 rows carry padding bytes; every pixel a different colour.
QImage distinctPicture() {
    // Every colour is opaque, so premultiplied storage holds the same channel values as the qRgb
    // calls give.
    QImage image(5, 3, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(40 * x + 1, 70 * y + 2, 10 * x + 5 * y + 3));
        }
    }
    return image;
}

TEST(OpenCvBridgeTest, RoundTripKeepsEveryPixelInRgbByteOrder) {
    const QImage image = distinctPicture();
    const ThreeChannelImage copy = CreateIplImageFromUIImage(image);
    ASSERT_EQ(copy.width(), 5);
    ASSERT_EQ(copy.height(), 3);
    // Rows packed as in the images OpenCV makes itself.
    ASSERT_EQ(copy.stride(), 15);
    const cv::Mat rgb = matOf(copy);
    // Row 2, column 4: red 40·4+1 = 161, green 70·2+2 = 142, blue 10·4+5·2+3 = 53.
    EXPECT_EQ(rgb.at<cv::Vec3b>(2, 4), cv::Vec3b(161, 142, 53));  // R, G, B

    const QImage back = UIImageFromIplImage(copy.pixels());
    ASSERT_EQ(back.size(), image.size());
    // The pixels still compare equal without alpha because every source pixel was opaque.
    EXPECT_FALSE(back.hasAlphaChannel());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            EXPECT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
        }
    }
    // From an RGB888 picture too, and back to the same bytes.
    const ThreeChannelImage again = CreateIplImageFromUIImage(back);
    // An infinity norm of zero means no byte of the second copy differs from the first.
    EXPECT_EQ(cv::norm(matOf(again), rgb, cv::NORM_INF), 0.0);
}

TEST(OpenCvBridgeTest, BothBridgesCopy) {
    QImage image = distinctPicture();
    ThreeChannelImage copy = CreateIplImageFromUIImage(image);
    cv::Mat rgb = matOf(copy);
    // Whitening the source after copying must leave the copy's first pixel at (1, 2, 3).
    image.fill(Qt::white);
    EXPECT_EQ(rgb.at<cv::Vec3b>(0, 0), cv::Vec3b(1, 2, 3));

    const QImage back = UIImageFromIplImage(copy.pixels());
    // Zeroing the OpenCV copy must leave the picture made from it untouched.
    rgb.setTo(cv::Scalar(0, 0, 0));
    EXPECT_EQ(back.pixel(0, 0), qRgb(1, 2, 3));
}

TEST(OpenCvBridgeTest, AlphaIsDroppedAsPremultipliedColour) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 100, 50, 0));    // transparent: black
    image.setPixel(1, 0, qRgba(200, 100, 50, 128));  // half: colour halved
    const ThreeChannelImage copy = CreateIplImageFromUIImage(image);
    const cv::Mat rgb = matOf(copy);
    ASSERT_EQ(rgb.cols, 2);
    EXPECT_EQ(rgb.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
    const cv::Vec3b half = rgb.at<cv::Vec3b>(0, 1);
    // Alpha 128 scales each channel by 128/255, so 200, 100 and 50 become about 100, 50 and 25;
    // one step either way allows for rounding.
    EXPECT_NEAR(half[0], 100, 1);
    EXPECT_NEAR(half[1], 50, 1);
    EXPECT_NEAR(half[2], 25, 1);
}

TEST(OpenCvBridgeTest, HighResolutionPictureComesAtItsPointSize) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    image.setDevicePixelRatio(2);
    const ThreeChannelImage copy = CreateIplImageFromUIImage(image);
    const cv::Mat rgb = matOf(copy);
    // 8 × 6 pixels at ratio 2 become 4 × 3 points.
    ASSERT_EQ(rgb.cols, 4);
    ASSERT_EQ(rgb.rows, 3);
    EXPECT_EQ(rgb.at<cv::Vec3b>(1, 1), cv::Vec3b(10, 20, 30));
}

TEST(OpenCvBridgeTest, BadInputGivesNothing) {
    EXPECT_TRUE(CreateIplImageFromUIImage(QImage()).empty());
    EXPECT_TRUE(UIImageFromIplImage(ThreeChannelImage().pixels()).isNull());
    EXPECT_TRUE(UIImageFromIplImage(ConstPixelRows()).isNull());
    const cv::Mat bgra(2, 2, CV_8UC4, cv::Scalar(1, 2, 3, 4));
    // A four-channel matrix is refused with a null picture, as are empty views.
    EXPECT_TRUE(UIImageFromIplImage(rowsOf(bgra)).isNull());
}

TEST(OpenCvBridgeTest, WrapSharesThePicturesMemory) {
    QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    cv::Mat pixels = matOf(wrapArgbPixels(image));
    ASSERT_EQ(pixels.type(), CV_8UC4);
    // The write must show up in the picture, proving the view shares its memory.
    pixels.at<cv::Vec4b>(1, 2) = cv::Vec4b(3, 2, 1, 255);  // B, G, R, A
    EXPECT_EQ(image.pixel(2, 1), qRgb(1, 2, 3));
}

TEST(OpenCvBridgeTest, RgbWrapSharesThePicturesMemoryRowPaddingIncluded) {
    QImage image(5, 2, QImage::Format_RGB888);  // 15 bytes of pixels in rows of 16
    image.fill(Qt::black);
    const PixelRows rows = wrapRgbPixels(image);
    ASSERT_EQ(rows.stride, image.bytesPerLine());
    cv::Mat pixels = matOf(rows);
    ASSERT_EQ(pixels.type(), CV_8UC3);
    pixels.at<cv::Vec3b>(1, 4) = cv::Vec3b(1, 2, 3);  // R, G, B
    EXPECT_EQ(image.pixel(4, 1), qRgb(1, 2, 3));
    // The mutable and const overloads must point at the same scanline.
    EXPECT_EQ(std::as_const(image).constScanLine(1), wrapRgbPixels(std::as_const(image)).row(1));
}

}  // namespace
