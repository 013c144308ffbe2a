#include "ArtGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ArtManifest.h"

namespace {

// Parse failure is recorded as a non-fatal gtest failure that carries the parser's messages, and
// whatever items parsed are still returned, so the caller's own assertions can report too.
QList<ArtItem> itemsOf(const QString& text) {
    ArtManifest manifest;
    EXPECT_TRUE(manifest.parse(text)) << manifest.errors().join(QLatin1Char('\n')).toStdString();
    return manifest.items();
}

ArtItem itemOf(const QString& line) {
    const QList<ArtItem> items = itemsOf(QStringLiteral("[theme Wood]\n") + line);
    return items.isEmpty() ? ArtItem() : items.first();
}

// One refusal case: name becomes the gtest instance name, line is the manifest item and reason is
// text the single error must contain.
struct BadItem {
    const char* name;  // the test's name
    const char* line;
    const char* reason;
};

// gtest prints the parameter with this in failure output; the manifest line identifies the case
// better than the raw struct bytes.
void PrintTo(const BadItem& item, std::ostream* out) {
    *out << item.line;
}

class ArtGeneratorCheckTest : public testing::TestWithParam<BadItem> {};

// A lone bad item must give exactly one error, not one per broken rule it touches, and that error
// must carry both its line and the expected reason.
TEST_P(ArtGeneratorCheckTest, RefusesTheItemNamingItsLine) {
    ArtGenerator generator(QStringLiteral("/unused"));
    const QStringList errors = generator.check({itemOf(QString::fromUtf8(GetParam().line))});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QLatin1String(":2: "))) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(QLatin1String(GetParam().reason)))
        << errors.first().toStdString();
}

// Each case breaks one rule: an unknown kind, option, shape value or glyph, a bad colour, a
// required option left out, a non-number, or a yes/no flag given another word. The final lambda
// names each instance after BadItem::name.
INSTANTIATE_TEST_SUITE_P(
    Items, ArtGeneratorCheckTest,
    testing::Values(BadItem{"UnknownKind", "a buton 10x10", "unknown kind \"buton\""},
                    BadItem{"UnknownOption", "a button 10x10 glyph=gear colour=#fff",
                            "no option \"colour\""},
                    BadItem{"UnknownShape", "a button 10x10 glyph=gear shape=star", "shape=star"},
                    BadItem{"BadColour", "a button 10x10 glyph=gear ink=brownish", "not a colour"},
                    BadItem{"UnknownGlyph", "a button 10x10 glyph=spanner", "no such glyph"},
                    BadItem{"ButtonWithoutGlyphOrCaption", "a button 10x10 shape=round",
                            "needs a glyph or a caption"},
                    BadItem{"FrameWithoutStyle", "a frame 10x10", "needs option \"style\""},
                    BadItem{"DividerNotANumber", "a panel 10x10 divider=top", "not a number"},
                    BadItem{"TwinNotYesOrNo", "a_btn button 10x10 glyph=gear twin=maybe",
                            "expected yes or no"}),
    [](const testing::TestParamInfo<BadItem>& info) { return std::string(info.param.name); });

// Outputs are folder, then name, then the extension, with png when the name has none. A button or
// frame whose name ends in "_btn" also writes a "1" twin, unless twin=no. A name already ending in
// "_btn1", an icon, or a name without "_btn" writes one file.
TEST(ArtGeneratorTest, ButtonsAndFramesNamedBtnGetTheirPressedTwin) {
    ArtGenerator generator(QStringLiteral("/unused"));
    const struct {
        const char* line;
        QStringList outputs;
    } cases[] = {
        {"Home/a_btn button 10x10 glyph=gear",
         {QStringLiteral("styles/Wood/Home/a_btn.png"),
          QStringLiteral("styles/Wood/Home/a_btn1.png")}},
        {"Home/f_btn frame 10x10 style=3",
         {QStringLiteral("styles/Wood/Home/f_btn.png"),
          QStringLiteral("styles/Wood/Home/f_btn1.png")}},
        {"Home/a_btn button 10x10 glyph=gear twin=no",
         {QStringLiteral("styles/Wood/Home/a_btn.png")}},
        {"Home/u_btn1 frame 10x10 style=promo highlighted=yes",
         {QStringLiteral("styles/Wood/Home/u_btn1.png")}},
        {"Home/i_btn icon 10x10 glyph=gear", {QStringLiteral("styles/Wood/Home/i_btn.png")}},
        {"Home/b button 10x10 glyph=gear", {QStringLiteral("styles/Wood/Home/b.png")}},
        {"bk.jpg texture 10x10 texture=wood", {QStringLiteral("styles/Wood/bk.jpg")}},
    };
    // All cases run in one test, so each mismatch is tagged with its manifest line.
    for (const auto& c : cases) {
        EXPECT_EQ(generator.outputsOf(itemOf(QString::fromUtf8(c.line))), c.outputs) << c.line;
    }
}

