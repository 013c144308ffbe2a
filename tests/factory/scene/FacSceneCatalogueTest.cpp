#include "factory/scene/FacSceneCatalogue.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>

#include "ResourceFixtures.h"
#include "SceneFixtures.h"
#include "download/face/RpkDownloadUtil.h"
#include "download/store/DownloadItemDO.h"
#include "download/store/EncodedDownloadImage.h"
#include "platform/services/OutsidePicture.h"
#include "shell/image/DownloadedPictureRecord.h"
#include "shell/image/ImageFiles.h"
#include "support/LogCapture.h"
#include "support/MainThreadGap.h"
#include "support/OutsidePictures.h"
#include "support/PackInstall.h"
#include "support/PlatformTest.h"
#include "support/PngChunks.h"

namespace {

const QString kType = QStringLiteral("CARDSCENE");

void writeFile(const QString& relative, const QByteArray& bytes) {
    const QString path = RpkDownloadUtil::dataCacheFilePath(relative);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void record(const QString& id) {
    DownloadItemDO item;
    item.setResId(id);
    item.setRestype(kType);
    item.setFiletype(QStringLiteral("ZIP"));
    item.setDlUrl(QStringLiteral("http://127.0.0.1/%1").arg(id));
    item.setPath(QStringLiteral("/downloads/CARDSCENE/%1").arg(id));
    ASSERT_TRUE(RpkDownloadUtil::saveDownloadedItem(item));
}

QStringList indexIds() {
    QStringList ids;
    for (const auto& entry : RpkDownloadUtil::getResourceListByType(kType)) {
        ids.append(entry->resId());
    }
    return ids;
}

// A picture of that size, transparent inside (10, 10, 40, 40) when it is large enough.
QByteArray picture(const QSize& size) {
    return rpkfixtures::scenePng(QStringLiteral("s"), Qt::darkCyan, size, QRect(10, 10, 40, 40));
}

QByteArray rectJson(const QRectF& window) {
    return rpkfixtures::sceneRectJson(window);
}

const QByteArray kNoFile = QByteArrayLiteral("<none>");

struct HostileCase {
    std::string name;
    QByteArray scenePng;  // kNoFile: not there
    QByteArray rectJson;  // kNoFile: not there
    bool listed;
    bool keptInIndex;
    QString logged;  // a part of the reason logged, when it is left out for its contents
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

class FacSceneCatalogueHostileTest : public testsupport::PlatformTest,
                                     public ::testing::WithParamInterface<HostileCase> {};

// A downloaded scene that could not be shown is left out of the list; one whose files are
// missing or whose window file is no JSON also leaves the installed-resource index.
TEST_P(FacSceneCatalogueHostileTest, ListsOnlyScenesThatCanBeShown) {
    const HostileCase& c = GetParam();
    record(QStringLiteral("scene"));
    if (c.scenePng != kNoFile) {
        writeFile(QStringLiteral("/downloads/CARDSCENE/scene/scene.png"), c.scenePng);
    }
    if (c.rectJson != kNoFile) {
        writeFile(QStringLiteral("/downloads/CARDSCENE/scene/rect.json"), c.rectJson);
    }
    LogCapture log;
    const FacSceneCatalogue::SceneList scenes = FacSceneCatalogue::addDownloadedResources(0);
    EXPECT_EQ(scenes.size(), c.listed ? 1 : 0);
    EXPECT_EQ(indexIds(), c.keptInIndex ? QStringList{QStringLiteral("scene")} : QStringList());
    if (!c.logged.isEmpty()) {
        EXPECT_TRUE(log.contains(c.logged)) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    if (c.listed) {
        EXPECT_EQ(scenes.first()->sceneImagePath(),
                  RpkDownloadUtil::dataCacheFilePath(
                      QStringLiteral("/downloads/CARDSCENE/scene/scene.png")));
        EXPECT_EQ(scenes.first()->pixelSize(), QSize(100, 120));
    }
}

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffU;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

// A PNG header claiming 5000 x 5000 pixels with no pixel data after it: refused from the
// header alone, without trying to decode it.
QByteArray hugeHeaderOnly() {
    QImage tiny(1, 1, QImage::Format_RGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tiny.save(&buffer, "PNG");
    // Signature (8) + IHDR length and type (8), then width and height, big-endian.
    QByteArray header = png.left(8 + 8 + 13 + 4);
    const char huge[4] = {0, 0, 0x13, char(0x88)};  // 5000
    header.replace(16, 4, QByteArray(huge, 4));
    header.replace(20, 4, QByteArray(huge, 4));
    const quint32 crc = crc32(header.mid(12, 4 + 13));
    const char crcBytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    header.replace(29, 4, QByteArray(crcBytes, 4));
    // An empty data chunk, where a reader stops reading the header, and the end, so that the file
    // is whole and only its size is wrong.
    const auto emptyChunk = [](const QByteArray& type) {
        const quint32 crc = crc32(type);
        const char crcBytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
        return QByteArray(4, '\0') + type + QByteArray(crcBytes, 4);
    };
    return header + emptyChunk(QByteArrayLiteral("IDAT")) + emptyChunk(QByteArrayLiteral("IEND"));
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, FacSceneCatalogueHostileTest,
    ::testing::Values(
        HostileCase{"WellFormed",
                    picture(QSize(100, 120)),
                    rectJson(QRectF(10, 10, 40, 40)),
                    true,
                    true,
                    {}},
        HostileCase{"NumericTexts",
                    picture(QSize(100, 120)),
                    R"({"scene_rect":{"x":"10","y":"10","width":"40","height":" 40"}})",
                    true,
                    true,
                    {}},
        HostileCase{"HugePicture", hugeHeaderOnly(), rectJson(QRectF(10, 10, 40, 40)), false, true,
                    QStringLiteral("larger than 4096 pixels")},
        HostileCase{"WideBeyondTheLimit", picture(QSize(4097, 60)),
                    rectJson(QRectF(10, 10, 40, 40)), false, true,
                    QStringLiteral("larger than 4096 pixels")},
        HostileCase{"TallBeyondTheLimit", picture(QSize(60, 4097)),
                    rectJson(QRectF(10, 10, 40, 40)), false, true,
                    QStringLiteral("larger than 4096 pixels")},
        HostileCase{"EmptyWindow", picture(QSize(100, 120)), rectJson(QRectF(10, 10, 0, 40)), false,
                    true, QStringLiteral("window is empty")},
        HostileCase{"WindowMembersMissing", picture(QSize(100, 120)), R"({"scene_rect":{}})", false,
                    true, QStringLiteral("window is empty")},
        HostileCase{"WindowOutsideThePicture", picture(QSize(100, 120)),
                    rectJson(QRectF(70, 10, 40, 40)), false, true,
                    QStringLiteral("outside its picture")},
        HostileCase{"NegativeWindow", picture(QSize(100, 120)), rectJson(QRectF(-5, 10, 40, 40)),
                    false, true, QStringLiteral("outside its picture")},
        HostileCase{"PictureThatIsNoPicture", QByteArrayLiteral("not a picture at all"),
                    rectJson(QRectF(10, 10, 40, 40)), false, true,
                    QStringLiteral("cannot be read")},
        HostileCase{"MissingPicture", kNoFile, rectJson(QRectF(10, 10, 40, 40)), false, false, {}},
        HostileCase{"MissingRect", picture(QSize(100, 120)), kNoFile, false, false, {}},
        HostileCase{"RectThatIsNoJson",
                    picture(QSize(100, 120)),
                    QByteArrayLiteral("{\"scene"),
                    false,
                    false,
                    {}}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

using FacSceneCatalogueTest = testsupport::PlatformTest;

// The limit is per side and inclusive: a picture of 4096 pixels on either side is shown.
TEST_F(FacSceneCatalogueTest, APictureOf4096PixelsOnASideIsListed) {
    for (const QSize size : {QSize(4096, 60), QSize(60, 4096)}) {
        SCOPED_TRACE(size.width());
        record(QStringLiteral("scene"));
        writeFile(QStringLiteral("/downloads/CARDSCENE/scene/scene.png"), picture(size));
        writeFile(QStringLiteral("/downloads/CARDSCENE/scene/rect.json"),
                  rectJson(QRectF(10, 10, 40, 40)));
        const FacSceneCatalogue::SceneList scenes = FacSceneCatalogue::addDownloadedResources(0);
        ASSERT_EQ(scenes.size(), 1);
        EXPECT_EQ(scenes.first()->pixelSize(), size);
        ASSERT_TRUE(RpkDownloadUtil::removeResourceByResId(QStringLiteral("scene")));
    }
}

// Each category's built-in scene is listed first, with its window from the package's property
// list, and the picture is clear inside that window and opaque just outside it.
TEST_F(FacSceneCatalogueTest, BuiltInWindowsAgreeWithTheirPictures) {
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        const FacSceneCatalogue::SceneList scenes = FacSceneCatalogue::scenes(type);
        ASSERT_FALSE(scenes.isEmpty());
        const auto& scene = scenes.first();
        EXPECT_EQ(scene->sceneImagePath(), FacSceneCatalogue::builtInScenePath(type));
        EXPECT_TRUE(
            scene->sceneImagePath().endsWith(QStringLiteral("Scene/%1/598/%1_scene1.png")
                                                 .arg(FacSceneCatalogue::categoryName(type))));
        const QImage picture(scene->sceneImagePath());
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.width(), 598);
        EXPECT_EQ(scene->pixelSize(), picture.size());
        const QRect window = scene->defaultImageRect().toRect();
        ASSERT_TRUE(picture.rect().contains(window));
        for (const QPoint inside : {window.topLeft(), window.bottomRight(), window.center()}) {
            EXPECT_EQ(qAlpha(picture.pixel(inside)), 0);
        }
        for (const QPoint outside :
             {window.topLeft() - QPoint(8, 8), window.bottomRight() + QPoint(8, 8)}) {
            EXPECT_EQ(qAlpha(picture.pixel(outside)), 255);
        }
    }
    EXPECT_EQ(FacSceneCatalogue::getResType(0), QStringLiteral("CARDSCENE"));
    EXPECT_EQ(FacSceneCatalogue::getResType(1), QStringLiteral("CLASSICSCENE"));
    EXPECT_EQ(FacSceneCatalogue::getResType(7), QStringLiteral("HOLIDAYSCENE"));
}

}  // namespace

namespace {

// Enough scenes of 134 MB of pixel data that checking them on the main thread holds it a few
// seconds, few enough that installing them stays short on a loaded machine.
constexpr int kHeavyScenes = 5;

class FacSceneCatalogueInstalledTest : public testsupport::PlatformTest {
protected:
    // Installs packs of scenes of 4096 × 4096 at 16-bit RGBA whose pixel data is all zeros.
    void installHeavyScenes() {
        const QByteArray heavy = testsupport::png::zeroPixels(4096, 4096, 16, 6);
        for (int i = 0; i < kHeavyScenes; ++i) {
            DownloadItemDO item;
            item.setResId(QStringLiteral("heavy%1").arg(i));
            item.setRestype(kType);
            item.setFiletype(QStringLiteral("ZIP"));
            item.setDlUrl(QStringLiteral("http://127.0.0.1/heavy%1").arg(i));
            const QByteArray zip = rpkfixtures::zipArchive(
                {{QStringLiteral("scene.png"), heavy},
                 {QStringLiteral("rect.json"), rectJson(QRectF(10, 10, 40, 40))}});
            ASSERT_TRUE(testsupport::installDownloadedItem(item, zip).ok);
        }
    }
    // Installs a pack of one scene of 100 × 120 pixels; its scene's picture.
    static QString installLightScene() {
        DownloadItemDO item;
        item.setResId(QStringLiteral("light"));
        item.setRestype(kType);
        item.setFiletype(QStringLiteral("ZIP"));
        item.setDlUrl(QStringLiteral("http://127.0.0.1/light"));
        const QByteArray zip = rpkfixtures::zipArchive(
            {{QStringLiteral("scene.png"), picture(QSize(100, 120))},
             {QStringLiteral("rect.json"), rectJson(QRectF(10, 10, 40, 40))}});
        EXPECT_TRUE(testsupport::installDownloadedItem(item, zip).ok);
        return RpkDownloadUtil::dataCacheFilePath(
            QStringLiteral("/downloads/CARDSCENE/light/scene.png"));
    }
    // Checks of downloaded pictures so far, once those still under way (a check an earlier test
    // left) are over.
    static qint64 checksSoFar() {
        platform::OutsidePicture::decoders().waitForDone();
        return downloadedPictureChecksSoFar();
    }
    static int downloadedScenesListed() {
        int listed = 0;
        for (const auto& scene : FacSceneCatalogue::scenes(0)) {
            listed += scene->sceneImagePath().contains(QStringLiteral("/downloads/")) ? 1 : 0;
        }
        return listed;
    }
};

// Listing the scenes of installed packs reads what their install check found: a 10 ms timer of the
// main thread never waits a whole second, where walking their pixel data again on the main thread
// holds it several seconds.
TEST_F(FacSceneCatalogueInstalledTest, ListingInstalledHeavyScenesLeavesTheMainThreadAnswering) {
    installHeavyScenes();
    int listed = 0;
    const qint64 gap = testsupport::largestTimerGapMs([&] { listed = downloadedScenesListed(); });
    EXPECT_EQ(listed, kHeavyScenes);
    EXPECT_LE(gap, testsupport::kLargestTimerGapMs);
}

// A scene's picture changed on disk since its pack was checked is checked again when listed: one
// the decoder refuses is left out, one written again as it was is listed.
TEST_F(FacSceneCatalogueInstalledTest, AScenePictureChangedSinceInstallIsCheckedAgain) {
    installHeavyScenes();
    const QString first = QStringLiteral("/downloads/CARDSCENE/heavy0/scene.png");
    const QString second = QStringLiteral("/downloads/CARDSCENE/heavy1/scene.png");
    QFile heavy(RpkDownloadUtil::dataCacheFilePath(second));
    ASSERT_TRUE(heavy.open(QIODevice::ReadOnly));
    const QByteArray same = heavy.readAll();
    heavy.close();
    writeFile(first, testsupport::pictures::brokenPngCrc(same));
    writeFile(second, same);
    int listed = 0;
    const qint64 gap = testsupport::largestTimerGapMs([&] { listed = downloadedScenesListed(); });
    EXPECT_EQ(listed, kHeavyScenes - 1);
    EXPECT_LE(gap, testsupport::kLargestTimerGapMs);
}

// The record vouches for a file only while it is the very file checked: one written again in
// place, its size kept and its modification time set back to what it was (any program may set
// it), is checked again and, refused by the decoder, left out.
TEST_F(FacSceneCatalogueInstalledTest, ASceneRewrittenWithItsOldSizeAndTimeIsCheckedAgain) {
    installHeavyScenes();
    const QString relative = QStringLiteral("/downloads/CARDSCENE/heavy0/scene.png");
    const QByteArray path = QFile::encodeName(RpkDownloadUtil::dataCacheFilePath(relative));
    // As installed, the record vouches for it.
    ASSERT_TRUE(DownloadedPictureRecord::recordedSize(QFile::decodeName(path)).has_value());
    struct stat before = {};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    QFile scene(QFile::decodeName(path));
    ASSERT_TRUE(scene.open(QIODevice::ReadOnly));
    const QByteArray broken = testsupport::pictures::brokenPngCrc(scene.readAll());
    scene.close();
    ASSERT_EQ(broken.size(), qsizetype(before.st_size));
    writeFile(relative, broken);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    EXPECT_EQ(downloadedScenesListed(), kHeavyScenes - 1);
}

// A pack installed before the install check's verdict was kept has no record: its scene is
// checked at the first listing, which keeps the verdict beside the pack, owner-only, and not again
// at the next.
TEST_F(FacSceneCatalogueInstalledTest, APackWithoutARecordIsCheckedOnceAndGetsOne) {
    const QString scene = installLightScene();
    const QString record = DownloadedPictureRecord::recordPathOf(QFileInfo(scene).path());
    ASSERT_TRUE(QFile::remove(record));
    const qint64 before = checksSoFar();
    EXPECT_EQ(downloadedScenesListed(), 1);
    EXPECT_EQ(checksSoFar() - before, 1);
    EXPECT_EQ(DownloadedPictureRecord::recordedSize(scene), QSize(100, 120));
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(record).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
    EXPECT_EQ(downloadedScenesListed(), 1);
    EXPECT_EQ(checksSoFar() - before, 1);
}

// An installed pack's scene is checked once, by its install: listings read the verdict kept.
TEST_F(FacSceneCatalogueInstalledTest, AnInstalledPackListedTwiceIsCheckedOnce) {
    const qint64 before = checksSoFar();
    installLightScene();
    EXPECT_EQ(downloadedScenesListed(), 1);
    EXPECT_EQ(downloadedScenesListed(), 1);
    EXPECT_EQ(checksSoFar() - before, 1);
}

}  // namespace
