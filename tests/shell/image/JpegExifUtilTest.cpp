/*
 * Checks JpegExifUtil's round trip of GPS positions through JPEG bytes. A util is built from
 * bytes, a file path or a QImage. setLocation writes a position and newImageData returns the
 * rewritten JPEG, which exiv2 (through exifTags) or a second util reads back. Positions are
 * written as degree, minute and second rationals with N/S and E/W references, and other tags and
 * the orientation must survive the rewrite. A util that never scanned a valid JPEG refuses writes
 * and yields no data, and non-finite or out-of-range positions are refused without changing the
 * stored location.
 */
#include "shell/image/JpegExifUtil.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "shell/image/JpegTestFiles.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

using namespace jpegtest;
using JpegExifUtilTest = testsupport::PlatformTest;

TEST_F(JpegExifUtilTest, WritesDegreesMinutesAndReducedSecondsWithReferences) {
    // Worked row one: 48.8584 is 48 degrees; 0.8584 x 60 = 51.504 minutes; 0.504 x 60 = 30.24
    // seconds = 756/25. The negative longitude gives W with 2.2945: 2 degrees, 0.2945 x 60 = 17.67
    // minutes, 0.67 x 60 = 40.2 seconds = 201/5. Zero takes N and E. In the carry rows,
    // 10.99999999999 reaches 59 minutes and seconds rounding to 60, which carry on to 11 degrees.
    const struct {
        double latitude, longitude;
        const char* latitudeTag;
        const char* latitudeRef;
        const char* longitudeTag;
        const char* longitudeRef;
    } cases[] = {
        {48.8584, -2.2945, "48/1 51/1 756/25", "N", "2/1 17/1 201/5", "W"},
        {0, 0, "0/1 0/1 0/1", "N", "0/1 0/1 0/1", "E"},
        {-33.5, 151.25, "33/1 30/1 0/1", "S", "151/1 15/1 0/1", "E"},
        // Seconds that round to 60 carry into the minutes, and on into the degrees.
        {10.99999999999, -0.016666666666, "11/1 0/1 0/1", "N", "0/1 1/1 0/1", "W"},
        {89.999999999999, 179.99999999999, "90/1 0/1 0/1", "N", "180/1 0/1 0/1", "E"},
    };
    const QByteArray plain = qtJpeg(markedPicture(32));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << ", " << c.longitude);
        // A fresh util per case, so every position is written onto the same untagged picture.
        JpegExifUtil util = JpegExifUtil::initWithImageData(plain);
        ASSERT_TRUE(util.setLocation(c.latitude, c.longitude));
        // exiv2 reads the rewritten bytes, independently of the util's own reader.
        const auto tags = exifTags(util.newImageData());
        EXPECT_EQ(tags.at("Exif.GPSInfo.GPSLatitude"), c.latitudeTag);
        EXPECT_EQ(tags.at("Exif.GPSInfo.GPSLatitudeRef"), c.latitudeRef);
        EXPECT_EQ(tags.at("Exif.GPSInfo.GPSLongitude"), c.longitudeTag);
        EXPECT_EQ(tags.at("Exif.GPSInfo.GPSLongitudeRef"), c.longitudeRef);
    }
}

