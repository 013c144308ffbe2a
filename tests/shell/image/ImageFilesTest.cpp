/*
 * Checks loading and saving pictures through ImageFiles. The loaders apply the EXIF orientation
 * and can decode a JPEG reduced to fit a box. The writers choose the JPEG quality and GPS tags by
 * whether a valid location is given, and failures give a null image or false along with an "Error:
 * " log line. Each test writes its files in the fixture's home folder with the jpegtest helpers
 * and reads them back with the same loaders.
 */
#include "shell/image/ImageFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "shell/image/JpegDecoder.h"
#include "shell/image/JpegExifUtil.h"
#include "shell/image/JpegTestFiles.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/TemporaryPackage.h"

namespace {

using namespace jpegtest;

class ImageFilesTest : public testsupport::PlatformTest {
protected:
    QString path(const QString& name) const { return home() + "/" + name; }
};

// True when any EXIF key starts with "Exif.GPSInfo."; rfind from position 0 can match only at the
// start.
bool hasGpsTags(const QByteArray& jpeg) {
    for (const auto& [key, value] : exifTags(jpeg)) {
        if (key.rfind("Exif.GPSInfo.", 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST_F(ImageFilesTest, LoadersApplyEveryOrientation) {
    const QByteArray plain = qtJpeg(markedPicture(640));
    for (const OrientationCase& c : kOrientationCases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
        const QString file = path(QStringLiteral("o%1.jpg").arg(c.orientation));
        ASSERT_TRUE(writeBytes(file, withExif(plain, {}, c.orientation)));

        const QImage full = loadImageFromDocWithFullPath(file);
        // The marked picture is 640 x 320, and the orientations that swap sides turn it into 320 x
        // 640.
        ASSERT_EQ(full.size(), c.swapsSides ? QSize(320, 640) : QSize(640, 320));
        EXPECT_EQ(cornerOf(full, qRgb(255, 0, 0)), c.red);
        EXPECT_EQ(cornerOf(full, qRgb(0, 255, 0)), c.green);

        const ScaledImage scaled = loadImageScaledToFit(file, QSize(100, 100));
        // fullSize reports the oriented full picture, not the reduced decode.
        EXPECT_EQ(scaled.fullSize, full.size());
        // The fit is 100 x 50 (or 50 x 100): an eighth (80 x 40) is too small, a quarter is not.
        ASSERT_EQ(scaled.image.size(), c.swapsSides ? QSize(80, 160) : QSize(160, 80));
        EXPECT_EQ(cornerOf(scaled.image, qRgb(255, 0, 0)), c.red);
        EXPECT_EQ(cornerOf(scaled.image, qRgb(0, 255, 0)), c.green);
    }
}

TEST_F(ImageFilesTest, LoadersGiveNullForMissingOrForeignFilesAndReadOtherFormats) {
    // A missing file, an empty path and a file holding plain text each load as null.
    EXPECT_TRUE(loadImageFromDocWithFullPath(path("missing.jpg")).isNull());
    EXPECT_TRUE(loadImageFromDocWithFullPath(QString()).isNull());
    ASSERT_TRUE(writeBytes(path("text.jpg"), "plain words"));
    EXPECT_TRUE(loadImageFromDocWithFullPath(path("text.jpg")).isNull());
    const ScaledImage none = loadImageScaledToFit(path("missing.jpg"), QSize(10, 10));
    EXPECT_TRUE(none.image.isNull());
    // When nothing is decoded, fullSize is also left invalid.
    EXPECT_FALSE(none.fullSize.isValid());

    ASSERT_TRUE(markedPicture(40).save(path("p.png")));
    EXPECT_EQ(loadImageFromDocWithFullPath(path("p.png")).size(), QSize(40, 20));
    const ScaledImage png = loadImageScaledToFit(path("p.png"), QSize(10, 10));
    EXPECT_EQ(png.image.size(), QSize(40, 20));  // only JPEGs decode reduced
    EXPECT_EQ(png.fullSize, QSize(40, 20));
}

TEST_F(ImageFilesTest, ResourceLoaderReadsFromThePackage) {
    QImage found;
    QImage missing;
    {
        // The package exists only inside this block; checking the results after it is gone shows
        // that the loaded image stays usable once its files are removed.
        const testsupport::TemporaryPackage package;
        ASSERT_TRUE(package.isValid());
        ASSERT_TRUE(QDir().mkpath(package.filePath("art")));
        ASSERT_TRUE(markedPicture(20).save(package.filePath("art/a.png")));
        found = loadImageFromResource("art/a.png");
        missing = loadImageFromResource("art/b.png");
    }
    EXPECT_EQ(found.size(), QSize(20, 10));
    EXPECT_TRUE(missing.isNull());
}

TEST_F(ImageFilesTest, WritersPickQualityAndTagsByLocation) {
    const QImage picture = markedPicture(64);
    const struct {
        const char* name;
        double latitude, longitude;
        int quantDc;  // 10 = quality 0.7, 1 = quality 1.0
        bool tagged;
    } cases[] = {
        {"no latitude", 9999999.0, 2.35, 10, false},
        {"no longitude", 48.85, 9999999.0, 10, false},
        {"a position", 48.85, 2.35, 1, true},
        {"zero is a position here", 0, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("w.jpg");
        // Each case overwrites the same file, so every case reads back only its own write.
        ASSERT_TRUE(saveImageFileWithFullPathWithLocation(picture, file, c.latitude, c.longitude));
        const QByteArray bytes = fileBytes(file);
        EXPECT_EQ(firstQuantValue(bytes), c.quantDc);
        EXPECT_EQ(hasGpsTags(bytes), c.tagged);
        if (c.tagged) {
            // The coordinates must survive the EXIF round trip to within 1e-9.
            const auto location = JpegExifUtil::initWithImageData(bytes).imageLocation();
            EXPECT_NEAR(location.latitude, c.latitude, 1e-9);
            EXPECT_NEAR(location.longitude, c.longitude, 1e-9);
        }
        EXPECT_EQ(loadImageFromDocWithFullPath(file).size(), QSize(64, 32));
    }
    ASSERT_TRUE(saveImageFileWithFullPath(picture, path("plain.jpg")));
    // A save without any location uses the same quality as an untagged write.
    EXPECT_EQ(firstQuantValue(fileBytes(path("plain.jpg"))), 10);
}

TEST_F(ImageFilesTest, FailedTaggingStillWritesThePictureAndSaysSo) {
    LogCapture log;
    const QString file = path("fallback.jpg");
    // No position on earth: the tags cannot be set, the picture is kept.
    ASSERT_TRUE(saveImageFileWithFullPathWithLocation(markedPicture(64), file, 200, 2.35));
    const QByteArray bytes = fileBytes(file);
    EXPECT_FALSE(hasGpsTags(bytes));
    // The quality is still the one chosen for a located picture, even though the tags were
    // dropped.
    EXPECT_EQ(firstQuantValue(bytes), 1);
    EXPECT_EQ(loadImageFromDocWithFullPath(file).size(), QSize(64, 32));
    EXPECT_TRUE(log.contains("written without it")) << log.lines().join('\n').toStdString();
}

TEST_F(ImageFilesTest, WritesReplaceTheWholeFileAndReportFailure) {
    const QString file = path("r.jpg");
    // The file is first filled with 200000 bytes of junk. After the save it must load as the new
    // 32 x 16 picture and be the folder's only file.
    ASSERT_TRUE(writeBytes(file, QByteArray(200000, 'x')));
    ASSERT_TRUE(saveImageFileWithFullPath(markedPicture(32), file));
    EXPECT_EQ(loadImageFromDocWithFullPath(file).size(), QSize(32, 16));
    EXPECT_EQ(QDir(home()).entryList(QDir::Files), QStringList{"r.jpg"});  // no temporary left

    LogCapture log;
    // Each of the three failures, two into a missing folder and one with a null image, must log at
    // least one line, and every logged line must begin "Error: ".
    EXPECT_FALSE(saveImageFileWithFullPath(markedPicture(32), path("no/such/folder/a.jpg")));
    EXPECT_FALSE(saveImageFileWithFullPathWithLocation(markedPicture(32),
                                                       path("no/such/folder/b.jpg"), 1, 2));
    EXPECT_FALSE(saveImageFileWithFullPath(QImage(), path("null.jpg")));
    EXPECT_FALSE(QFile::exists(path("null.jpg")));
    EXPECT_GE(log.lines().size(), 3);
    for (const QString& line : log.lines()) {
        EXPECT_TRUE(line.startsWith("Error: ")) << line.toStdString();
    }
}

TEST_F(ImageFilesTest, EncoderDropsAlphaOntoBlack) {
    // A fully transparent white fill holds no opaque colour. Since the JPEG keeps no alpha, the
    // decoded picture must come out near black, and the bound of 8 allows for JPEG rounding.
    QImage half(8, 8, QImage::Format_ARGB32);
    half.fill(QColor(255, 255, 255, 0));
    // The lambda writes the file before yielding its path, so the load reads what was just
    // encoded.
    const QImage decoded = loadImageFromDocWithFullPath([&] {
        writeBytes(path("a.jpg"), encodeJpeg(half, 1.0f));
        return path("a.jpg");
    }());
    ASSERT_FALSE(decoded.isNull());
    EXPECT_LT(qRed(decoded.pixel(4, 4)), 8);
}

TEST_F(ImageFilesTest, PicturesClaimingTooManyPixelsAreRefusedBeforeDecoding) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"baseline JPEG", handMadeJpeg(65500, 65500, Frame::Baseline)},
        {"progressive JPEG", handMadeJpeg(65500, 65500, Frame::Progressive)},
        {"progressive JPEG with too many scans",
         handMadeJpeg(64, 64, Frame::Progressive, 1, JpegDecoder::kMaxScans + 1)},
        // Qt's own readers take at most 32767 pixels a side.
        {"pixmap read by Qt", QByteArray("P6\n20000 20000\n255\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses one file name, and LogCapture is made per case so that each case must
        // log its own "not decoded".
        const QString file = path("huge");
        ASSERT_TRUE(writeBytes(file, c.bytes));
        LogCapture log;
        EXPECT_TRUE(loadImageFromDocWithFullPath(file).isNull());
        const ScaledImage scaled = loadImageScaledToFit(file, QSize(100, 100));
        EXPECT_TRUE(scaled.image.isNull());
        EXPECT_FALSE(scaled.fullSize.isValid());
        EXPECT_TRUE(log.contains(QStringLiteral("not decoded")))
            << log.lines().join('\n').toStdString();
    }
    // Small hand-made files of either kind load: the refusal is the size.
    ASSERT_TRUE(writeBytes(path("small.jpg"), handMadeJpeg(64, 48, Frame::Progressive)));
    EXPECT_EQ(loadImageFromDocWithFullPath(path("small.jpg")).size(), QSize(64, 48));
}

}  // namespace
