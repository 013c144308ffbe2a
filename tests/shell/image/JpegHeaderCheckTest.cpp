/*
 * Drives JpegHeaderCheck, an incremental checker fed with append and closed with finish, over a
 * table of whole and broken JPEG headers. Each case gives the verdict for the whole file and, when
 * accepted, the frame size the check must report. The parameterised tests feed each file in one
 * piece, then in pieces of one to seven bytes. So a verdict must not depend on where a marker,
 * length field or frame header is split, and an accepted file must already show Accepted in
 * verdict() before finish. Two more tests show the pixel cap is set through the constructor and
 * that a reached verdict ignores later bytes.
 */
#include "shell/image/JpegHeaderCheck.h"

#include <gtest/gtest.h>

#include "JpegTestFiles.h"
#include "support/QtPrinters.h"

namespace {

using Verdict = JpegHeaderCheck::Verdict;

// Builds one segment: 0xFF, the marker, then a big-endian length counting its own two bytes plus
// the body; a 14-byte body gives the length bytes 00 10.
QByteArray segment(uchar marker, const QByteArray& body) {
    const int length = int(body.size()) + 2;
    return QByteArray("\xFF", 1) + char(marker) + char(length >> 8) + char(length & 0xFF) + body;
}

const QByteArray kStart("\xFF\xD8", 2);
const QByteArray kEnd("\xFF\xD9", 2);

struct HeaderCase {
    const char* name;
    QByteArray bytes;
    Verdict verdict;  // once the whole file was given
    QSize size;       // what an accepted file declares
};

// Gives gtest the case name in failure messages instead of a dump of the struct.
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

// In "CutInsideTheFrame", 2 + 69 + 6 is the start marker, the hand-made quantisation segment
// (marker, length, one table byte, 64 values), then six bytes of the frame segment, which stop
// after the first height byte.
std::vector<HeaderCase> headerCases() {
    using jpegtest::Frame;
    using jpegtest::handMadeJpeg;
    const QByteArray written = jpegtest::qtJpeg(jpegtest::markedPicture(64));
    // An APP0 segment placed before the frame in several cases, which the check must step over.
    const QByteArray app0 = segment(0xE0, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    // The default cap is 8192 x 8192 = 67108864 pixels, and one more row is refused. A zero width
    // or height is refused. So are files reaching a scan, a second start marker or the end before
    // any frame header, stray bytes between segments, lengths below 2, and frames too short to
    // hold their size. Runs of 0xFF fill bytes before a marker are allowed.
    return {
        {"WrittenPicture", written, Verdict::Accepted, {64, 32}},
        {"WithExifBeforeTheFrame",
         jpegtest::withExif(written, {{"Exif.Image.Make", std::string(30000, 'm')}}),
         Verdict::Accepted,
         {64, 32}},
        {"Progressive", handMadeJpeg(300, 200, Frame::Progressive), Verdict::Accepted, {300, 200}},
        {"ExactlySixtyFourMegapixels",
         handMadeJpeg(8192, 8192, Frame::Baseline),
         Verdict::Accepted,
         {8192, 8192}},
        {"OneRowPastSixtyFourMegapixels",
         handMadeJpeg(8192, 8193, Frame::Baseline),
         Verdict::Refused,
         {}},
        {"LargestDeclarableFrame",
         handMadeJpeg(65535, 65535, Frame::Progressive),
         Verdict::Refused,
         {}},
        {"ZeroWidth", handMadeJpeg(0, 10, Frame::Baseline), Verdict::Refused, {}},
        {"HeightLeftToTheData", handMadeJpeg(10, 0, Frame::Baseline), Verdict::Refused, {}},
        {"FillBytesBeforeAMarker",
         kStart + app0 + QByteArray(5, '\xFF') + handMadeJpeg(7, 5, Frame::Baseline).mid(2),
         Verdict::Accepted,
         {7, 5}},
        {"Empty", {}, Verdict::Refused, {}},
        {"StartOnly", kStart, Verdict::Refused, {}},
        {"Png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), Verdict::Refused, {}},
        {"TextNamedJpeg", "GIF89a or anything else", Verdict::Refused, {}},
        {"SecondByteWrong", QByteArray("\xFF\xD9\xFF\xC0", 4), Verdict::Refused, {}},
        {"EndBeforeTheFrame", kStart + app0 + kEnd, Verdict::Refused, {}},
        {"ScanBeforeTheFrame",
         kStart + segment(0xDA, QByteArray(10, 1)) + handMadeJpeg(7, 5, Frame::Baseline).mid(2),
         Verdict::Refused,
         {}},
        {"SecondStartBeforeTheFrame",
         kStart + kStart + handMadeJpeg(7, 5, Frame::Baseline),
         Verdict::Refused,
         {}},
        {"DataBetweenSegments",
         kStart + app0 + "x" + handMadeJpeg(7, 5, Frame::Baseline).mid(2),
         Verdict::Refused,
         {}},
        {"SegmentLengthBelowItsOwnField",
         kStart + QByteArray("\xFF\xE1\x00\x01", 4) + kEnd,
         Verdict::Refused,
         {}},
        {"FrameTooShortForItsSize",
         kStart + segment(0xC0, QByteArray("\x08\x00\x05\x00", 4)) + kEnd,
         Verdict::Refused,
         {}},
        {"CutInsideASegment", kStart + app0.left(10), Verdict::Refused, {}},
        {"CutInsideTheFrame",
         handMadeJpeg(300, 200, Frame::Baseline).left(2 + 69 + 6),
         Verdict::Refused,
         {}},
    };
}

class JpegHeaderCheckTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(JpegHeaderCheckTest, JudgesTheWholeFile) {
    const HeaderCase& c = GetParam();
    // The default constructor, so the default cap applies.
    JpegHeaderCheck check;
    check.append(c.bytes);
    EXPECT_EQ(check.finish(), c.verdict);
    if (c.verdict == Verdict::Accepted) {
        // Refused files declare no size, so frameSize is compared only for accepted ones.
        EXPECT_EQ(check.frameSize(), c.size);
    }
}

// However the file arrives, the verdict is the same, and it is given as soon as the frame header
// was read: an accepted file is accepted before its end.
TEST_P(JpegHeaderCheckTest, JudgesTheSameWhereverTheBytesAreCut) {
    const HeaderCase& c = GetParam();
    // Pieces of 1 to 7 bytes cut markers, two-byte lengths and the frame's size fields in
    // different places, so the check must carry partial state across appends.
    for (qsizetype piece = 1; piece <= 7; ++piece) {
        JpegHeaderCheck check;
        for (qsizetype at = 0; at < c.bytes.size(); at += piece) {
            check.append(c.bytes.mid(at, piece));
        }
        if (c.verdict == Verdict::Accepted) {
            EXPECT_EQ(check.verdict(), Verdict::Accepted) << "pieces of " << piece;
        }
        // finish settles the files still open, such as one cut inside a segment, which becomes
        // Refused.
        EXPECT_EQ(check.finish(), c.verdict) << "pieces of " << piece;
    }
}

// Each case's name becomes the test name suffix, so names must stay letters and digits.
INSTANTIATE_TEST_SUITE_P(Files, JpegHeaderCheckTest, ::testing::ValuesIn(headerCases()),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(JpegHeaderCheckLimitTest, TheCapIsTheCallersChoice) {
    const QByteArray jpeg = jpegtest::handMadeJpeg(100, 100, jpegtest::Frame::Baseline);
    // The constructor argument is the pixel cap: 100 x 100 = 10000 pixels passes at a cap of 10000
    // and fails at 9999.
    JpegHeaderCheck exact(100 * 100);
    EXPECT_EQ(exact.append(jpeg), Verdict::Accepted);
    JpegHeaderCheck smaller(100 * 100 - 1);
    EXPECT_EQ(smaller.append(jpeg), Verdict::Refused);
}

// A decision stands: bytes after it change nothing.
TEST(JpegHeaderCheckLimitTest, BytesAfterTheVerdictChangeNothing) {
    JpegHeaderCheck accepted;
    ASSERT_EQ(accepted.append(jpegtest::handMadeJpeg(8, 8, jpegtest::Frame::Baseline)),
              Verdict::Accepted);
    EXPECT_EQ(accepted.append(QByteArray("not a picture")), Verdict::Accepted);
    JpegHeaderCheck refused;
    // Two bytes that are not a start marker are already enough to refuse.
    ASSERT_EQ(refused.append(QByteArray("no")), Verdict::Refused);
    EXPECT_EQ(refused.append(jpegtest::handMadeJpeg(8, 8, jpegtest::Frame::Baseline)),
              Verdict::Refused);
}

}  // namespace
