/*
 * Tests how ArtManifest reads a text manifest. Section lines ("[theme X]", "[common]", "[folder
 * X]", "[package]") set the output folder of the items that follow. Each item line "NAME KIND WxH
 * key=value..." becomes an ArtItem that keeps its line number. Bad lines are all collected as
 * "file:line: reason" messages while parse returns false. Also covered: a folder or package
 * section reaches only one group of items, and load fails on a missing file.
 */
#include "ArtManifest.h"

#include <gtest/gtest.h>

namespace {

TEST(ArtManifestTest, ReadsSectionsItemsAndQuotedOptions) {
    ArtManifest manifest;
    ASSERT_TRUE(
        manifest.parse(QStringLiteral("# comment\n"
                                      "[theme Wood]\n"
                                      "\n"
                                      "Home/ma_sz_btn  button 44x44 glyph=gear\n"
                                      "ma_all_bk.jpg texture 320x480 texture=wood\n"
                                      "[common]\n"
                                      "  tag badge 34.5x18 caption=\"NEW ONE\" fill=#aa0000\n"),
                       QStringLiteral("m.txt")))
        << manifest.errors().join(QLatin1Char('\n')).toStdString();
    const QList<ArtItem>& items = manifest.items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].folder, QStringLiteral("styles/Wood"));
    EXPECT_EQ(items[0].name, QStringLiteral("Home/ma_sz_btn"));
    EXPECT_EQ(items[0].kind, QStringLiteral("button"));
    EXPECT_EQ(items[0].size, QSizeF(44, 44));
    EXPECT_EQ(items[0].line, 4);
    // The ".jpg" name marks a JPEG, and baseName drops that extension.
    EXPECT_TRUE(items[1].isJpeg());
    EXPECT_EQ(items[1].baseName(), QStringLiteral("ma_all_bk"));
    EXPECT_EQ(items[2].folder, QStringLiteral("common"));
    EXPECT_EQ(items[2].size, QSizeF(34.5, 18));
    EXPECT_EQ(items[2].option(QStringLiteral("caption")), QStringLiteral("NEW ONE"));
    // fill is given, so colour parses it, and the Qt::black fallback is not what comes back.
    EXPECT_EQ(items[2].colour(QStringLiteral("fill"), Qt::black), QColor(0xaa, 0, 0));
}

// A folder section uses its name as the folder itself, with no styles/ prefix as themes get.
TEST(ArtManifestTest, FolderSectionWritesIntoThatPackageFolder) {
    ArtManifest manifest;
    ASSERT_TRUE(manifest.parse(QStringLiteral("[folder UI]\ntj_btn button 33x33 glyph=plus\n"),
                               QStringLiteral("m.txt")))
        << manifest.errors().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(manifest.items().size(), 1);
    EXPECT_EQ(manifest.items()[0].folder, QStringLiteral("UI"));
}

// "." is the package root.
TEST(ArtManifestTest, PackageSectionWritesIntoThePackageItself) {
    ArtManifest manifest;
    ASSERT_TRUE(manifest.parse(QStringLiteral("[package]\nshare.jpg picture 32x24 glyph=picture\n"),
                               QStringLiteral("m.txt")))
        << manifest.errors().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(manifest.items().size(), 1);
    EXPECT_EQ(manifest.items()[0].folder, QStringLiteral("."));
}

// One refused line: name is the instance name, text is the offending line and reason is part of
// the expected message.
struct BadLine {
    const char* name;  // the test's name
    const char* text;
    const char* reason;  // part of the expected message
};

void PrintTo(const BadLine& line, std::ostream* out) {
    *out << line.text;
}

class ArtManifestBadLineTest : public testing::TestWithParam<BadLine> {};

