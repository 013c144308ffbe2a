/*
 * Checks Font's mapping of phone font names to installed families, with bold and italic taken from
 * the name's suffix and sizes given in pixels. It also covers wrapping text at newlines and word
 * ends under line limits, and measuring wrapped text within a size.
 */
#include "platform/ui/Font.h"

#include "support/PlatformTest.h"

using platform::Font;
using platform::LineBreakMode;

namespace {

class FontTest : public testsupport::PlatformTest {};

}  // namespace

// Helvetica and Arial names map to Liberation Sans and the others shown to DejaVu Sans; the weight
// and slant come from suffixes such as Bold, Oblique or Italic.
TEST_F(FontTest, MapsPhoneFontNamesToInstalledFaces) {
    struct Case {
        const char* name;
        const char* family;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"Helvetica", "Liberation Sans", false, false},
        {"Helvetica-Bold", "Liberation Sans", true, false},
        {"Helvetica-BoldOblique", "Liberation Sans", true, true},
        {"Arial", "Liberation Sans", false, false},
        {"ArialMT", "Liberation Sans", false, false},
        {"Arial-BoldMT", "Liberation Sans", true, false},
        {"Arial-ItalicMT", "Liberation Sans", false, true},
        {"Georgia", "DejaVu Sans", false, false},
        {"MarkerFelt-Thin", "DejaVu Sans", false, false},
        {"Verdana-Bold", "DejaVu Sans", true, false},
        // A family installed here is itself.
        {"Liberation Serif", "Liberation Serif", false, false},
        {"DejaVu Sans Mono", "DejaVu Sans Mono", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont font = Font::fontWithNameSize(c.name, 14);
        EXPECT_EQ(font.family(), c.family);
        // The face really exists here, so drawing does not silently fall back.
        EXPECT_EQ(QFontInfo(font).family(), c.family);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.italic(), c.italic);
        // The requested size is a pixel size, not a point size.
        EXPECT_EQ(font.pixelSize(), 14);
    }
    EXPECT_TRUE(Font::boldSystemFontOfSize(12).bold());
    // A fractional size is rounded to whole pixels, 12.6 to 13.
    EXPECT_EQ(Font::systemFontOfSize(12.6).pixelSize(), 13);
    // Asking for size 0 gives a font whose point size is 1.
    EXPECT_EQ(Font::pointSize(Font::fontWithSize(Font::systemFontOfSize(12), 0)), 1);
}

TEST_F(FontTest, WrapsAtNewlinesAndWordsAndBreaksOverlongWords) {
    const QFont font = Font::systemFontOfSize(14);
    // Both \n and \r\n end a line.
    EXPECT_EQ(Font::wrapText("one\ntwo\r\nthree", font, 500, 0, LineBreakMode::WordWrap),
              QStringList({"one", "two", "three"}));
    // Empty text gives one empty line, not an empty list.
    EXPECT_EQ(Font::wrapText("", font, 100, 0, LineBreakMode::WordWrap), QStringList({""}));

    const QString word(40, QChar('W'));
    const QStringList broken = Font::wrapText(word, font, 60, 0, LineBreakMode::WordWrap);
    EXPECT_GT(broken.size(), 1);
    // The 40 W's do not fit in 60 points, so the word is cut into several pieces without losing or
    // adding a character.
    EXPECT_EQ(broken.join(QString()), word);

    // Several paragraphs cut to two lines: the second shows the rest with an ellipsis.
    const QStringList cut =
        Font::wrapText("first\nsecond\nthird", font, 500, 2, LineBreakMode::TailTruncation);
    // With at most 2 lines, the second line takes the second and third paragraphs joined by a
    // space.
    EXPECT_EQ(cut, QStringList({"first", "second third"}));
}

TEST_F(FontTest, ConstrainedSizeCountsWholeLinesThatFitTheHeight) {
    const QFont font = Font::fontWithNameSize("Arial", 14);
    const qreal line = Font::lineHeight(font);
    const QString text = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod";
    const QSizeF free = Font::sizeWithFontConstrainedToSizeLineBreakMode(
        text, font, QSizeF(200, 1e9), LineBreakMode::WordWrap);
    EXPECT_LE(free.width(), 200);
    // At width 200 the sentence needs at least two lines, and heights are rounded up to whole
    // points.
    EXPECT_GE(free.height(), std::ceil(2 * line));

    const QSizeF oneLine = Font::sizeWithFontConstrainedToSizeLineBreakMode(
        text, font, QSizeF(200, line * 1.5), LineBreakMode::WordWrap);
    // A height of 1.5 lines holds only one whole line, so the size is a single line's height
    // rounded up.
    EXPECT_EQ(oneLine.height(), std::ceil(line));
}
