/*
 * Tests the shared PublicStyleManager against a fresh temporary package for each test, with the
 * theme stored under STYLE_TYPE_KEY. Each picture has a size no other picture has, so the size of
 * the image returned shows which file was read. The tests cover resolving names by theme, type and
 * colour, and refusing names that climb out of their folder, which logs "Error: refused". They
 * also cover listing colours and themes, checks on the current style, caching by theme, and
 * prefetching on other threads.
 */
#include "shell/theme/PublicStyleManager.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/TemporaryPackage.h"

namespace {

using ::testing::UnorderedElementsAre;

// Tests write this key directly, which lets them store names such as ".." that setCurrentStyle
// ignores.
const QString kStyleKey = QStringLiteral("STYLE_TYPE_KEY");

PublicStyleManager& styles() {
    return PublicStyleManager::sharedPublicStyleManager();
}

void storeTheme(const QString& theme) {
    platform::UserDefaults::standard().setStringForKey(theme, kStyleKey);
}

// A package folder of its own for every test. Each picture is a square of a size no other
// picture has, so the size tells which file a lookup read.
class PackageTest : public testsupport::PlatformTest {
protected:
    // Setup fails if the temporary folder could not be made; m_package keeps its path for the
    // expected folder paths.
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        m_package = m_folder.path();
    }

    QString path(const QString& relative) const { return m_folder.filePath(relative); }
    // mkpath creates any missing parent folders first. Only a ".jpg" ending gives a JPEG; every
    // other ending, ".PNG" included, is saved as PNG. side is in pixels.
    void writePicture(const QString& relative, int side) {
        const QString file = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        const char* format = relative.endsWith(QLatin1String(".jpg")) ? "JPG" : "PNG";
        ASSERT_TRUE(image.save(file, format)) << file.toStdString();
    }
    // A file that is not a picture, so the listing tests can show that such files are skipped.
    void writeText(const QString& relative) {
        ASSERT_TRUE(m_folder.writeFile(relative, "not a picture"));
    }

    testsupport::TemporaryPackage m_folder;
    QString m_package;
};

// Two themes, colours, common art, and pictures just outside the places a lookup may read.
class PublicStyleManagerTest : public PackageTest {
protected:
    void SetUp() override {
        PackageTest::SetUp();
        writePicture(QStringLiteral("styles/Wood/FacHome/fa_xzz_btn.png"), 11);
        // The same name as JPEG (12) and PNG (13), so a lookup shows which extension it prefers.
        writePicture(QStringLiteral("styles/Wood/AlbumBrowser/al_all_bk1.jpg"), 12);
        writePicture(QStringLiteral("styles/Wood/AlbumBrowser/al_all_bk1.png"), 13);
        writePicture(QStringLiteral("styles/Wood/colors/al_sl_ys1_bg.png"), 14);
        // The twin is 28 pixels; read at device pixel ratio 2 it measures 14 points, the same as
        // the plain file.
        writePicture(QStringLiteral("styles/Wood/colors/al_sl_ys1_bg@2x.png"), 28);
        writePicture(QStringLiteral("styles/Wood/colors/al_sl_ys2_bg.PNG"), 15);
        writeText(QStringLiteral("styles/Wood/colors/notes.txt"));
        writePicture(QStringLiteral("styles/Night/FacHome/fa_xzz_btn.png"), 17);
        writeText(QStringLiteral("styles/readme.txt"));
        writePicture(QStringLiteral("common/badge.png"), 18);
        // Reachable only by names that climb out of their folder.
        writePicture(QStringLiteral("styles/x.png"), 19);
        // Reached from the colors folder only as "a/b", a colour name containing a separator.
        writePicture(QStringLiteral("styles/Wood/colors/a/b.png"), 20);
        // Reached only through the theme "..", which joins the styles folder to its parent.
        writePicture(QStringLiteral("FacHome/fa_xzz_btn.png"), 21);
    }
};

// Which of the manager's four lookups a case calls. type is used only by StyledWithType.
enum class Lookup { Styled, StyledWithType, FolderTitle, Common };

QImage lookUp(Lookup lookup, const QString& name, const QString& type) {
    switch (lookup) {
        case Lookup::Styled:
            return styles().getStyledImage(name);
        case Lookup::StyledWithType:
            return styles().getStyledImageWithTypeWithType(name, type);
        case Lookup::FolderTitle:
            return styles().getStyledFolderTitleImage(name);
        case Lookup::Common:
            return styles().getCommonImage(name);
    }
    // Not reached for any listed enumerator; it keeps the function returning on every path.
    return {};
}