TEST_F(JpegExifUtilTest, RoundTripKeepsOtherTagsAndReplacesOldPositions) {
    // Orientation 6, unrelated tags and an older GPS latitude, which the rewrite must keep or
    // replace.
    const QByteArray source = withExif(qtJpeg(markedPicture(32)),
                                       {{"Exif.Image.Make", "Quivra"},
                                        {"Exif.Photo.DateTimeOriginal", "2011:05:03 10:22:11"},
                                        {"Exif.GPSInfo.GPSLatitudeRef", "N"},
                                        {"Exif.GPSInfo.GPSLatitude", "1/1 2/1 3/1"},
                                        {"Exif.GPSInfo.GPSAltitude", "120/1"}},
                                       6);
    // Written to disk so the path-based constructor is the one under test.
    const QString file = home() + "/tagged.jpg";
    ASSERT_TRUE(writeBytes(file, source));

    JpegExifUtil util = JpegExifUtil::initWithImagePath(file);
    ASSERT_TRUE(util.isScanned());
    // Before any change, jpegData returns the scanned bytes unchanged.
    EXPECT_EQ(util.jpegData(), source);
    ASSERT_TRUE(util.setLocation(-12.3456789, 98.7654321));
    const QByteArray written = util.newImageData();
    ASSERT_FALSE(written.isEmpty());

    const JpegExifUtil reread = JpegExifUtil::initWithImageData(written);
    const JpegExifUtil::Location location = reread.imageLocation();
    // The seconds must keep enough precision for the decimal degrees to return within 1e-9; below,
    // only degrees and minutes are pinned, 12.3456789 being 12 degrees and 20.74 minutes.
    EXPECT_NEAR(location.latitude, -12.3456789, 1e-9);
    EXPECT_NEAR(location.longitude, 98.7654321, 1e-9);

    const auto tags = exifTags(written);
    EXPECT_EQ(tags.at("Exif.Image.Make"), "Quivra");
    EXPECT_EQ(tags.at("Exif.Photo.DateTimeOriginal"), "2011:05:03 10:22:11");
    EXPECT_EQ(tags.at("Exif.Image.Orientation"), "6");
    EXPECT_EQ(tags.at("Exif.GPSInfo.GPSAltitude"), "120/1");
    // The old N reference is replaced by S because the new latitude is negative.
    EXPECT_EQ(tags.at("Exif.GPSInfo.GPSLatitudeRef"), "S");
    EXPECT_EQ(tags.at("Exif.GPSInfo.GPSLatitude").rfind("12/1 20/1 ", 0), 0u);
    EXPECT_EQ(reread.newImage().size(), QSize(16, 32));  // still turned upright on reading
}

TEST_F(JpegExifUtilTest, ImageWithoutPositionReadsAsNoLocation) {
    // initWithImage encodes the QImage itself, so the result has JPEG data but no GPS tags, and
    // both coordinates read as 9999999.0.
    const JpegExifUtil fromImage = JpegExifUtil::initWithImage(markedPicture(32));
    ASSERT_TRUE(fromImage.isScanned());
    EXPECT_EQ(fromImage.imageLocation().latitude, 9999999.0);
    EXPECT_EQ(fromImage.imageLocation().longitude, 9999999.0);
    EXPECT_EQ(firstQuantValue(fromImage.jpegData()), 1);  // quality 1.0
}

TEST_F(JpegExifUtilTest, NothingScannedMeansNothingWritten) {
    LogCapture log;
    // Default construction, non-JPEG bytes, empty bytes, a missing file and a null image must all
    // leave the util unscanned.
    JpegExifUtil cases[] = {
        JpegExifUtil(),
        JpegExifUtil::initWithImageData("not a jpeg at all"),
        JpegExifUtil::initWithImageData(QByteArray()),
        JpegExifUtil::initWithImagePath(home() + "/missing.jpg"),
        JpegExifUtil::initWithImage(QImage()),
    };
    for (JpegExifUtil& util : cases) {
        EXPECT_FALSE(util.isScanned());
        // setLocation fails rather than build EXIF onto nothing, and every output stays empty or
        // null.
        EXPECT_FALSE(util.setLocation(1, 2));
        EXPECT_TRUE(util.newImageData().isEmpty());
        EXPECT_TRUE(util.newImage().isNull());
        EXPECT_EQ(util.imageLocation().latitude, 9999999.0);
    }
}

TEST_F(JpegExifUtilTest, RefusesValuesThatAreNoPosition) {
    LogCapture log;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    JpegExifUtil util = JpegExifUtil::initWithImage(markedPicture(32));
    // NaN and infinity are not numbers of any position; 90.5 and -180.5 lie just past the plus or
    // minus 90 latitude and 180 longitude ranges.
    for (const auto& [latitude, longitude] :
         {std::pair{nan, 0.0}, {0.0, inf}, {90.5, 0.0}, {0.0, -180.5}}) {
        EXPECT_FALSE(util.setLocation(latitude, longitude)) << latitude << ", " << longitude;
    }
    EXPECT_EQ(util.imageLocation().latitude, 9999999.0);  // nothing half-set
    // The refusals must log this phrase.
    EXPECT_TRUE(log.contains("not a position"));
}

}  // namespace