TEST(ArtGeneratorTest, TwoItemsDrawingOneFileAreRefused) {
    ArtGenerator generator(QStringLiteral("/unused"));
    // The explicit "_btn1" collides with the twin of "_btn"; a jpg and a png of one name too.
    const QStringList errors =
        generator.check(itemsOf(QStringLiteral("[theme Wood]\n"
                                               "H/a_btn button 10x10 glyph=gear\n"
                                               "H/a_btn1 button 10x10 glyph=gear twin=no\n"
                                               "bk.jpg texture 10x10 texture=wood\n"
                                               "bk texture 10x10 texture=wood\n")));
    // Only the later item of each colliding pair is reported, and the errors come in manifest
    // order.
    ASSERT_EQ(errors.size(), 2) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors[0].contains(QLatin1String("already drawn by line 2")));
    EXPECT_TRUE(errors[1].contains(QLatin1String("already drawn by line 4")));
}

// The button writes itself and its twin, and the texture and the [common] badge write one output
// each. With two scales that is (2 + 1 + 1) × 2 = 8 files, and each @2x file has twice the pixels
// on both sides.
TEST(ArtGeneratorTest, WritesOneAndTwoTimesPicturesOfEveryOutput) {
    QTemporaryDir package;
    ArtGenerator generator(package.path());
    QStringList errors;
    ASSERT_TRUE(generator.generate(itemsOf(QStringLiteral("[theme Wood]\n"
                                                          "H/k_btn button 44x40 glyph=gear\n"
                                                          "bk.jpg texture 32x48 texture=paper\n"
                                                          "[common]\n"
                                                          "c badge 26x26\n")),
                                   &errors))
        << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(generator.filesWritten(), 8);
    const QDir dir(package.path());
    const struct {
        const char* path;
        QSize size;
    } files[] = {
        {"styles/Wood/H/k_btn.png", {44, 40}},
        {"styles/Wood/H/k_btn@2x.png", {88, 80}},
        {"styles/Wood/H/k_btn1.png", {44, 40}},
        {"styles/Wood/H/k_btn1@2x.png", {88, 80}},
        {"styles/Wood/bk.jpg", {32, 48}},
        {"styles/Wood/bk@2x.jpg", {64, 96}},
        {"common/c.png", {26, 26}},
        {"common/c@2x.png", {52, 52}},
    };
    for (const auto& f : files) {
        // A file that is missing or unreadable loads as a null QImage of size 0x0, so this size
        // check also catches files that were never written.
        const QImage image(dir.filePath(QString::fromUtf8(f.path)));
        EXPECT_EQ(image.size(), f.size) << f.path;
    }
    // The twin is the pressed picture, and it must not be a copy of the normal one.
    EXPECT_NE(QImage(dir.filePath(QStringLiteral("styles/Wood/H/k_btn.png"))),
              QImage(dir.filePath(QStringLiteral("styles/Wood/H/k_btn1.png"))));
}

// One refused item stops the whole run: the valid "good" badge is not written either, the only
// error is the bad one, and the package folder stays empty.
TEST(ArtGeneratorTest, BadManifestWritesNothing) {
    QTemporaryDir package;
    ArtGenerator generator(package.path());
    QStringList errors;
    EXPECT_FALSE(generator.generate(itemsOf(QStringLiteral("[theme Wood]\n"
                                                           "good badge 26x26\n"
                                                           "bad badge 26x26 shape=square\n")),
                                    &errors));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(generator.filesWritten(), 0);
    EXPECT_TRUE(QDir(package.path()).isEmpty());
}