TEST_F(PublicStyleManagerTest, ResolvesNamesAgainstTheCurrentTheme) {
    // An absolute name without an extension that points at an existing picture. The table expects
    // it to be refused all the same.
    const QString absolute = path(QStringLiteral("styles/Wood/FacHome/fa_xzz_btn"));
    // With no theme stored, lookups use Wood. A name already ending in ".jpg" is read as it is,
    // even when the type says png (12). The blank colour names fall back to the default colour. "
    // al_sl_ys1_bg" is not trimmed, so it finds nothing, yet it is not refused. An unknown theme
    // such as Autumn finds nothing without logging a refusal.
    const struct {
        const char* theme;  // stored under STYLE_TYPE_KEY; nullptr leaves it absent
        Lookup lookup;
        QString name;
        const char* type;
        int side;  // size in points of the picture found, 0 for none
        // Whether the lookup must log "Error: refused".
        bool refused;
    } cases[] = {
        {nullptr, Lookup::Styled, QStringLiteral("FacHome/fa_xzz_btn"), "", 11, false},
        {nullptr, Lookup::Styled, QStringLiteral("AlbumBrowser/al_all_bk1"), "", 13, false},
        {nullptr, Lookup::StyledWithType, QStringLiteral("AlbumBrowser/al_all_bk1"), "jpg", 12,
         false},
        {nullptr, Lookup::Styled, QStringLiteral("AlbumBrowser/al_all_bk1.jpg"), "", 12, false},
        {nullptr, Lookup::StyledWithType, QStringLiteral("AlbumBrowser/al_all_bk1.jpg"), "png", 12,
         false},
        {nullptr, Lookup::Styled, QStringLiteral("FacHome/missing"), "", 0, false},
        // Blank, empty and null colour names mean the default colour (here through its @2x twin).
        {nullptr, Lookup::FolderTitle, QStringLiteral(" \t\n "), "", 14, false},
        {nullptr, Lookup::FolderTitle, QStringLiteral(""), "", 14, false},
        {nullptr, Lookup::FolderTitle, QString(), "", 14, false},
        {nullptr, Lookup::FolderTitle, QStringLiteral("al_sl_ys1_bg"), "", 14, false},
        {nullptr, Lookup::FolderTitle, QStringLiteral(" al_sl_ys1_bg"), "", 0, false},
        {nullptr, Lookup::Common, QStringLiteral("badge"), "", 18, false},
        {"Wood", Lookup::Styled, QStringLiteral("FacHome/fa_xzz_btn"), "", 11, false},
        {"Night", Lookup::Styled, QStringLiteral("FacHome/fa_xzz_btn"), "", 17, false},
        {"Autumn", Lookup::Styled, QStringLiteral("FacHome/fa_xzz_btn"), "", 0, false},
        {"Autumn", Lookup::FolderTitle, QString(), "", 0, false},
        // Names that would leave the folder they are joined to.
        {nullptr, Lookup::Styled, QStringLiteral("../x"), "", 0, true},
        {nullptr, Lookup::StyledWithType, QStringLiteral("../x"), "png", 0, true},
        {nullptr, Lookup::Styled, absolute, "", 0, true},
        {nullptr, Lookup::Common, QStringLiteral("../styles/x"), "", 0, true},
        {nullptr, Lookup::FolderTitle, QStringLiteral("a/b"), "", 0, true},
        {nullptr, Lookup::FolderTitle, QStringLiteral("../../x"), "", 0, true},
        {nullptr, Lookup::FolderTitle, QStringLiteral(".."), "", 0, true},
        {"..", Lookup::Styled, QStringLiteral("FacHome/fa_xzz_btn"), "", 0, true},
        {"Wood/../..", Lookup::Styled, QStringLiteral("FacHome/fa_xzz_btn"), "", 0, true},
        {"..", Lookup::FolderTitle, QString(), "", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.theme ? c.theme : "(no theme)") << " "
                                        << c.name.toStdString() << " " << c.type);
        // Every row sets or removes the theme, so no row inherits the theme of the row before it.
        if (c.theme) {
            storeTheme(QString::fromLatin1(c.theme));
        } else {
            platform::UserDefaults::standard().removeObjectForKey(kStyleKey);
        }
        // A new capture for each row, so the refusal check sees only this row's lookup.
        LogCapture log;
        const QImage image = lookUp(c.lookup, c.name, QString::fromLatin1(c.type));
        if (c.side == 0) {
            EXPECT_TRUE(image.isNull());
        } else {
            // deviceIndependentSize divides the pixel size by the device pixel ratio, so the
            // 28-pixel twin compares equal to 14.
            EXPECT_EQ(image.deviceIndependentSize(), QSizeF(c.side, c.side));
        }
        EXPECT_EQ(log.contains(QStringLiteral("Error: refused")), c.refused)
            << log.lines().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(PublicStyleManagerTest, FolderPathsAreInsideThePackage) {
    // cleanPath puts the expected path in canonical form, whatever form the temporary path took.
    EXPECT_EQ(styles().styleFolderPath(), QDir::cleanPath(m_package) + QStringLiteral("/styles"));
    EXPECT_EQ(styles().commonFolderPath(), QDir::cleanPath(m_package) + QStringLiteral("/common"));
}

// Only the current theme's colors folder is listed: .png files in either case, without the @2x
// twin, the .txt file or anything in the subfolder a.
TEST_F(PublicStyleManagerTest, ColourListHoldsLowerOrUpperCasePngWithoutTwins) {
    const QString colors = QDir::cleanPath(m_package) + QStringLiteral("/styles/Wood/colors/");
    EXPECT_THAT(styles().getColorsImagePathArray(),
                UnorderedElementsAre(colors + QStringLiteral("al_sl_ys1_bg.png"),
                                     colors + QStringLiteral("al_sl_ys2_bg.PNG")));
    // The twin is not a colour of its own but what the colour's picture is read from.
    EXPECT_EQ(styles().getStyledFolderTitleImage(QStringLiteral("al_sl_ys1_bg")).devicePixelRatio(),
              2.0);

    // Night has themes art but no colors folder, and Autumn has no folder at all; both give an
    // empty list.
    storeTheme(QStringLiteral("Night"));  // a theme without colours
    EXPECT_TRUE(styles().getColorsImagePathArray().isEmpty());
    storeTheme(QStringLiteral("Autumn"));
    EXPECT_TRUE(styles().getColorsImagePathArray().isEmpty());

    // The capture starts before ".." is stored, so it catches the refusal logged by the listing
    // call that follows.
    LogCapture log;
    storeTheme(QStringLiteral(".."));
    EXPECT_TRUE(styles().getColorsImagePathArray().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Error: refused theme name \"..\"")));
}

