/*
 * Checks how background pictures for the two collage modes are found, listed, picked at random and
 * loaded. A parameter table checks file names against the image-name rule. The fixture writes
 * built-in pictures into a temporary package and records download packs in the download index
 * before each listing. A listing gives the built-ins first, then the download packs in index
 * order. It also drops from the index the packs of that mode it could not list, so tests read the
 * index back after listing. Mode 1 is template mode, and another mode such as 7 reads the
 * free-mode folders and JPEG packs.
 */
#include "jigsaw/screen/PJBackgrounds.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "CollageFixtures.h"
#include "download/face/RpkDownloadUtil.h"
#include "download/store/DownloadItemDO.h"
#include "download/store/EncodedDownloadImage.h"
#include "jigsaw/screen/ScreenTestSupport.h"
#include "support/PackInstall.h"
#include "support/PlatformTest.h"
#include "support/TemporaryPackage.h"

using namespace pjbackgrounds;

namespace {

// One row of the name table: a file name and whether the rule should accept it.
struct NameCase {
    const char* name;
    bool image;
};

class PJBackgroundsImageNameTest : public ::testing::TestWithParam<NameCase> {};

// Each row runs as its own test, so a failure names the file name that broke the rule.
TEST_P(PJBackgroundsImageNameTest, FollowsTheImageNameRule) {
    EXPECT_EQ(isImage(QString::fromUtf8(GetParam().name)), GetParam().image);
}

// Lower-case and all upper-case png, jpg and bmp suffixes are accepted. Mixed case, jpeg, a
// doubled suffix and a name with no dot are refused. A bare .png with no stem is accepted, and the
// empty name is not.
INSTANTIATE_TEST_SUITE_P(Names, PJBackgroundsImageNameTest,
                         ::testing::Values(NameCase{"a.png", true}, NameCase{"a.PNG", true},
                                           NameCase{"a.jpg", true}, NameCase{"a.JPG", true},
                                           NameCase{"a.bmp", true}, NameCase{"a.BMP", true},
                                           NameCase{"a.Png", false}, NameCase{"a.jpeg", false},
                                           NameCase{"a.png.png", false}, NameCase{"apng", false},
                                           NameCase{".png", true}, NameCase{"a.", false},
                                           NameCase{"", false}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes an underscore. The index prefix keeps the
                             // empty name from giving an empty test name: the thirteenth row, "",
                             // becomes n12_.
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 // The cast keeps isalnum from receiving a negative char value,
                                 // which it does not accept.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return "n" + std::to_string(info.index) + "_" + name;
                         });

// Each test gets a fresh temporary package to hold built-in backgrounds, and SetUp stops the test
// if the package could not be made.
class PJBackgroundsTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(m_package.isValid());
    }
    // Built-in pictures live at background/<folder>/<name> in the package. The thumbnail sits in
    // the _icon folder beside the full picture's folder, under the same name.
    QString builtIn(const QString& folder, const QString& name) const {
        return m_package.filePath(QStringLiteral("background/%1/%2").arg(folder, name));
    }
    void writeBuiltIn(const QString& folder, const QString& name) const {
        ASSERT_TRUE(jigsawtest::writePicture(builtIn(folder, name)));
    }
    // Adds a download-index entry of the given type pointing at path, as a finished ZIP download
    // would. The pictures are written separately, so a test can leave some or all of a pack's
    // files absent.
    static void record(const QString& id, const QString& type, const QString& path) {
        DownloadItemDO item;
        item.setResId(id);
        item.setRestype(type);
        item.setFiletype(QStringLiteral("ZIP"));
        item.setDlUrl(QStringLiteral("http://127.0.0.1/%1").arg(id));
        item.setPath(path);
        ASSERT_TRUE(RpkDownloadUtil::saveDownloadedItem(item));
    }
    // Reads back the resource ids the index holds for a type, in index order, to show which packs
    // a listing removed.
    static QStringList indexIds(const QString& type) {
        QStringList ids;
        for (const auto& entry : RpkDownloadUtil::getResourceListByType(type)) {
            ids.append(entry->resId());
        }
        return ids;
    }

    testsupport::TemporaryPackage m_package;
};

