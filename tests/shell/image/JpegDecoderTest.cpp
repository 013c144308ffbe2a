/*
 * Exercises JpegDecoder's header reading, orientation-aware decoding, DCT-scaled decoding and size
 * limits on fixtures from JpegTestFiles.h. Each test builds JPEG bytes and then checks what comes
 * back. The bytes are Qt-written pictures with coloured corner markers, sometimes retagged with an
 * EXIF orientation through exiv2, or hand-made files whose headers claim huge frames. The checks
 * cover readInfo's stored size and orientation, the decoded size, and the corners where the red
 * and green markers end up. readInfo reports the picture as stored while decode returns it turned
 * upright, so the two are held to different sizes. The limit tests rest on isWithinDecodeLimits
 * judging from the markers alone, so gigapixel claims fit in files of a few hundred bytes.
 */
#include "shell/image/JpegDecoder.h"

#include <QImageWriter>

#include <gtest/gtest.h>

#include "shell/image/JpegTestFiles.h"
#include "support/LogCapture.h"

namespace {

using namespace jpegtest;

TEST(JpegDecoderTest, EveryOrientationComesOutUpright) {
    // markedPicture(64) is 64 x 32 with red at the stored top-left and green at the stored
    // top-right; kOrientationCases says where each must end up.
    const QByteArray plain = qtJpeg(markedPicture(64));
    for (const OrientationCase& c : kOrientationCases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
        // An empty tag map adds only the orientation tag, so the files in this loop differ from
        // plain in that tag alone.
        const QByteArray jpeg = withExif(plain, {}, c.orientation);
        const std::optional<JpegDecoder::Info> info = JpegDecoder::readInfo(jpeg);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->orientation, c.orientation);
        // The stored size stays 64 x 32 for every orientation, including those that swap sides
        // when decoded.
        EXPECT_EQ(info->storedSize, QSize(64, 32));

        const QImage image = JpegDecoder::decode(jpeg);
        // Orientations 5 to 8 swap sides, so the 64 x 32 stored picture decodes as 32 x 64;
        // asserted so the corner sampling below reads an image of the expected shape.
        ASSERT_EQ(image.size(), c.swapsSides ? QSize(32, 64) : QSize(64, 32));
        EXPECT_EQ(cornerOf(image, qRgb(255, 0, 0)), c.red);
        EXPECT_EQ(cornerOf(image, qRgb(0, 255, 0)), c.green);
    }
}

TEST(JpegDecoderTest, PicksTheSmallestDctScaleThatStillCoversTheWantedSize) {
    // markedPicture(802) stretched to 801 x 601 gives odd sides, so every scale rounds up: 801 / 8
    // = 100.125 becomes 101 and 601 / 8 = 75.125 becomes 76.
    const QByteArray plain = qtJpeg(QImage(markedPicture(802).scaled(801, 601)));
    // Orientation 6 swaps sides, so this file is 601 x 801 upright while its stored frame stays
    // 801 x 601.
    const QByteArray turned = withExif(plain, {}, 6);
    const struct {
        const char* name;
        const QByteArray* jpeg;
        QSize minSize;
        // The expected scale: each stored side is divided by it and rounded up, e.g. 801 / 4 =
        // 200.25 gives 201.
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
        // Trace for "one past the eighth": an eighth is 101 wide, short of the wanted 102, so a
        // quarter is chosen, giving 201 x 151. For the turned file the wish is compared with
        // upright sides: an eighth is 76 x 101 upright, which covers 76 x 101 but not 101 x 76. An
        // empty wish or one larger than the picture gives 1.
        EXPECT_EQ(JpegDecoder::scaleDenominatorFor(*info, c.minSize), c.denominator);
        // Decoding with the same wish must give the stored frame divided by that scale, turned
        // upright where the EXIF says so.
        EXPECT_EQ(JpegDecoder::decode(*c.jpeg, c.minSize).size(), c.decoded);
    }
}

TEST(JpegDecoderTest, ScaledDecodeKeepsTheOrientation) {
    // The 640 x 320 picture wanted at 40 x 40: an eighth, 80 x 40, is the smallest scale and
    // covers 40 x 40 whether or not the sides are swapped afterwards.
    const QByteArray plain = qtJpeg(markedPicture(640));
    for (const OrientationCase& c : kOrientationCases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
        const QImage image = JpegDecoder::decode(withExif(plain, {}, c.orientation), QSize(40, 40));
        // Scaled output is still turned: swapping orientations give 40 x 80, and the marker checks
        // below must still hold.
        ASSERT_EQ(image.size(), c.swapsSides ? QSize(40, 80) : QSize(80, 40));
        EXPECT_EQ(cornerOf(image, qRgb(255, 0, 0)), c.red);
        EXPECT_EQ(cornerOf(image, qRgb(0, 255, 0)), c.green);
    }
}