TEST_F(PublicStyleManagerTest, CurrentStyleDefaultsToWoodAndIgnoresMissingOrUnsafeNames) {
    // With no theme stored, the current style is Wood.
    EXPECT_EQ(styles().currentStyle(), QStringLiteral("Wood"));
    styles().setCurrentStyle(QStringLiteral("Night"));
    EXPECT_EQ(styles().currentStyle(), QStringLiteral("Night"));
    EXPECT_EQ(styles().getStyledImage(QStringLiteral("FacHome/fa_xzz_btn")).width(), 17);

    LogCapture log;
    // Five names that must leave the style unchanged. Only three log lines are expected, so not
    // every ignored name is logged.
    for (const QString& ignored : {QString(), QStringLiteral(""), QStringLiteral(".."),
                                   QStringLiteral("Night/.."), QStringLiteral("/tmp")}) {
        styles().setCurrentStyle(ignored);
    }
    EXPECT_EQ(styles().currentStyle(), QStringLiteral("Night"));
    EXPECT_EQ(log.lines().size(), 3);
}

TEST_F(PublicStyleManagerTest, StyleArrayListsThemeFoldersOnlyAndKeepsThem) {
    // The optional is empty only when there is no styles folder.
    const std::optional<QStringList> themes = styles().styleArray();
    ASSERT_TRUE(themes.has_value());
    EXPECT_THAT(*themes, UnorderedElementsAre(QStringLiteral("Wood"), QStringLiteral("Night")));

    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("styles/Autumn"))));
    // Autumn, made after the first call, is not listed: the list from the first call is kept.
    EXPECT_EQ(styles().styleArray(), themes);  // made once, not refreshed
}

using PublicStyleManagerEmptyPackageTest = PackageTest;