TEST_F(PJBackgroundsTest, ListsBuiltInsWithBothFilesThenDownloadsFoundInDocumentsOrCaches) {
    writeBuiltIn(QStringLiteral("model_icon"), QStringLiteral("a.png"));
    writeBuiltIn(QStringLiteral("model"), QStringLiteral("a.png"));
    // A thumbnail without its picture, a double extension and a mixed-case one are not listed.
    writeBuiltIn(QStringLiteral("model_icon"), QStringLiteral("lonely.png"));
    writeBuiltIn(QStringLiteral("model_icon"), QStringLiteral("b.png.png"));
    writeBuiltIn(QStringLiteral("model"), QStringLiteral("b.png.png"));
    writeBuiltIn(QStringLiteral("model_icon"), QStringLiteral("c.Png"));
    writeBuiltIn(QStringLiteral("model"), QStringLiteral("c.Png"));

    // Four template packs. docs has both pictures in the data folder and cached has both in the
    // cache folder. half has only its icon in the cache, and gone has nothing at all.
    const QString docs = QStringLiteral("/downloads/JIGTEMP/docs");
    const QString cached = QStringLiteral("/downloads/JIGTEMP/cached");
    const QString half = QStringLiteral("/downloads/JIGTEMP/half");
    const QString gone = QStringLiteral("/downloads/JIGTEMP/gone");
    record(QStringLiteral("docs"), QStringLiteral("JIGTEMP"), docs);
    record(QStringLiteral("cached"), QStringLiteral("JIGTEMP"), cached);
    record(QStringLiteral("half"), QStringLiteral("JIGTEMP"), half);
    record(QStringLiteral("gone"), QStringLiteral("JIGTEMP"), gone);
    // A free-mode pack is not one of mode 1's.
    record(QStringLiteral("free"), QStringLiteral("JIGFREE"), QStringLiteral("/downloads/F/f"));
    ASSERT_TRUE(jigsawtest::writePicture(RpkDownloadUtil::dataFilePath(docs + "/icon.png")));
    ASSERT_TRUE(jigsawtest::writePicture(RpkDownloadUtil::dataFilePath(docs + "/background.png")));
    ASSERT_TRUE(jigsawtest::writePicture(RpkDownloadUtil::dataCacheFilePath(cached + "/icon.png")));
    ASSERT_TRUE(
        jigsawtest::writePicture(RpkDownloadUtil::dataCacheFilePath(cached + "/background.png")));
    ASSERT_TRUE(jigsawtest::writePicture(RpkDownloadUtil::dataCacheFilePath(half + "/icon.png")));

    // Built-in a.png comes first, then docs and cached in the order they were recorded.
    // lonely.png, b.png.png, c.Png, half and gone are all absent.
    const QList<PJBkImageDO> expected{
        {builtIn(QStringLiteral("model_icon"), QStringLiteral("a.png")),
         builtIn(QStringLiteral("model"), QStringLiteral("a.png"))},
        {RpkDownloadUtil::dataFilePath(docs + "/icon.png"),
         RpkDownloadUtil::dataFilePath(docs + "/background.png")},
        {RpkDownloadUtil::dataCacheFilePath(cached + "/icon.png"),
         RpkDownloadUtil::dataCacheFilePath(cached + "/background.png")},
    };
    EXPECT_EQ(getAllBkImagesOfType(kModelMode), expected);
    // Packs whose two files are nowhere left the index; the other mode's pack stays.
    EXPECT_EQ(indexIds(QStringLiteral("JIGTEMP")),
              QStringList({QStringLiteral("docs"), QStringLiteral("cached")}));
    // half is dropped from the index as well as gone, even though its icon exists.
    EXPECT_EQ(indexIds(QStringLiteral("JIGFREE")), QStringList({QStringLiteral("free")}));
}

TEST_F(PJBackgroundsTest, FreeModeReadsItsOwnFoldersAndJpegPacks) {
    writeBuiltIn(QStringLiteral("model_icon"), QStringLiteral("m.png"));
    writeBuiltIn(QStringLiteral("model"), QStringLiteral("m.png"));
    writeBuiltIn(QStringLiteral("free_icon"), QStringLiteral("f.jpg"));
    writeBuiltIn(QStringLiteral("free"), QStringLiteral("f.jpg"));
    const QString pack = QStringLiteral("/downloads/JIGFREE/p");
    record(QStringLiteral("p"), QStringLiteral("JIGFREE"), pack);
    // PNG files are not a free pack's pictures.
    ASSERT_TRUE(jigsawtest::writePicture(RpkDownloadUtil::dataCacheFilePath(pack + "/icon.png")));
    ASSERT_TRUE(
        jigsawtest::writePicture(RpkDownloadUtil::dataCacheFilePath(pack + "/background.png")));
    ASSERT_TRUE(jigsawtest::writePicture(RpkDownloadUtil::dataCacheFilePath(pack + "/icon.jpg")));
    ASSERT_TRUE(
        jigsawtest::writePicture(RpkDownloadUtil::dataCacheFilePath(pack + "/background.jpg")));

    // Only f.jpg and the pack's JPEG pair are listed, so the template-mode m.png and the pack's
    // PNG pair are both ignored here.
    const QList<PJBkImageDO> expected{
        {builtIn(QStringLiteral("free_icon"), QStringLiteral("f.jpg")),
         builtIn(QStringLiteral("free"), QStringLiteral("f.jpg"))},
        {RpkDownloadUtil::dataCacheFilePath(pack + "/icon.jpg"),
         RpkDownloadUtil::dataCacheFilePath(pack + "/background.jpg")},
    };
    EXPECT_EQ(getAllBkImagesOfType(kFreeMode), expected);
    // Any mode but 1 is free mode.
    EXPECT_EQ(getAllBkImagesOfType(7), expected);
}