TEST_P(ArtManifestBadLineTest, IsRefusedWithItsLineNumber) {
    ArtManifest manifest;
    const QString text = QStringLiteral("[theme Wood]\nok icon 10x10 glyph=plus\n") +
                         QString::fromUtf8(GetParam().text) + QLatin1Char('\n');
    EXPECT_FALSE(manifest.parse(text, QStringLiteral("m.txt")));
    ASSERT_EQ(manifest.errors().size(), 1);
    const QString error = manifest.errors().first();
    EXPECT_TRUE(error.startsWith(QStringLiteral("m.txt:3: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().reason))) << error.toStdString();
}

// Sizes must be 1 to 2048 on each side, so 0 and 4096 fail. Names must be relative, with no "..",
// no "@2x" and only .png or .jpg. "x y.png button 10x10" splits into name "x", kind "y.png" and
// size "button", hence the size message.
INSTANTIATE_TEST_SUITE_P(
    Lines, ArtManifestBadLineTest,
    testing::Values(BadLine{"UnknownSection", "[style Wood]", "unknown section"},
                    BadLine{"NoSize", "x button", "expected NAME KIND WxH"},
                    BadLine{"SizeWithoutHeight", "x button 44", "size \"44\""},
                    BadLine{"ZeroWidth", "x button 0x10", "1 to 2048"},
                    BadLine{"HeightOver2048", "x button 10x4096", "1 to 2048"},
                    BadLine{"UnclosedQuote", "x button 10x10 caption=\"open",
                            "unclosed double quote"},
                    BadLine{"OptionWithoutValue", "x button 10x10 glyph", "not key=value"},
                    BadLine{"OptionTwice", "x button 10x10 glyph=a glyph=b", "given twice"},
                    BadLine{"RetinaSuffix", "Home/x@2x button 10x10", "@2x"},
                    BadLine{"ParentFolder", "Home/../x button 10x10", "relative path part"},
                    BadLine{"AbsolutePath", "/x button 10x10", "must be relative"},
                    BadLine{"GifExtension", "Home/x.gif button 10x10", ".png or .jpg"},
                    BadLine{"SpaceInName", "Home/x y.png button 10x10", "size"}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

// A folder or package section holds one group of items: the next commented group, left without a
// section line of its own, would be drawn into that folder instead of where its screen looks.
struct Grouping {
    const char* name;
    const char* text;
    int refusedLine;     // 0: accepted
    const char* folder;  // named in the refusal
};

void PrintTo(const Grouping& grouping, std::ostream* out) {
    *out << grouping.text;
}

class ArtManifestGroupingTest : public testing::TestWithParam<Grouping> {};

// Accepted cases only need parse to succeed. Refused ones need the first error to give the refused
// line and to name the folder that would have swallowed it.
TEST_P(ArtManifestGroupingTest, CommentedGroupAfterFolderItemsNeedsItsOwnSection) {
    ArtManifest manifest;
    const bool accepted =
        manifest.parse(QString::fromUtf8(GetParam().text), QStringLiteral("m.txt"));
    if (GetParam().refusedLine == 0) {
        EXPECT_TRUE(accepted) << manifest.errors().join(QLatin1Char('\n')).toStdString();
        return;
    }
    EXPECT_FALSE(accepted);
    ASSERT_FALSE(manifest.errors().isEmpty());
    const QString error = manifest.errors().first();
    EXPECT_TRUE(error.startsWith(QStringLiteral("m.txt:%1: ").arg(GetParam().refusedLine)))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("the %1 folder").arg(GetParam().folder)))
        << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sections, ArtManifestGroupingTest,
    testing::Values(
        Grouping{"FolderRunsOnIntoTheNextGroup",
                 "[folder Hint]\nA.jpg picture 20x14 glyph=wig\n# Word tool\n"
                 "FacWordView/a_btn button 59x51 glyph=text\n",
                 4, "Hint"},
        Grouping{"BlankLineDoesNotEndTheFolder",
                 "[folder Hint]\nA.jpg picture 20x14 glyph=wig\n\n# Word tool\n"
                 "\nfa_k_bg panel 82x70\n",
                 6, "Hint"},
        Grouping{"PackageRunsOnIntoTheNextGroup",
                 "[package]\nshare.jpg picture 32x24 glyph=picture\n# Rows\n"
                 "Pst_icon badge 29x29\n",
                 4, "package"},
        Grouping{"NextGroupOpensItsSection",
                 "[folder Hint]\nA.jpg picture 20x14 glyph=wig\n# Word tool\n[theme Wood]\n"
                 "FacWordView/a_btn button 59x51 glyph=text\n",
                 0, ""},
        Grouping{"CommentBeforeTheFolderItems",
                 "[folder Hint]\n# Hint pictures\nA.jpg picture 20x14 glyph=wig\n"
                 "B.jpg picture 20x14 glyph=lash\n",
                 0, ""},
        Grouping{"ThemeSectionsHoldManyGroups",
                 "[theme Wood]\na_btn button 59x51 glyph=text\n# Next screen\n"
                 "b_btn button 59x51 glyph=plus\n[common]\nc icon 9x9 glyph=plus\n# More\n"
                 "d icon 9x9 glyph=plus\n",
                 0, ""}),
    [](const testing::TestParamInfo<Grouping>& info) { return std::string(info.param.name); });

// With no section yet, an item has no folder and is refused.
TEST(ArtManifestTest, ItemsBeforeAnySectionAreRefused) {
    ArtManifest manifest;
    EXPECT_FALSE(manifest.parse(QStringLiteral("a icon 10x10 glyph=plus\n")));
    ASSERT_EQ(manifest.errors().size(), 1);
    EXPECT_TRUE(manifest.errors().first().contains(QLatin1String("before any")));
}

// Parsing goes on after a bad line. "a b" (no size) and "e f 5" (size without height) are refused,
// while "c d 1x1" passes because the parser does not judge the kind, giving two errors.
TEST(ArtManifestTest, ReportsEveryBadLineNotJustTheFirst) {
    ArtManifest manifest;
    EXPECT_FALSE(manifest.parse(QStringLiteral("[common]\na b\nc d 1x1\ne f 5\n")));
    EXPECT_EQ(manifest.errors().size(), 2);
}

// A file that cannot be read gives one error led by its path, like the line errors led by the file
// name.
TEST(ArtManifestTest, MissingFileFailsWithItsPath) {
    ArtManifest manifest;
    EXPECT_FALSE(manifest.load(QStringLiteral("/nonexistent/manifest.txt")));
    ASSERT_EQ(manifest.errors().size(), 1);
    EXPECT_TRUE(manifest.errors().first().startsWith(QStringLiteral("/nonexistent/manifest.txt")));
}

}  // namespace
