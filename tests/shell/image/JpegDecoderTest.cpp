#include "shell/image/JpegDecoder.h"

#include <gtest/gtest.h>

#include "shell/image/JpegTestFiles.h"

namespace {

using namespace jpegtest;

TEST(JpegDecoderTest, EveryOrientationComesOutUpright) {
    const QByteArray plain = qtJpeg(markedPicture(64));
    for (const OrientationCase& c : kOrientationCases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
        const QByteArray jpeg = withExif(plain, {}, c.orientation);
        const std::optional<JpegDecoder::Info> info = JpegDecoder::readInfo(jpeg);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->orientation, c.orientation);
        EXPECT_EQ(info->storedSize, QSize(64, 32));

        const QImage image = JpegDecoder::decode(jpeg);
        ASSERT_EQ(image.size(), c.swapsSides ? QSize(32, 64) : QSize(64, 32));
        EXPECT_EQ(cornerOf(image, qRgb(255, 0, 0)), c.red);
        EXPECT_EQ(cornerOf(image, qRgb(0, 255, 0)), c.green);
    }
}

TEST(JpegDecoderTest, PicksTheSmallestDctScaleThatStillCoversTheWantedSize) {
    const QByteArray plain = qtJpeg(QImage(markedPicture(802).scaled(801, 601)));
    const QByteArray turned = withExif(plain, {}, 6);
    const struct {
        const char* name;
        const QByteArray* jpeg;
        QSize minSize;
        int denominator;
        QSize decoded;
    } cases[] = {
        {"eighth (sides rounded up)", &plain, {101, 76}, 8, {101, 76}},
        {"one past the eighth", &plain, {102, 76}, 4, {201, 151}},
        {"half", &plain, {300, 10}, 2, {401, 301}},
        {"full", &plain, {402, 10}, 1, {801, 601}},
        {"empty wish: full", &plain, {}, 1, {801, 601}},
        {"larger than the picture: full", &plain, {2000, 2000}, 1, {801, 601}},
        {"turned: upright sides compared", &turned, {76, 101}, 8, {76, 101}},
        {"turned: wide wish needs more", &turned, {101, 76}, 4, {151, 201}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<JpegDecoder::Info> info = JpegDecoder::readInfo(*c.jpeg);
        ASSERT_TRUE(info);
        EXPECT_EQ(JpegDecoder::scaleDenominatorFor(*info, c.minSize), c.denominator);
        EXPECT_EQ(JpegDecoder::decode(*c.jpeg, c.minSize).size(), c.decoded);
    }
}

TEST(JpegDecoderTest, ScaledDecodeKeepsTheOrientation) {
    const QByteArray plain = qtJpeg(markedPicture(640));
    for (const OrientationCase& c : kOrientationCases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
        const QImage image = JpegDecoder::decode(withExif(plain, {}, c.orientation), QSize(40, 40));
        ASSERT_EQ(image.size(), c.swapsSides ? QSize(40, 80) : QSize(80, 40));
        EXPECT_EQ(cornerOf(image, qRgb(255, 0, 0)), c.red);
        EXPECT_EQ(cornerOf(image, qRgb(0, 255, 0)), c.green);
    }
}

TEST(JpegDecoderTest, MalformedBytesFailCleanly) {
    const QByteArray jpeg = qtJpeg(markedPicture(64));
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("not a picture"),
        jpeg.left(3),
        jpeg.left(20),
        // EXIF block whose directory offset points far past its end.
        QByteArray::fromHex("ffd8ffe1001045786966000049492a00ffffff7f") + jpeg.mid(2),
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(8).toHex().toStdString());
        const auto info = JpegDecoder::readInfo(bytes);
        if (info) {
            EXPECT_EQ(info->orientation, 1);
        }
        (void)JpegDecoder::decode(bytes, QSize(10, 10));
    }
    EXPECT_FALSE(JpegDecoder::readInfo("not a picture"));
    EXPECT_TRUE(JpegDecoder::decode("not a picture").isNull());
}

}  // namespace
