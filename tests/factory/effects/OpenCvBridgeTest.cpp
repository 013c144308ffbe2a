#include "factory/effects/OpenCvBridge.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

namespace {

// 5 x 3: an odd width, so RGB888 rows carry padding bytes; every pixel a different colour.
QImage distinctPicture() {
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
    const cv::Mat rgb = CreateIplImageFromUIImage(image);
    ASSERT_EQ(rgb.type(), CV_8UC3);
    ASSERT_EQ(rgb.cols, 5);
    ASSERT_EQ(rgb.rows, 3);
    EXPECT_EQ(rgb.at<cv::Vec3b>(2, 4), cv::Vec3b(161, 142, 53));  // R, G, B

    const QImage back = UIImageFromIplImage(rgb);
    ASSERT_EQ(back.size(), image.size());
    EXPECT_FALSE(back.hasAlphaChannel());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            EXPECT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
        }
    }
    // From an RGB888 picture too, and back to the same bytes.
    const cv::Mat again = CreateIplImageFromUIImage(back);
    EXPECT_EQ(cv::norm(again, rgb, cv::NORM_INF), 0.0);
}

TEST(OpenCvBridgeTest, BothBridgesCopy) {
    QImage image = distinctPicture();
    cv::Mat rgb = CreateIplImageFromUIImage(image);
    image.fill(Qt::white);
    EXPECT_EQ(rgb.at<cv::Vec3b>(0, 0), cv::Vec3b(1, 2, 3));

    const QImage back = UIImageFromIplImage(rgb);
    rgb.setTo(cv::Scalar(0, 0, 0));
    EXPECT_EQ(back.pixel(0, 0), qRgb(1, 2, 3));
}

TEST(OpenCvBridgeTest, AlphaIsDroppedAsPremultipliedColour) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 100, 50, 0));    // transparent: black
    image.setPixel(1, 0, qRgba(200, 100, 50, 128));  // half: colour halved
    const cv::Mat rgb = CreateIplImageFromUIImage(image);
    ASSERT_EQ(rgb.cols, 2);
    EXPECT_EQ(rgb.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
    const cv::Vec3b half = rgb.at<cv::Vec3b>(0, 1);
    EXPECT_NEAR(half[0], 100, 1);
    EXPECT_NEAR(half[1], 50, 1);
    EXPECT_NEAR(half[2], 25, 1);
}

TEST(OpenCvBridgeTest, HighResolutionPictureComesAtItsPointSize) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    image.setDevicePixelRatio(2);
    const cv::Mat rgb = CreateIplImageFromUIImage(image);
    ASSERT_EQ(rgb.cols, 4);
    ASSERT_EQ(rgb.rows, 3);
    EXPECT_EQ(rgb.at<cv::Vec3b>(1, 1), cv::Vec3b(10, 20, 30));
}

TEST(OpenCvBridgeTest, BadInputGivesNothing) {
    EXPECT_TRUE(CreateIplImageFromUIImage(QImage()).empty());
    EXPECT_TRUE(UIImageFromIplImage(cv::Mat()).isNull());
    EXPECT_TRUE(UIImageFromIplImage(cv::Mat(2, 2, CV_8UC4)).isNull());
    EXPECT_TRUE(UIImageFromIplImage(cv::Mat(2, 2, CV_32FC3)).isNull());
}

TEST(OpenCvBridgeTest, WrapSharesThePicturesMemory) {
    QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    cv::Mat pixels = wrapArgbPixels(image);
    ASSERT_EQ(pixels.type(), CV_8UC4);
    pixels.at<cv::Vec4b>(1, 2) = cv::Vec4b(3, 2, 1, 255);  // B, G, R, A
    EXPECT_EQ(image.pixel(2, 1), qRgb(1, 2, 3));
}

}  // namespace
