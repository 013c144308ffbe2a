/*
 * Tests ProjectUtil's layout, path and picture helpers. The layout test fits an image size into a
 * box of at most 340 high and 280 wide, shrinking by height first, then by width, and centres the
 * result. The remaining tests join paths, wrap text at 200 points and load pictures by name or
 * path from a temporary package folder.
 */
#include "shell/image/ProjectUtil.h"

#include <QDir>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "platform/ui/Font.h"
#include "support/PlatformTest.h"
#include "support/TemporaryPackage.h"

namespace {

using ProjectUtilTest = testsupport::PlatformTest;

TEST_F(ProjectUtilTest, ViewFrameShrinksToHeightThenWidthAndCentres) {
    // Trace for "too wide after the height": 1200 x 900 is cut to height 340, giving 453.3 x 340,
    // still over 280 wide, so it is cut to 280 x 210. The frames all centre on (160, 250): x = 160
    // - 140 = 20, y = 250 - 105 = 145.
    const struct {
        const char* name;
        QSizeF size;
        QRectF expected;
    } cases[] = {
        {"small stays", {100, 50}, {110, 225, 100, 50}},
        {"too tall", {200, 680}, {110, 80, 100, 340}},
        {"too wide after the height", {1200, 900}, {20, 145, 280, 210}},
        {"both, height first", {800, 1200}, {46.666, 80, 226.666, 340}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF frame = ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidth(c.size, 340, 280);
        EXPECT_NEAR(frame.x(), c.expected.x(), 1e-2);
        EXPECT_NEAR(frame.y(), c.expected.y(), 1e-2);
        EXPECT_NEAR(frame.width(), c.expected.width(), 1e-2);
        EXPECT_NEAR(frame.height(), c.expected.height(), 1e-2);
    }
    // With an explicit centre of (0, 0), a 10 x 20 size that needs no shrinking is centred on the
    // origin.
    EXPECT_EQ(
        ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidthCenter({10, 20}, 340, 280, {0, 0}),
        QRectF(-5, -10, 10, 20));
}

TEST_F(ProjectUtilTest, PathsJoinWithASlash) {
    EXPECT_EQ(ProjectUtil::fullPathWithPathAndName("/a/b", "c.jpg"), "/a/b/c.jpg");
    // pathForDocumnet joins the relative path onto the sandbox's documents folder.
    EXPECT_EQ(ProjectUtil::pathForDocumnet("x/y.png"),
              platform::Sandbox::documentsPath() + "/x/y.png");
}

TEST_F(ProjectUtilTest, TextIsWrappedAtTwoHundredPoints) {
    // Sixty words are far too wide for one 200-point line, so the text must wrap onto more than
    // four lines.
    const QString text = QString("word ").repeated(60).trimmed();
    const QSizeF size = ProjectUtil::calculateSizeOfStringSizeFontType(text, 14, "Helvetica");
    EXPECT_LE(size.width(), 200);
    EXPECT_GT(size.height(),
              4 * platform::Font::lineHeight(platform::Font::fontWithNameSize("Helvetica", 14)));
    // The name-and-size overload must agree with the font overload for the same font.
    EXPECT_EQ(size, ProjectUtil::calculateSizeOfStringWithFont(
                        text, platform::Font::fontWithNameSize("Helvetica", 14)));
}

TEST_F(ProjectUtilTest, PicturesByPathAndByName) {
    const testsupport::TemporaryPackage folder;
    ASSERT_TRUE(folder.isValid());
    const QString package = folder.path();
    ASSERT_TRUE(QDir().mkpath(package + "/art"));
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(package + "/barnull.png"));
    ASSERT_TRUE(picture.save(package + "/art/b.png"));
    // Names are given without the .png extension; the second lookup searches the art subfolder.
    EXPECT_EQ(ProjectUtil::getUIImageByName("barnull").size(), QSize(6, 4));
    EXPECT_EQ(ProjectUtil::getUIImageByNamePath("b", "art").size(), QSize(6, 4));
    EXPECT_TRUE(ProjectUtil::getUIImageByName("none").isNull());
    EXPECT_EQ(ProjectUtil::pathForBundle("art/b.png"), package + "/art/b.png");
    // With PELMORA_PACKAGE unset, an absolute path still loads.
    qunsetenv("PELMORA_PACKAGE");
    EXPECT_EQ(ProjectUtil::getUIImageByPath(package + "/art/b.png").size(), QSize(6, 4));
    EXPECT_TRUE(ProjectUtil::getUIImageByPath(package + "/art/none.png").isNull());
}

}  // namespace