// Two separate generators give equal images, so drawing depends on the item alone and not on
// generator state or run order.
TEST(ArtGeneratorTest, DrawingIsTheSameOnEveryRun) {
    const ArtItem wood = itemOf(QStringLiteral("bk texture 40x30 texture=wood planks=2"));
    const ArtGenerator a(QStringLiteral("/unused"));
    const ArtGenerator b(QStringLiteral("/unused"));
    EXPECT_EQ(a.render(wood, ArtState::Normal, 2), b.render(wood, ArtState::Normal, 2));
    // Another name seeds other grain.
    const ArtItem other = itemOf(QStringLiteral("bk2 texture 40x30 texture=wood planks=2"));
    EXPECT_NE(a.render(wood, ArtState::Normal, 2), a.render(other, ArtState::Normal, 2));
}

// The frame, the alpha mask and the luma mask all use style 1. The alpha mask is opaque white in
// the frame's window and clear outside it. The luma mask is white in the window and opaque black
// outside it.
TEST(ArtGeneratorTest, MaskIsOpaqueInTheFrameWindowOnly) {
    const ArtGenerator generator(QStringLiteral("/unused"));
    const QImage frame =
        generator.render(itemOf(QStringLiteral("f frame 100x100 style=1")), ArtState::Normal, 1);
    const QImage alpha =
        generator.render(itemOf(QStringLiteral("m mask 100x100 style=1")), ArtState::Normal, 1);
    const QImage luma = generator.render(itemOf(QStringLiteral("m mask 100x100 style=1 mode=luma")),
                                         ArtState::Normal, 1);
    // Centre: the window (clear in the frame, white in the masks); corner: outside it.
    EXPECT_EQ(qAlpha(frame.pixel(50, 50)), 0);
    EXPECT_GT(qAlpha(frame.pixel(8, 8)), 200);
    EXPECT_EQ(alpha.pixel(50, 50), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(alpha.pixel(2, 2)), 0);
    EXPECT_EQ(luma.pixel(50, 50), qRgba(255, 255, 255, 255));
    EXPECT_EQ(luma.pixel(2, 2), qRgba(0, 0, 0, 255));
}

// At scale 2 the 82x95 cell is 164x190 and the window (3, 3, 76, 76) becomes x and y 6 to 158. The
// four sample points lie inside it, and (82, 175) lies on the card below it.
TEST(ArtGeneratorTest, ThumbnailCellShowsThePictureAtItsPlaceAndTracksRunTheirGradient) {
    const ArtGenerator generator(QStringLiteral("/unused"));
    // The effect cell: the thumbnail view sits at (3, 3, 76, 76) of the 82 x 95 cell, its name
    // on the card below.
    const QImage cell =
        generator.render(itemOf(QStringLiteral("c frame 82x95 style=cell")), ArtState::Normal, 2);
    ASSERT_EQ(cell.size(), QSize(164, 190));
    for (const QPoint inside : {QPoint(8, 8), QPoint(155, 8), QPoint(82, 80), QPoint(8, 155)}) {
        EXPECT_EQ(qAlpha(cell.pixel(inside)), 0) << inside.x() << "," << inside.y();
    }
    EXPECT_GT(qAlpha(cell.pixel(82, 175)), 200);

    // Near the left end the track shows more of from (red); near the right end it shows more of to
    // (blue).
    const QImage track = generator.render(
        itemOf(QStringLiteral("t track 100x20 from=#ff0000 to=#0000ff")), ArtState::Normal, 1);
    const QRgb left = track.pixel(8, 10);
    const QRgb right = track.pixel(91, 10);
    EXPECT_GT(qRed(left), qBlue(left));
    EXPECT_GT(qBlue(right), qRed(right));
    EXPECT_EQ(qAlpha(track.pixel(50, 0)), 0);  // the groove leaves room above it
}

// The manifest at the build-time PELMORA_ART_MANIFEST path must both parse and pass check, so a
// bad edit to it fails here before any art is generated.
TEST(ArtGeneratorTest, ShippedManifestIsValid) {
    ArtManifest manifest;
    ASSERT_TRUE(manifest.load(QStringLiteral(PELMORA_ART_MANIFEST)))
        << manifest.errors().join(QLatin1Char('\n')).toStdString();
    const QStringList errors = ArtGenerator(QStringLiteral("/unused")).check(manifest.items());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
