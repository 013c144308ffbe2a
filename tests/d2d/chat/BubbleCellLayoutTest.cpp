/*
 * Checks BubbleCellLayout::fillInfo against frames worked out by hand. The cases cover own and
 * peer bubbles, phone and tablet widths, picture grids and text. A stub text measure returns a
 * fixed size and records the width it was asked for. A second test runs the real measureLabelText
 * on short, unbroken and very long text.
 */
#include "d2d/chat/BubbleCellLayout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// measured matters only for text cases. grid and lastPicture matter only for picture cases, and
// the other fields stay empty there.
struct LayoutCase {
    const char* name;
    bool fromSelf;
    bool tablet;
    qreal width;
    int pictures;
    QSizeF measured;  // what the text measure answers (text bubbles)
    QRectF label;
    QRectF bubble;
    QRectF frame;
    QRectF avatar;
    QRectF grid;
    QRectF lastPicture;
};

// Failure messages print only the case name.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class BubbleCellLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BubbleCellLayoutTest, PlacesBubbleLabelPicturesAndAvatar) {
    const LayoutCase& c = GetParam();
    CellInfo info;
    info.fromSelf = c.fromSelf;
    info.numberOfImagesToReceive = c.pictures;
    info.text = QStringLiteral("hello");
    // -1 stays when the measure is never called, which shows a picture row measured no text.
    qreal askedWidth = -1;
    // The stub checks that the row's text and a height limit of 1000 are passed, then returns the
    // case's fixed size.
    BubbleCellLayout::fillInfo(info, c.width, c.tablet,
                               [&](const QString& text, qreal width, qreal maxHeight) {
                                   EXPECT_EQ(text, QStringLiteral("hello"));
                                   EXPECT_EQ(maxHeight, 1000);
                                   askedWidth = width;
                                   return c.measured;
                               });
    EXPECT_TRUE(info.configured);
    EXPECT_EQ(info.labelFrame, c.label);
    // Grid 60 x 60 gives an 83 x 76 bubble (23 x 16 larger). A label of 110 x 25 gives 130 x 30.
    EXPECT_EQ(info.bubbleFrame, c.bubble);
    // Own frames start at 320 - 83 - 25 = 212, and peer frames at 25. The width stays 265 in every
    // case.
    EXPECT_EQ(info.frame, c.frame);
    // The avatar's x is the bubble width for own rows and -25 for peer rows. Its y is the bubble
    // height minus 25, so a 15-high bubble puts it at -10.
    EXPECT_EQ(info.avatarFrame, c.avatar);
    EXPECT_EQ(info.imageFrame, c.grid);
    // ASSERT ends the case before first() and last() run on a list of the wrong size.
    ASSERT_EQ(info.imageFrames.size(), c.pictures);
    if (c.pictures == 0) {
        // 320 * 2.1 / 3 = 224, the width that PeerTallText's measured text fills.
        EXPECT_DOUBLE_EQ(askedWidth, c.width * 2.1 / 3);  // about two thirds of the row
    } else {
        EXPECT_EQ(askedWidth, -1);  // a picture bubble measures no text
        EXPECT_EQ(info.imageFrames.first(), QRectF(c.grid.x(), 8, 59, 59));
        // Cells step 61 from the grid's x, three to a row at 320 and six at 768. The seventh
        // tablet picture wraps to (15, 69).
        EXPECT_EQ(info.imageFrames.last(), c.lastPicture);
    }
}

// Expected frames worked out from the layout rule: 60-point grid cells, 61-point picture steps,
// bubble 23 x 16 larger than the grid or 20 x 5 larger than the label, the label 10 larger than
// the text, own bubbles W - bubble - 25 from the left, the avatar 25 points square at the
// bubble's bottom.
const LayoutCase kCases[] = {
    {"OwnOnePicture",
     true,
     false,
     320,
     1,
     {},
     {},
     {0, 0, 83, 76},
     {212, 10, 265, 76},
     {83, 51, 25, 25},
     {8, 7, 60, 60},
     {8, 8, 59, 59}},
    {"PeerFullPhoneRow",
     false,
     false,
     320,
     3,
     {},
     {},
     {0, 0, 203, 76},
     {25, 10, 265, 76},
     {-25, 51, 25, 25},
     {15, 7, 180, 60},
     {137, 8, 59, 59}},
    {"OwnSecondPhoneRow",
     true,
     false,
     320,
     4,
     {},
     {},
     {0, 0, 203, 136},
     {92, 10, 265, 136},
     {203, 111, 25, 25},
     {8, 7, 180, 120},
     {8, 69, 59, 59}},
    {"OwnTabletRowOfFour",
     true,
     true,
     768,
     4,
     {},
     {},
     {0, 0, 263, 76},
     {480, 10, 265, 76},
     {263, 51, 25, 25},
     {8, 7, 240, 60},
     {191, 8, 59, 59}},
    {"PeerSecondTabletRow",
     false,
     true,
     768,
     7,
     {},
     {},
     {0, 0, 383, 136},
     {25, 10, 265, 136},
     {-25, 111, 25, 25},
     {15, 7, 360, 120},
     {15, 69, 59, 59}},
    {"OwnShortText",
     true,
     false,
     320,
     0,
     {100, 15},
     {10, 0, 110, 25},
     {0, 0, 130, 30},
     {165, 10, 265, 30},
     {130, 5, 25, 25},
     {},
     {}},
    {"PeerEmptyText",
     false,
     false,
     320,
     0,
     {0, 0},
     {20, 0, 10, 10},
     {0, 0, 30, 15},
     {25, 10, 265, 15},
     {-25, -10, 25, 25},
     {},
     {}},
    {"PeerTallText",
     false,
     false,
     320,
     0,
     {224, 1000},
     {20, 0, 234, 1010},
     {0, 0, 254, 1015},
     {25, 10, 265, 1015},
     {-25, 990, 25, 25},
     {},
     {}},
};

// Names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Bubbles, BubbleCellLayoutTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(BubbleCellLayoutTextTest, LongTextWrapsWithinTheWidthEvenWithoutSpaces) {
    // 224 points, the text width of a 320 row.
    const qreal width = 320 * 2.1 / 3;
    const QSizeF shortText = BubbleCellLayout::measureLabelText(QStringLiteral("hi"), width, 1000);
    const QSizeF longText =
        BubbleCellLayout::measureLabelText(QString(400, QLatin1Char('w')), width, 1000);
    EXPECT_GT(shortText.width(), 0);
    EXPECT_LE(longText.width(), width);
    // 400 letters with no spaces must still wrap within the width, to more than two lines.
    EXPECT_GT(longText.height(), 2 * shortText.height());
    const QSizeF capped =
        BubbleCellLayout::measureLabelText(QString(20000, QLatin1Char('w')), width, 1000);
    // 20000 letters stay within the height limit of 1000.
    EXPECT_LE(capped.height(), 1000);
}

}  // namespace