TEST_F(PublicStyleManagerEmptyPackageTest, StyleArrayIsNoneWithoutStylesFolderAndLooksAgain) {
    LogCapture log;
    // The package is empty, so there is no styles folder and exactly one error line is logged.
    EXPECT_EQ(styles().styleArray(), std::nullopt);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Error: styles folder not existed!")});

    // A missing folder is not remembered, so the next call looks again; notes.txt is left out
    // because it is not a folder.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("styles/Wood"))));
    writeText(QStringLiteral("styles/notes.txt"));
    EXPECT_EQ(styles().styleArray(),
              std::optional<QStringList>(QStringList{QStringLiteral("Wood")}));
}

TEST_F(PublicStyleManagerTest, CacheReturnsTheSamePictureAndFollowsTheTheme) {
    const QString name = QStringLiteral("FacHome/fa_xzz_btn");
    const QImage first = styles().getStyledImage(name);
    ASSERT_FALSE(first.isNull());
    // An equal cacheKey means the two images share their data, so the second lookup came from the
    // cache.
    EXPECT_EQ(styles().getStyledImage(name).cacheKey(), first.cacheKey());

    // Switching themes gives Night's picture (17). Switching back returns the first Wood image, so
    // the cache is kept per theme as well as per name.
    styles().setCurrentStyle(QStringLiteral("Night"));
    const QImage night = styles().getStyledImage(name);
    EXPECT_EQ(night.width(), 17);
    EXPECT_NE(night.cacheKey(), first.cacheKey());

    styles().setCurrentStyle(QStringLiteral("Wood"));
    EXPECT_EQ(styles().getStyledImage(name).cacheKey(), first.cacheKey());

    // Missing art is not remembered: it is found once it exists.
    LogCapture log;
    // Null results are not cached; the file written afterwards is found by the very next lookup.
    EXPECT_TRUE(styles().getStyledImage(QStringLiteral("FacHome/late")).isNull());
    writePicture(QStringLiteral("styles/Wood/FacHome/late.png"), 22);
    EXPECT_EQ(styles().getStyledImage(QStringLiteral("FacHome/late")).width(), 22);
}

// Read ahead on other threads, a lookup answers exactly as one that reads the file itself.
TEST_F(PublicStyleManagerTest, PrefetchedPicturesAreTheOnesALookupReads) {
    // Includes a name that is missing and one that is refused, so that prefetching meets both
    // cases.
    styles().prefetchStyledImages({QStringLiteral("FacHome/fa_xzz_btn"),
                                   QStringLiteral("FacHome/late"), QStringLiteral("../x")});
    styles().prefetchStyledImages({QStringLiteral("AlbumBrowser/al_all_bk1")},
                                  QStringLiteral("jpg"));
    // The capture starts after prefetching, so the refusal found at the end comes from the lookup
    // of "../x" itself.
    LogCapture log;
    EXPECT_EQ(styles().getStyledImage(QStringLiteral("FacHome/fa_xzz_btn")).width(), 11);
    EXPECT_EQ(styles()
                  .getStyledImageWithTypeWithType(QStringLiteral("AlbumBrowser/al_all_bk1"),
                                                  QStringLiteral("jpg"))
                  .width(),
              12);
    // The JPEG read ahead under type "jpg" does not answer a lookup without a type, which still
    // gets the PNG (13).
    EXPECT_EQ(styles().getStyledImage(QStringLiteral("AlbumBrowser/al_all_bk1")).width(), 13);
    EXPECT_TRUE(styles().getStyledImage(QStringLiteral("../x")).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("refused art name")));
    // A picture missing when it was read ahead is found once it exists.
    EXPECT_TRUE(styles().getStyledImage(QStringLiteral("FacHome/late")).isNull());
    writePicture(QStringLiteral("styles/Wood/FacHome/late.png"), 22);
    EXPECT_EQ(styles().getStyledImage(QStringLiteral("FacHome/late")).width(), 22);
    // Read ahead for one theme, looked up in another: the other theme's picture.
    styles().prefetchStyledImages({QStringLiteral("FacHome/fa_xzz_btn")});
    styles().setCurrentStyle(QStringLiteral("Night"));
    EXPECT_EQ(styles().getStyledImage(QStringLiteral("FacHome/fa_xzz_btn")).width(), 17);
}

}  // namespace