// With no backgrounds there is nothing to pick: the path pick gives no value and the image pick
// gives a null image.
TEST_F(PJBackgroundsTest, RandomPickTakesTheDrawModuloTheCountAndNoneWithoutBackgrounds) {
    EXPECT_FALSE(randomBgImagePathWithType(kModelMode, [] { return 5; }).has_value());
    EXPECT_TRUE(randomBgImageWithType(kModelMode).isNull());

    for (const QString& name : {QStringLiteral("a.png"), QStringLiteral("b.png")}) {
        writeBuiltIn(QStringLiteral("model_icon"), name);
        writeBuiltIn(QStringLiteral("model"), name);
    }
    // With two backgrounds listed, the draw is taken modulo the count. So 4 % 2 = 0 picks the
    // first entry and 7 % 2 = 1 picks the second.
    const QList<PJBkImageDO> all = getAllBkImagesOfType(kModelMode);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(randomBgImagePathWithType(kModelMode, [] { return 4; }), all.at(0).previewPath);
    EXPECT_EQ(randomBgImagePathWithType(kModelMode, [] { return 7; }), all.at(1).previewPath);
    // The unseeded pick is only checked to load one of the written pictures, which load as 8 by 8.
    EXPECT_EQ(randomBgImageWithType(kModelMode).size(), QSize(8, 8));
}

// Loading gives a null image both for a path with no file and for a file whose bytes are not a
// picture, despite its .png name.
TEST_F(PJBackgroundsTest, LoadingRefusesMissingAndNonPictureFiles) {
    EXPECT_TRUE(loadBkImage(m_package.filePath(QStringLiteral("missing.png"))).isNull());
    ASSERT_TRUE(m_package.writeFile(QStringLiteral("junk.png"), "not a picture"));
    EXPECT_TRUE(loadBkImage(m_package.filePath(QStringLiteral("junk.png"))).isNull());
    writeBuiltIn(QStringLiteral("free"), QStringLiteral("ok.jpg"));
    EXPECT_EQ(loadBkImage(builtIn(QStringLiteral("free"), QStringLiteral("ok.jpg"))).size(),
              QSize(8, 8));
}

// The fake resource server's collage packs install as a download does, and the collage screen
// lists their backgrounds and reads them.
TEST_F(PJBackgroundsTest, TheResourceServersCollagePacksInstallAndTheirBackgroundsLoad) {
    // For each mode the pack type comes from packTypeOfMode. The count taken before installing
    // allows for built-ins and packs already present.
    for (const int mode : {kModelMode, kFreeMode}) {
        const QString type = packTypeOfMode(mode);
        SCOPED_TRACE(type.toStdString());
        const int before = int(getAllBkImagesOfType(mode).size());
        DownloadItemDO item;
        item.setResId(QStringLiteral("served-%1").arg(mode));
        item.setRestype(type);
        item.setFiletype(QStringLiteral("ZIP"));
        item.setDlUrl(QStringLiteral("http://127.0.0.1/served"));
        const QByteArray pack = rpkfixtures::collagePack(type, QStringLiteral("1.1"), Qt::darkCyan);
        ASSERT_FALSE(pack.isEmpty());
        ASSERT_TRUE(testsupport::installDownloadedItem(item, pack).ok);

        // The new pack must add exactly one entry and be the last, since downloads follow the
        // built-ins. Its preview must sit under the cache folder of the item's path.
        const QList<PJBkImageDO> all = getAllBkImagesOfType(mode);
        ASSERT_EQ(all.size(), before + 1) << "the pack's background is not listed";
        const PJBkImageDO& served = all.last();
        EXPECT_TRUE(served.previewPath.startsWith(RpkDownloadUtil::dataCacheFilePath(item.path())));
        // The served background loads at 160 by 240, unlike the 8 by 8 pictures written elsewhere,
        // which shows the pack's own file was read.
        EXPECT_EQ(loadBkImage(served.previewPath).size(), QSize(160, 240));
        EXPECT_FALSE(loadBkImage(served.iconPath).isNull());
    }
}

}  // namespace