TEST(JpegDecoderTest, MalformedBytesFailCleanly) {
    const QByteArray jpeg = qtJpeg(markedPicture(64));
    // Empty input, plain text, a cut just after the start marker, a cut 20 bytes in, and a broken
    // EXIF block ahead of a valid picture.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("not a picture"),
        jpeg.left(3),
        jpeg.left(20),
        // EXIF block whose directory offset points far past its end.
        QByteArray::fromHex("ffd8ffe1001045786966000049492a00ffffff7f") + jpeg.mid(2),
    };
    // The decode results are discarded, so for these inputs the test asks only that both calls
    // return.
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(8).toHex().toStdString());
        const auto info = JpegDecoder::readInfo(bytes);
        // readInfo may still succeed on some of these; when it does, the orientation must read as
        // 1.
        if (info) {
            EXPECT_EQ(info->orientation, 1);
        }
        (void)JpegDecoder::decode(bytes, QSize(10, 10));
    }
    // Only plain text has a definite outcome here: no Info and a null image.
    EXPECT_FALSE(JpegDecoder::readInfo("not a picture"));
    EXPECT_TRUE(JpegDecoder::decode("not a picture").isNull());
}

// The limits are read from the markers alone: these headers claim pictures whose decoding would
// take gigabytes, in files of a few hundred bytes.
TEST(JpegDecoderTest, DecodeLimitsFollowTheHeaderAndTheScans) {
    // kScans is the largest scan count still accepted; the two scan cases below check it and one
    // more.
    constexpr int kScans = JpegDecoder::kMaxScans;
    // The pixel cap is 16384 x 8192 = 134217728 pixels, and one more row is refused. Progressive
    // frames also have a coefficient limit, so three full-size 100-megapixel components fail where
    // one passes. The same three components in baseline order pass.
    const struct {
        const char* name;
        QByteArray jpeg;
        bool within;
    } cases[] = {
        {"baseline 65500 x 65500", handMadeJpeg(65500, 65500, Frame::Baseline), false},
        {"progressive 65500 x 65500", handMadeJpeg(65500, 65500, Frame::Progressive), false},
        {"baseline 16384 x 8192: at the pixel cap", handMadeJpeg(16384, 8192, Frame::Baseline),
         true},
        {"baseline 16384 x 8193: one row past it", handMadeJpeg(16384, 8193, Frame::Baseline),
         false},
        // 100 megapixels in three full-size components: 600 MB of coefficients in progressive
        // order, none kept in baseline order.
        {"progressive 3 x 100 MP", handMadeJpeg(10000, 10000, Frame::Progressive, 3), false},
        {"baseline 3 x 100 MP", handMadeJpeg(10000, 10000, Frame::Baseline, 3), true},
        {"progressive 1 x 100 MP", handMadeJpeg(10000, 10000, Frame::Progressive, 1), true},
        {"progressive, scans at the cap", handMadeJpeg(64, 64, Frame::Progressive, 1, kScans),
         true},
        {"progressive, one scan more", handMadeJpeg(64, 64, Frame::Progressive, 1, kScans + 1),
         false},
        {"Qt's progressive writer",
         [] {
             // An ordinary progressive file from Qt's writer must stay within the scan limit.
             QByteArray bytes;
             QBuffer buffer(&bytes);
             buffer.open(QIODevice::WriteOnly);
             QImageWriter writer(&buffer, "jpeg");
             writer.setProgressiveScanWrite(true);
             writer.write(markedPicture(64));
             return bytes;
         }(),
         true},
        {"no frame header", QByteArray::fromHex("ffd8ffd9"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JpegDecoder::isWithinDecodeLimits(c.jpeg), c.within);
    }
}

TEST(JpegDecoderTest, PicturesPastTheLimitsAreRefusedBeforeDecoding) {
    for (const Frame frame : {Frame::Baseline, Frame::Progressive}) {
        SCOPED_TRACE(frame == Frame::Baseline ? "baseline" : "progressive");
        // 65500 x 65500 fails both limits, as the previous test shows, yet its header is well
        // formed.
        const QByteArray jpeg = handMadeJpeg(65500, 65500, frame);
        // Still a JPEG with a known size, for callers that only ask.
        const std::optional<JpegDecoder::Info> info = JpegDecoder::readInfo(jpeg);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->storedSize, QSize(65500, 65500));
        LogCapture log;
        // An eighth would be 8188 x 8188: within the old cap on the output, not on the input.
        EXPECT_TRUE(JpegDecoder::decode(jpeg, QSize(100, 100)).isNull());
        // Without a wish the full size is aimed at; it is refused the same way.
        EXPECT_TRUE(JpegDecoder::decode(jpeg).isNull());
        // The logged phrase ties the null images to the limits rather than to a parse failure.
        EXPECT_TRUE(log.contains(QStringLiteral("past the decode limits")));
    }
    // The same hand-made files decode when small: the refusal is the size, not the making.
    for (const Frame frame : {Frame::Baseline, Frame::Progressive}) {
        // 64 x 48 with one component and one scan is far inside every limit.
        EXPECT_EQ(JpegDecoder::decode(handMadeJpeg(64, 48, frame)).size(), QSize(64, 48));
    }
}

}  // namespace
