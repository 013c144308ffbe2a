/*
 * Tests Label's line layout, truncation, vertical centring, size measurement, font shrinking and
 * drawing against Qt's font metrics. Each test builds a Label with a frame, sets properties such
 * as the number of lines, the break mode and the font, then sets or changes the text. It then
 * reads back visibleLines(), textRect(), sizeThatFits(), fontForDrawing() or a rendered image.
 * Widths are checked with QFontMetricsF on the font the label reports, so the expectations follow
 * whatever font the platform supplies.
 */
#include "platform/ui/Label.h"

#include <QFontMetricsF>

#include "support/PlatformTest.h"

using platform::Font;
using platform::Label;
using platform::LineBreakMode;

namespace {

class LabelTest : public testsupport::PlatformTest {};

// Long enough to need several lines at the 100- and 120-point widths used below, with single
// spaces between words so a wrap can be undone by joining on a space.
const QString kText = "The quick brown fox jumps over the lazy dog near the river bank";
const QChar kEllipsis(0x2026);

// Returns the largest horizontal advance among the lines in the given font, or 0 for an empty
// list.
qreal widest(const QStringList& lines, const QFont& font) {
    qreal w = 0;
    for (const QString& line : lines) {
        w = std::max(w, QFontMetricsF(font).horizontalAdvance(line));
    }
    return w;
}

}  // namespace

TEST_F(LabelTest, WrapsWithinTheWidthWithoutLosingWords) {
    Label label(QRectF(0, 0, 100, 400));
    label.setNumberOfLines(0);
    label.setText(kText);
    const QStringList lines = label.visibleLines();
    EXPECT_GT(lines.size(), 3);
    EXPECT_LE(widest(lines, label.font()), 100);
    // Joining the lines with one space gives back the original text only if every break fell on a
    // space and no word was dropped, split or cut.
    EXPECT_EQ(lines.join(' '), kText);
}

