#include "download/install/RpkResourceInstaller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>

#include "ResourceFixtures.h"
#include "download/face/RpkDownloadUtil.h"
#include "download/store/DownloadItemDO.h"
#include "download/store/EncodedDownloadImage.h"
#include "factory/scene/FacSceneCatalogue.h"
#include "factory/scene/FacSceneImageDO.h"
#include "jigsaw/screen/PJBackgrounds.h"
#include "platform/core/Worker.h"
#include "platform/services/OutsidePicture.h"
#include "shell/image/ImageFiles.h"
#include "shell/image/ProjectUtil.h"
#include "support/MainThreadGap.h"
#include "support/OutsidePictures.h"
#include "support/PackInstall.h"
#include "support/PlatformTest.h"
#include "support/PngChunks.h"
#include "support/TickHeldDecoders.h"

namespace pictures = testsupport::pictures;

namespace {

constexpr int kSide = 64;
// Enough pictures of 134 MB of pixel data that checking them on the main thread holds it a few
// seconds, few enough that checking them on the pool stays short on a loaded machine.
constexpr int kHeavyPictures = 6;

// A picture a pack may carry, and whether a pack may carry it: a PNG or JPEG with no more beside
// its pixels than a few small chunks or segments.
struct PackPicture {
    std::string name;
    QByteArray bytes;
    bool accepted;
};

// One row per format the image readers of this machine know (so a plugin installed later is
// covered), each with its metadata flood where it has an easy place for one, and the two hostile
// pictures that fooled the readers before: a PNG with packed text inside an icon, and a
// progressive JPEG with thousands of empty scans.
QList<PackPicture> everyPackPicture() {
    QList<PackPicture> rows;
    for (const pictures::Sample& sample : pictures::everyFormat(kSide)) {
        const bool plain =
            sample.format == "png" || sample.format == "jpeg" || sample.format == "jpg";
        rows.append({sample.format.toStdString() + (sample.carriesMetadata ? " with metadata" : ""),
                     sample.bytes, plain && !sample.carriesMetadata});
    }
    const QByteArray textBomb = testsupport::png::withTextBomb(
        rpkfixtures::picturePng(QStringLiteral("b"), Qt::red, kSide, kSide));
    rows.append({"png with packed text in an icon", pictures::iconHolding(textBomb), false});
    rows.append({"jpeg scan bomb", pictures::jpegScanBomb(512, 5000), false});
    // Its header and chunks are those of a plain picture; only unpacking its pixel data shows
    // 64 MiB more than the header declares.
    rows.append({"png with a pixel data bomb",
                 testsupport::png::withMorePixelData(
                     rpkfixtures::picturePng(QStringLiteral("d"), Qt::red, kSide, kSide), 64 << 20),
                 false});
    return rows;
}

QString cachePath(const QString& relative) {
    return RpkDownloadUtil::dataCacheFilePath(relative);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

DownloadItemDO itemOf(const QString& id, const QString& type, bool zip) {
    DownloadItemDO item;
    item.setResId(id);
    item.setRestype(type);
    item.setFiletype(zip ? QStringLiteral("ZIP") : QStringLiteral("PNG"));
    item.setDlUrl(QStringLiteral("http://127.0.0.1/%1").arg(id));
    return item;
}

QStringList indexIds() {
    QStringList ids;
    for (const auto& entry : *RpkDownloadUtil::getDownloadedImageList()) {
        ids.append(entry->resId());
    }
    return ids;
}

// A pack of kHeavyPictures pictures within every bound whose pixel data unpacks a thousandfold
// (4096 × 4096 at 16-bit RGBA, all zeros: 134 MB each from a pack of a few kilobytes).
QByteArray heavyPack() {
    const QByteArray heavy = testsupport::png::zeroPixels(4096, 4096, 16, 6);
    QList<rpkfixtures::ZipEntry> files;
    for (int i = 0; i < kHeavyPictures; ++i) {
        files.append({QStringLiteral("heavy%1.png").arg(i), heavy});
    }
    return rpkfixtures::zipArchive(files);
}

class RpkResourceInstallerTest : public testsupport::PlatformTest {};

// A pack or single picture with a picture the gate refuses is refused whole at install: nothing
// of it stays on disk (neither the archive nor the unpacked folder) and the index does not name
// it. The rest is installed as the installer always did.
TEST_F(RpkResourceInstallerTest, InstallsOnlyPacksWhosePicturesArePlainPngOrJpeg) {
    const QByteArray icon = rpkfixtures::picturePng(QStringLiteral("i"), Qt::blue, kSide, kSide);
    int row = 0;
    for (const PackPicture& picture : everyPackPicture()) {
        SCOPED_TRACE(picture.name);
        const QString id = QStringLiteral("p%1").arg(row++);
        DownloadItemDO pack = itemOf(id, QStringLiteral("JIGFREE"), true);
        const QByteArray zip =
            rpkfixtures::zipArchive({{QStringLiteral("icon.jpg"), icon},
                                     {QStringLiteral("background.jpg"), picture.bytes}});
        ASSERT_FALSE(zip.isEmpty());
        EXPECT_EQ(testsupport::installDownloadedItem(pack, zip).ok, picture.accepted);
        EXPECT_EQ(QFileInfo::exists(cachePath(QStringLiteral("/downloads/JIGFREE/%1").arg(id))),
                  picture.accepted);
        EXPECT_EQ(QFileInfo::exists(cachePath(QStringLiteral("/downloads/JIGFREE/%1.zip").arg(id))),
                  picture.accepted);

        const QString single = id + QStringLiteral("s");
        DownloadItemDO alone = itemOf(single, QStringLiteral("BLUSH"), false);
        EXPECT_EQ(testsupport::installDownloadedItem(alone, picture.bytes).ok, picture.accepted);
        EXPECT_EQ(
            QFileInfo::exists(cachePath(QStringLiteral("/downloads/BLUSH/%1.png").arg(single))),
            picture.accepted);
        EXPECT_EQ(indexIds().contains(id), picture.accepted);
        EXPECT_EQ(indexIds().contains(single), picture.accepted);
    }
}

// A picture the gate refuses is found in a pack whatever it is named and wherever it lies: under
// an upper-case, foreign or no suffix, in a folder of the pack, and as a PNG or JPEG by name that
// holds another format (the readers of a pack's pictures go by the first bytes, not the name).
TEST_F(RpkResourceInstallerTest, APackPictureTheGateRefusesIsFoundUnderAnyName) {
    const QByteArray icon = rpkfixtures::picturePng(QStringLiteral("i"), Qt::blue, kSide, kSide);
    const QStringList names = {QStringLiteral("background.PNG"),   QStringLiteral("BACKGROUND.JPG"),
                               QStringLiteral("background"),       QStringLiteral("background.dat"),
                               QStringLiteral("sub/deeper/b.png"), QStringLiteral(".hidden")};
    int row = 0;
    for (const pictures::Sample& sample : pictures::everyFormat(kSide)) {
        const bool plain =
            sample.format == "png" || sample.format == "jpeg" || sample.format == "jpg";
        if (plain && !sample.carriesMetadata) {
            continue;
        }
        for (const QString& name : names) {
            SCOPED_TRACE(sample.format.toStdString() +
                         (sample.carriesMetadata ? "+metadata " : " ") + name.toStdString());
            const QString id = QStringLiteral("n%1").arg(row++);
            DownloadItemDO pack = itemOf(id, QStringLiteral("JIGFREE"), true);
            const QByteArray zip =
                rpkfixtures::zipArchive({{QStringLiteral("icon.jpg"), icon}, {name, sample.bytes}});
            ASSERT_FALSE(zip.isEmpty());
            EXPECT_FALSE(testsupport::installDownloadedItem(pack, zip).ok);
            EXPECT_FALSE(
                QFileInfo::exists(cachePath(QStringLiteral("/downloads/JIGFREE/%1").arg(id))));
            EXPECT_FALSE(indexIds().contains(id));
        }
    }
    // What no reader of this machine takes for a picture is a pack's own business.
    DownloadItemDO pack = itemOf(QStringLiteral("text"), QStringLiteral("JIGFREE"), true);
    const QByteArray zip = rpkfixtures::zipArchive(
        {{QStringLiteral("icon.jpg"), icon},
         {QStringLiteral("info.plist"),
          QByteArrayLiteral("<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict/></plist>\n")},
         {QStringLiteral("readme"), QByteArrayLiteral("A pack of backgrounds.\n")}});
    EXPECT_TRUE(testsupport::installDownloadedItem(pack, zip).ok);
}

// A pack installed before its pictures were checked (or changed on disk since) is read through
// the same gate by every reader of a pack's pictures: a collage background, a scene, a sticker.
TEST_F(RpkResourceInstallerTest, EveryReaderOfAnInstalledPackReadsOnlyPlainPngOrJpeg) {
    int row = 0;
    for (const PackPicture& picture : everyPackPicture()) {
        SCOPED_TRACE(picture.name);
        const QString id = QStringLiteral("p%1").arg(row++);
        const QSize size(kSide, kSide);

        const QString background =
            cachePath(QStringLiteral("/downloads/JIGFREE/%1/background.jpg").arg(id));
        writeFile(background, picture.bytes);
        const QImage shown = pjbackgrounds::loadBkImage(background);
        EXPECT_EQ(shown.isNull() ? QSize() : shown.size(), picture.accepted ? size : QSize());

        FacSceneImageDO scene;
        scene.setSceneImagePath(
            cachePath(QStringLiteral("/downloads/CARDSCENE/%1/scene.png").arg(id)));
        scene.setDefaultImageRect(QRectF(10, 10, 20, 20));
        writeFile(scene.sceneImagePath(), picture.bytes);
        EXPECT_EQ(FacSceneCatalogue::checkScene(scene), picture.accepted);

        const QString sticker = cachePath(QStringLiteral("/downloads/BLUSH/%1/1.png").arg(id));
        writeFile(sticker, picture.bytes);
        const QImage element = ProjectUtil::getUIImageByPath(sticker);
        EXPECT_EQ(element.isNull() ? QSize() : element.size(), picture.accepted ? size : QSize());
    }
}

// While a pack's picture is decoded for a reader on the main thread, the main thread goes on: the
// picture pool is first kept busy by jobs that end only when a 20 ms timer of the main thread has
// fired three times, so the read can only end after the timer fired during it (it never does, and
// the read ends at once with the jobs still waiting, when the read decodes on the main thread).
TEST_F(RpkResourceInstallerTest, TheMainThreadAnswersWhileAHostilePackPictureIsRead) {
    const QString background = cachePath(QStringLiteral("/downloads/JIGFREE/h/background.jpg"));
    writeFile(background, pictures::jpegScanBomb(512, 5000));
    testsupport::TickHeldDecoders held;
    const int before = held.ticks();
    const QImage read = pjbackgrounds::loadBkImage(background);
    const int during = held.ticks() - before;
    held.release();
    EXPECT_TRUE(read.isNull());
    EXPECT_GE(during, 3) << "the main thread's timer did not fire while the picture was read";
}

// A pack of pictures within every bound whose pixel data unpacks a thousandfold (4096 × 4096 at
// 16-bit RGBA, all zeros: 134 MB each from a pack of a few kilobytes) is checked while the main
// thread goes on: a 10 ms timer of the main thread never waits a whole second, where checking them
// on the main thread holds it several seconds. The pack is installed, its pictures kept.
TEST_F(RpkResourceInstallerTest, TheMainThreadAnswersWhileAPackOfHeavyPicturesIsChecked) {
    const QByteArray zip = heavyPack();
    ASSERT_FALSE(zip.isEmpty());
    DownloadItemDO pack = itemOf(QStringLiteral("heavy"), QStringLiteral("JIGFREE"), true);
    bool ok = false;
    const qint64 gap = testsupport::largestTimerGapMs(
        [&] { ok = testsupport::installDownloadedItem(pack, zip).ok; });
    EXPECT_TRUE(ok);
    EXPECT_LE(gap, testsupport::kLargestTimerGapMs);
    EXPECT_TRUE(
        QFileInfo(cachePath(QStringLiteral("/downloads/JIGFREE/heavy/heavy0.png"))).isFile());
}

// Pictures the decoder refuses, though their header, chunks and segments look right, refuse the
// pack they come in, so the check at install and every reader agree: the pack is not installed,
// nothing of it kept, and the reader of a pack's picture refuses each as well. What the decoder
// takes is installed. Out of a pack picture's bounds (4096 pixels on a side, 16 MiB) is refused
// too, however well it decodes.
TEST_F(RpkResourceInstallerTest, APictureTheDecoderRefusesRefusesItsPack) {
    const QByteArray png = rpkfixtures::picturePng(QStringLiteral("c"), Qt::red, kSide, kSide);
    QImage photo(kSide, kSide, QImage::Format_RGB32);
    photo.fill(QColor(30, 140, 90));
    const QByteArray jpeg = pictures::bareJpeg(photo);
    const QByteArray scan = jpeg.mid(jpeg.indexOf("\xff\xda"));
    struct Case {
        std::string what;
        QByteArray bytes;
        bool decoded;  // by the reader; the pack is installed exactly then
    };
    const Case cases[] = {
        {"a plain PNG", png, true},
        {"a plain JPEG", jpeg, true},
        {"a PNG whose pixel chunk's CRC is broken", pictures::brokenPngCrc(png), false},
        {"a PNG whose pixel data is no zlib stream", pictures::brokenPngZlib(png), false},
        {"a PNG cut inside its pixel data", png.left(png.indexOf("IDAT") + 40), false},
        {"a JPEG whose Huffman table gives more codes than its lengths hold",
         pictures::brokenJpegHuffman(jpeg), false},
        {"a JPEG cut inside its scan", jpeg.left(jpeg.size() - scan.size() / 2), false},
        {"a PNG of 4097 pixels wide",
         rpkfixtures::picturePng(QStringLiteral("w"), Qt::red, 4097, 8), false},
        {"a PNG of 4097 pixels high",
         rpkfixtures::picturePng(QStringLiteral("h"), Qt::red, 8, 4097), false},
        {"a PNG of 4096 pixels on a side",
         rpkfixtures::picturePng(QStringLiteral("s"), Qt::red, 4096, 8), true},
        {"a PNG file of 16 MiB and a byte",
         png + QByteArray(16 * 1024 * 1024 + 1 - png.size(), '\0'), false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = QStringLiteral("d%1").arg(row++);
        const QString read =
            cachePath(QStringLiteral("/downloads/JIGTEMP/r%1/picture.png").arg(id));
        writeFile(read, c.bytes);
        EXPECT_EQ(!loadDownloadedPicture(read).isNull(), c.decoded);

        DownloadItemDO pack = itemOf(id, QStringLiteral("JIGFREE"), true);
        const QByteArray zip = rpkfixtures::zipArchive(
            {{QStringLiteral("icon.png"), png}, {QStringLiteral("background.png"), c.bytes}});
        ASSERT_FALSE(zip.isEmpty());
        EXPECT_EQ(testsupport::installDownloadedItem(pack, zip).ok, c.decoded);
        EXPECT_EQ(QFileInfo::exists(cachePath(QStringLiteral("/downloads/JIGFREE/%1").arg(id))),
                  c.decoded);
        EXPECT_EQ(QFileInfo::exists(cachePath(QStringLiteral("/downloads/JIGFREE/%1.zip").arg(id))),
                  c.decoded);
        EXPECT_EQ(indexIds().contains(id), c.decoded);
        const QStringList left =
            QDir(cachePath(QStringLiteral("/downloads/JIGFREE")))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .filter(id + QLatin1Char('.'));
        if (!c.decoded) {
            EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        }
    }
}

// Runs the event loop until `done` answers true; false when `deadlineMs` passed first.
bool waitUntil(const std::function<bool()>& done, int deadlineMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadlineMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Starts an install of `zip`, noting in `finished` and `progress` what it tells.
RpkResourceInstaller* startWatched(const std::shared_ptr<DownloadItemDO>& item,
                                   const QByteArray& zip, bool& finished, float& progress) {
    auto* installer = new RpkResourceInstaller(item, zip);
    QObject::connect(installer, &RpkResourceInstaller::finished,
                     [&finished](const RpkResourceInstaller::Result&) { finished = true; });
    QObject::connect(installer, &RpkResourceInstaller::progressed,
                     [&progress](float now) { progress = now; });
    installer->start();
    return installer;
}

// An install cancelled while its pictures are checked ends without a word and leaves nothing: no
// folder, archive, record or hidden folder in the type's folder, no entry in the index, also once
// the decodes under way have ended.
TEST_F(RpkResourceInstallerTest, AnInstallCancelledWhileItsPicturesAreCheckedLeavesNothing) {
    auto item = std::make_shared<DownloadItemDO>(
        itemOf(QStringLiteral("heavy"), QStringLiteral("JIGFREE"), true));
    bool finished = false;
    float progress = 0;
    auto* installer = startWatched(item, heavyPack(), finished, progress);
    ASSERT_TRUE(waitUntil([&] { return progress > 0 || finished; }));
    EXPECT_LT(progress, 1.0F);
    installer->cancel();
    delete installer;
    const QDir typeFolder(cachePath(QStringLiteral("/downloads/JIGFREE")));
    const auto left = [&] {
        return typeFolder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    EXPECT_TRUE(waitUntil([&] { return left().isEmpty(); })) << left().join(u' ').toStdString();
    ASSERT_TRUE(platform::OutsidePicture::decoders().waitForDone(60000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(left().isEmpty()) << left().join(u' ').toStdString();
    EXPECT_FALSE(finished);
    EXPECT_TRUE(item->path().isEmpty());
    EXPECT_FALSE(indexIds().contains(QStringLiteral("heavy")));
}

// Quitting in the middle of an install, as the application quits (its screens go, then every
// worker and picture pool is joined), leaves nothing behind: no hidden folder, folder, archive or
// record in the type's folder, no entry in the index. Whether the pack was still being unpacked or
// its pictures were being checked.
TEST_F(RpkResourceInstallerTest, QuittingDuringAnInstallLeavesNothing) {
    const QByteArray zip = heavyPack();
    for (const bool checking : {false, true}) {
        SCOPED_TRACE(checking ? "while its pictures are checked" : "while it is unpacked");
        auto item = std::make_shared<DownloadItemDO>(
            itemOf(QStringLiteral("heavy"), QStringLiteral("JIGFREE"), true));
        bool finished = false;
        float progress = 0;
        auto* installer = startWatched(item, zip, finished, progress);
        if (checking) {
            ASSERT_TRUE(waitUntil([&] { return progress > 0 || finished; }));
        }
        delete installer;
        platform::Worker::cancelAndJoinAll();
        const QDir typeFolder(cachePath(QStringLiteral("/downloads/JIGFREE")));
        EXPECT_EQ(typeFolder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        QCoreApplication::processEvents();
        EXPECT_FALSE(finished);
        EXPECT_TRUE(item->path().isEmpty());
        EXPECT_FALSE(indexIds().contains(QStringLiteral("heavy")));
    }
}

}  // namespace
