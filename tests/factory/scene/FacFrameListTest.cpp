/*
 * Checks how FacFrameList builds the frame list for each kind: the three package frames first,
 * then downloaded frames taken from the download index. Each download's files are taken from one
 * data folder, Documents or Caches, or the entry is dropped. The helpers write placeholder files
 * under either root and save download records. indexIds reads back which ids remain, showing that
 * after listing the index holds only the downloads that were listed. The second test unpacks the
 * fixture packs for three kinds and draws them with FacFrameRenderer.
 */
#include "factory/scene/FacFrameList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "FrameFixtures.h"
#include "download/face/RpkDownloadUtil.h"
#include "download/install/RpkZipExtractor.h"
#include "download/store/DownloadItemDO.h"
#include "download/store/EncodedDownloadImage.h"
#include "factory/scene/FacFrameRenderer.h"
#include "shell/image/ProjectUtil.h"
#include "support/PlatformTest.h"

namespace {

using FacFrameListTest = testsupport::PlatformTest;

// Which data root a relative download path is resolved under.
enum class Place { Documents, Caches };

// The relative path begins with a slash and is appended to the chosen root.
QString placed(Place place, const QString& relative) {
    return place == Place::Documents ? RpkDownloadUtil::dataFilePath(relative)
                                     : RpkDownloadUtil::dataCacheFilePath(relative);
}

// Creates any missing folders and writes three bytes, not a real picture; the first test checks
// only paths and existence. A failed ASSERT here ends only this helper, not the calling test.
void writeFile(Place place, const QString& relative) {
    const QString path = placed(place, relative);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
}

// Saves an index record whose path is /downloads/<type>/<id>, the same folder that writeFile and
// the unpacking use for that id.
void record(const QString& id, const QString& type) {
    DownloadItemDO item;
    item.setResId(id);
    item.setRestype(type);
    item.setFiletype(QStringLiteral("ZIP"));
    item.setDlUrl(QStringLiteral("http://127.0.0.1/%1").arg(id));
    item.setPath(QStringLiteral("/downloads/%1/%2").arg(type, id));
    ASSERT_TRUE(RpkDownloadUtil::saveDownloadedItem(item));
}

// Ids in the order the index returns them, so the comparisons below also check that order.
QStringList indexIds(const QString& type) {
    QStringList ids;
    for (const auto& entry : RpkDownloadUtil::getResourceListByType(type)) {
        ids.append(entry->resId());
    }
    return ids;
}

// Listed downloads follow the package frames in the order they were recorded, so split is
// normal[3] and home normal[4]. Because split's icon exists only in Caches, its frame picture is
// also taken from Caches even though a copy exists in Documents.
TEST_F(FacFrameListTest, DownloadsFollowThePackageFramesFromOneFolderOrAreDropped) {
    // "split": the icon missing in Documents, both files in Caches: listed from Caches.
    // "home": both in Documents. "gone": the frame picture nowhere. An album frame without its
    // piece "f" is dropped; a complete one is listed with its letters in place.
    record(QStringLiteral("split"), QStringLiteral("NORMALFRAME"));
    writeFile(Place::Documents, QStringLiteral("/downloads/NORMALFRAME/split/frame.png"));
    writeFile(Place::Caches, QStringLiteral("/downloads/NORMALFRAME/split/frame.png"));
    writeFile(Place::Caches, QStringLiteral("/downloads/NORMALFRAME/split/icon.png"));
    record(QStringLiteral("home"), QStringLiteral("NORMALFRAME"));
    writeFile(Place::Documents, QStringLiteral("/downloads/NORMALFRAME/home/frame.png"));
    writeFile(Place::Documents, QStringLiteral("/downloads/NORMALFRAME/home/icon.png"));
    record(QStringLiteral("gone"), QStringLiteral("NORMALFRAME"));
    writeFile(Place::Caches, QStringLiteral("/downloads/NORMALFRAME/gone/icon.png"));
    record(QStringLiteral("torn"), QStringLiteral("ALBUMFRAME"));
    record(QStringLiteral("whole"), QStringLiteral("ALBUMFRAME"));
    // torn gets every album file except f.png; whole gets every one.
    for (const QString& name : FacFrameList::downloadedFileNames(FacFrameKind::Album)) {
        writeFile(Place::Caches, QStringLiteral("/downloads/ALBUMFRAME/whole/") + name);
        if (name != QLatin1String("f.png")) {
            writeFile(Place::Caches, QStringLiteral("/downloads/ALBUMFRAME/torn/") + name);
        }
    }

    // Five normal frames: three from the package plus split and home, with gone left out. Package
    // paths are checked only by their ending.
    const auto normal = FacFrameList::framesOfKind(FacFrameKind::Normal);
    ASSERT_EQ(normal.size(), 5);
    EXPECT_TRUE(normal[0]->frameImagePath().endsWith(
        QStringLiteral("FacFrame/320/normal/normal_frame1.png")));
    EXPECT_TRUE(normal[2]->frameDetaultImgPath().endsWith(
        QStringLiteral("FacFrame/icon/normal/normal_frame3.png")));
    EXPECT_EQ(normal[3]->frameImagePath(),
              placed(Place::Caches, QStringLiteral("/downloads/NORMALFRAME/split/frame.png")));
    EXPECT_EQ(normal[3]->frameDetaultImgPath(),
              placed(Place::Caches, QStringLiteral("/downloads/NORMALFRAME/split/icon.png")));
    EXPECT_EQ(normal[4]->frameImagePath(),
              placed(Place::Documents, QStringLiteral("/downloads/NORMALFRAME/home/frame.png")));
    EXPECT_EQ(indexIds(QStringLiteral("NORMALFRAME")),
              (QStringList{QStringLiteral("split"), QStringLiteral("home")}));

    // Four album frames: three from the package plus whole, with torn left out. Package piece f is
    // the bottom piece. In the download the letters map as a to top-left corner, b to top, g to
    // bottom-right corner and h to right.
    const auto album = FacFrameList::framesOfKind(FacFrameKind::Album);
    ASSERT_EQ(album.size(), 4);
    EXPECT_TRUE(album[1]->frameBottomImgPath().endsWith(
        QStringLiteral("FacFrame/320/album/album_frame2_f.png")));
    const auto whole = [](const char* name) {
        return placed(Place::Caches,
                      QStringLiteral("/downloads/ALBUMFRAME/whole/") + QLatin1String(name));
    };
    EXPECT_EQ(album[3]->cornerLtImgPath(), whole("a.png"));
    EXPECT_EQ(album[3]->frameTopImgPath(), whole("b.png"));
    EXPECT_EQ(album[3]->cornerRbImgPath(), whole("g.png"));
    EXPECT_EQ(album[3]->frameRightImgPath(), whole("h.png"));
    EXPECT_EQ(album[3]->frameDetaultImgPath(), whole("icon.png"));
    EXPECT_EQ(album[3]->frameKind(), FacFrameKind::Album);
    EXPECT_EQ(indexIds(QStringLiteral("ALBUMFRAME")), QStringList{QStringLiteral("whole")});
}

// The fake resource server's frame packs, unpacked as a download is, are listed and drawn.
TEST_F(FacFrameListTest, TheResourceServersFramePacksAreListedAndDrawn) {
    // A flat 60 x 40 photo, so the drawn sizes and the centre pixel below are easy to predict.
    const QImage photo = [] {
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(qRgb(30, 90, 160));
        return picture;
    }();
    // For each kind one pack is unpacked into the Caches folder for id pack and recorded, so that
    // kind's list becomes the three package frames plus this one, last.
    for (const FacFrameKind kind :
         {FacFrameKind::Normal, FacFrameKind::Texture, FacFrameKind::Album}) {
        const QString type = FacFrameList::resourceType(kind);
        SCOPED_TRACE(type.toStdString());
        const QByteArray pack = rpkfixtures::frameZip(type, QStringLiteral("1.1"), Qt::darkRed);
        ASSERT_FALSE(pack.isEmpty());
        const QString folder =
            RpkDownloadUtil::dataCacheFilePath(QStringLiteral("/downloads/%1/pack").arg(type));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(RpkZipExtractor::unpackData(pack, folder).ok);
        record(QStringLiteral("pack"), type);

        const auto frames = FacFrameList::framesOfKind(kind);
        ASSERT_EQ(frames.size(), 4);
        const FacFrameDO& frame = *frames.last();
        EXPECT_FALSE(ProjectUtil::getUIImageByPath(frame.frameDetaultImgPath()).isNull());
        // 60 + 2 * 24 = 108 and 40 + 2 * 24 = 88.
        if (kind == FacFrameKind::Album) {
            const FacAlbumFramePieces pieces = FacFrameList::loadAlbumPieces(frame);
            // Corners of 24 pixels on each side of the photo.
            EXPECT_EQ(FacFrameRenderer::drawAlbumFrame(photo, pieces, 1.0).size(), QSize(108, 88));
        } else {
            // A whole frame is drawn at the photo's own size, so its edge pixel (0, 0) changes
            // while the centre (30, 20) stays the photo's.
            const QImage picture = FacFrameList::loadFramePicture(frame);
            ASSERT_FALSE(picture.isNull());
            const QImage framed = FacFrameRenderer::drawWholeFrame(photo, picture);
            ASSERT_EQ(framed.size(), photo.size());
            // The frame's edge covers the photo's; its middle is clear.
            EXPECT_NE(framed.pixel(0, 0), photo.pixel(0, 0));
            EXPECT_EQ(framed.pixel(30, 20), photo.pixel(30, 20));
        }
    }
}

}  // namespace