TEST_F(LabelTest, LastLineShowsHowTheRestIsCut) {
    struct Case {
        const char* name;
        int numberOfLines;
        LineBreakMode mode;
        int expectedLines;
        bool endsWithEllipsis;
    };
    // Tail truncation marks the cut with an ellipsis on the last line, word wrap just stops after
    // the allowed lines, and clip keeps the whole text on its single line.
    const Case cases[] = {
        {"one line, tail truncation", 1, LineBreakMode::TailTruncation, 1, true},
        {"two lines, tail truncation", 2, LineBreakMode::TailTruncation, 2, true},
        {"two lines, word wrap", 2, LineBreakMode::WordWrap, 2, false},
        {"one line, clip", 1, LineBreakMode::Clip, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label label(QRectF(0, 0, 120, 200));
        label.setNumberOfLines(c.numberOfLines);
        label.setLineBreakMode(c.mode);
        label.setText(kText);
        const QStringList lines = label.visibleLines();
        ASSERT_EQ(lines.size(), c.expectedLines);
        EXPECT_EQ(lines.last().endsWith(kEllipsis), c.endsWithEllipsis);
        if (c.mode == LineBreakMode::Clip) {
            EXPECT_EQ(lines.first(), kText);  // drawn past the edge and clipped
        } else {
            // Clip is left out of this check because its single line is the whole text and is
            // wider than 120.
            EXPECT_LE(widest(lines, label.font()), 120);
        }
    }
}

TEST_F(LabelTest, HeightLimitsTheLinesAndTextIsCentredVertically) {
    const QFont font = Font::systemFontOfSize(17);
    const qreal line = Font::lineHeight(font);
    Label label(QRectF(0, 0, 100, line * 2.5));
    label.setNumberOfLines(0);
    label.setText(kText);
    // With room for 2.5 lines and no line limit, only whole lines are kept, so two are visible and
    // the text block is centred in the bounds.
    EXPECT_EQ(label.visibleLines().size(), 2);
    EXPECT_NEAR(label.textRect().center().y(), label.bounds().center().y(), 1e-6);

    label.setText("Hi");
    EXPECT_NEAR(label.textRect().height(), line, 1e-6);
    // The bounds are 2.5 lines tall, so one line is centred with 0.75 line above it: at a line
    // height of 20, the bounds are 50 and the top is (50 - 20) / 2 = 15.
    EXPECT_NEAR(label.textRect().top(), (line * 2.5 - line) / 2, 1e-6);
}

TEST_F(LabelTest, SizeThatFitsMeasuresOneLineOrWrapsToTheOfferedWidth) {
    Label label;
    label.setText(kText);
    // Under the default line limit, the offered 50 by 50 is ignored. The size is the whole text's
    // advance on one line, rounded up, by one line height, also rounded up.
    const QSizeF single = label.sizeThatFits(QSizeF(50, 50));
    EXPECT_EQ(single.width(), std::ceil(QFontMetricsF(label.font()).horizontalAdvance(kText)));
    EXPECT_EQ(single.height(), std::ceil(Font::lineHeight(label.font())));

    label.setNumberOfLines(0);
    const QSizeF wrapped = label.sizeThatFits(QSizeF(150, 1000));
    EXPECT_LE(wrapped.width(), 150);
    const int lines =
        int(Font::wrapText(kText, label.font(), 150, 0, LineBreakMode::TailTruncation).size());
    EXPECT_GT(lines, 1);
    EXPECT_EQ(wrapped.height(), std::ceil(lines * Font::lineHeight(label.font())));

    label.sizeToFit();
    // After sizeToFit() the bounds are already the fitting size, so measuring again against them
    // gives the same size.
    EXPECT_EQ(label.bounds().size(), label.sizeThatFits(label.bounds().size()));
    label.setText(QString());
    EXPECT_EQ(label.sizeThatFits(QSizeF(150, 100)), QSizeF(0, 0));
}

TEST_F(LabelTest, ShrinksFontToFitDownToTheMinimumThenTruncates) {
    Label label(QRectF(0, 0, 200, 30));
    label.setText("A heading that is much too long for this label");
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumFontSize(8);
    const QFont shrunk = label.fontForDrawing();
    EXPECT_LT(Font::pointSize(shrunk), 17);
    EXPECT_GE(Font::pointSize(shrunk), 8);
    EXPECT_LE(QFontMetricsF(shrunk).horizontalAdvance(label.text()), 200);
    // One point larger would not have fitted.
    const QFont larger = Font::fontWithSize(shrunk, Font::pointSize(shrunk) + 1);
    EXPECT_GT(QFontMetricsF(larger).horizontalAdvance(label.text()), 200);

    // At 16 points the text still does not fit, so the font stops at the minimum and the single
    // line ends in an ellipsis.
    label.setMinimumFontSize(16);
    EXPECT_EQ(Font::pointSize(label.fontForDrawing()), 16);
    EXPECT_TRUE(label.visibleLines().first().endsWith(kEllipsis));
}

TEST_F(LabelTest, DrawsTextInTheMiddleRowsOnly) {
    Label label(QRectF(0, 0, 200, 100));
    label.setText("Middle");
    label.setTextAlignment(platform::TextAlignment::Center);
    const QImage shot = label.renderImage(1.0);
    auto rowHasInk = [&](int y) {
        for (int x = 0; x < shot.width(); ++x) {
            // Any pixel darker than mid-grey counts as ink, so anti-aliased edges and a light
            // background are told apart.
            if (qGray(shot.pixel(x, y)) < 128) {
                return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(rowHasInk(10));
    EXPECT_TRUE(rowHasInk(50));
    EXPECT_FALSE(rowHasInk(90));
    // Centred: no ink near either side.
    for (int y = 0; y < shot.height(); ++y) {
        EXPECT_GT(qGray(shot.pixel(5, y)), 250);
        EXPECT_GT(qGray(shot.pixel(195, y)), 250);
    }
}

TEST_F(LabelTest, HighlightedTextColourReplacesTheTextColourWhileHighlighted) {
    Label label(QRectF(0, 0, 100, 40));
    // An invalid colour leaves the background clear, so only pixels covered by the glyphs are
    // opaque.
    label.setBackgroundColor(QColor());
    label.setText("IIIIIIII");
    label.setFont(Font::boldSystemFontOfSize(30));
    label.setTextColor(Qt::red);
    label.setHighlightedTextColor(Qt::blue);
    auto inkColor = [&] {
        const QImage shot = label.renderImage(1.0);
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // Only a fully opaque pixel is taken, which skips anti-aliased edge pixels whose
                // colour is blended.
                if (qAlpha(shot.pixel(x, y)) == 255) {
                    return shot.pixelColor(x, y);
                }
            }
        }
        return QColor();
    };
    EXPECT_EQ(inkColor(), QColor(Qt::red));
    label.setHighlighted(true);
    EXPECT_EQ(inkColor(), QColor(Qt::blue));
}
