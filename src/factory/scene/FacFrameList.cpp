/*
 * Builds the frame records the frame tool lists for a kind and reads their pictures. framesOfKind
 * first lists the kind's package frames, with bundle paths built from folder and number. It then
 * lists each downloaded entry of the kind's resource type: downloadedFileNames names its files,
 * ElementResourceList locates them, and downloadedFrame fills a record by position in that list.
 * An entry whose files are not found is dropped from the index, and the loaders turn a record's
 * paths into pictures for FacFrameRenderer.
 */
#include "factory/scene/FacFrameList.h"

#include "download/face/RpkDownloadUtil.h"
#include "download/store/EncodedDownloadImage.h"
#include "factory/overlay/ElementResourceList.h"
#include "shell/image/ProjectUtil.h"

namespace {

// The package folder names of a kind: "normal", "texture", "album".
QString folderOf(FacFrameKind kind) {
    switch (kind) {
        case FacFrameKind::Texture:
            return QStringLiteral("texture");
        case FacFrameKind::Album:
            return QStringLiteral("album");
        case FacFrameKind::Normal:
            break;
    }
    return QStringLiteral("normal");
}

QString bundled(const QString& relative) {
    return ProjectUtil::pathForBundle(relative);
}

}  // namespace

QString FacFrameList::resourceType(FacFrameKind kind) {
    switch (kind) {
        case FacFrameKind::Texture:
            return QStringLiteral("TEXTUREFRAME");
        case FacFrameKind::Album:
            return QStringLiteral("ALBUMFRAME");
        case FacFrameKind::Normal:
            break;
    }
    return QStringLiteral("NORMALFRAME");
}

// For an album this gives a.png to h.png in piece order, then icon.png: nine names. Otherwise it
// gives frame.png and icon.png.
QStringList FacFrameList::downloadedFileNames(FacFrameKind kind) {
    QStringList names;
    if (kind == FacFrameKind::Album) {
        for (const FacFrameDO::AlbumPiece& piece : FacFrameDO::albumPieces()) {
            names.append(QStringLiteral("%1.png").arg(QLatin1Char(piece.letter)));
        }
    } else {
        names.append(QStringLiteral("frame.png"));
    }
    names.append(QStringLiteral("icon.png"));
    return names;
}

// Example: Texture number 2 gives name texture_frame2, icon
// FacFrame/icon/texture/texture_frame2.png and picture FacFrame/320/texture/texture_frame2.png. An
// album's piece b would be FacFrame/320/album/album_frame2_b.png.
std::shared_ptr<FacFrameDO> FacFrameList::builtInFrame(FacFrameKind kind, int number) {
    auto frame = std::make_shared<FacFrameDO>();
    frame->setFrameKind(kind);
    const QString folder = folderOf(kind);
    const QString name = QStringLiteral("%1_frame%2").arg(folder).arg(number);
    frame->setFrameDetaultImgPath(
        bundled(QStringLiteral("FacFrame/icon/%1/%2.png").arg(folder, name)));
    if (kind == FacFrameKind::Album) {
        for (const FacFrameDO::AlbumPiece& piece : FacFrameDO::albumPieces()) {
            (frame.get()->*piece.set)(bundled(QStringLiteral("FacFrame/320/album/%1_%2.png")
                                                  .arg(name, QString(QLatin1Char(piece.letter)))));
        }
    } else {
        frame->setFrameImagePath(
            bundled(QStringLiteral("FacFrame/320/%1/%2.png").arg(folder, name)));
    }
    return frame;
}

std::shared_ptr<FacFrameDO> FacFrameList::downloadedFrame(FacFrameKind kind,
                                                          const QStringList& paths) {
    // `paths` must follow downloadedFileNames: icon last, album pieces at 0 to 7 in letter order,
    // and a whole frame's picture first. An album needs at least eight pieces plus the icon; a
    // whole frame needs at least one path.
    auto frame = std::make_shared<FacFrameDO>();
    frame->setFrameKind(kind);
    frame->setFrameDetaultImgPath(paths.last());
    if (kind == FacFrameKind::Album) {
        const auto& pieces = FacFrameDO::albumPieces();
        for (size_t i = 0; i < pieces.size(); ++i) {
            (frame.get()->*pieces[i].set)(paths[static_cast<qsizetype>(i)]);
        }
    } else {
        frame->setFrameImagePath(paths.first());
    }
    return frame;
}

QList<std::shared_ptr<FacFrameDO>> FacFrameList::framesOfKind(FacFrameKind kind) {
    const RpkDownloadUtil::ResourceList entries =
        RpkDownloadUtil::getResourceListByType(resourceType(kind));
    QList<std::shared_ptr<FacFrameDO>> frames;
    // Package frames are numbered from 1 and fill the first kBuiltInFrames places.
    for (int i = 1; i <= kBuiltInFrames; ++i) {
        frames.append(builtInFrame(kind, i));
    }
    const QStringList names = downloadedFileNames(kind);
    for (const auto& entry : entries) {
        QStringList relative;
        for (const QString& name : names) {
            // One path per file name, in that order, which downloadedFrame relies on.
            relative.append(ProjectUtil::fullPathWithPathAndName(entry->path(), name));
        }
        const QStringList found = ElementResourceList::locateDownloadedFiles(relative);
        if (found.isEmpty()) {
            // The pack's files are gone: the index forgets it, so list and index agree again.
            RpkDownloadUtil::removeResourceByResId(entry->resId());
        } else {
            frames.append(downloadedFrame(kind, found));
        }
    }
    return frames;
}

QImage FacFrameList::loadFramePicture(const FacFrameDO& frame) {
    return ProjectUtil::getUIImageByPath(frame.frameImagePath());
}

FacAlbumFramePieces FacFrameList::loadAlbumPieces(const FacFrameDO& frame) {
    const auto load = [](const QString& path) { return ProjectUtil::getUIImageByPath(path); };
    // Positional: the order matches the fields of FacAlbumFramePieces, the four corners, then
    // left, right, top and bottom.
    return {load(frame.cornerLtImgPath()),  load(frame.cornerRtImgPath()),
            load(frame.cornerLbImgPath()),  load(frame.cornerRbImgPath()),
            load(frame.frameLeftImgPath()), load(frame.frameRightImgPath()),
            load(frame.frameTopImgPath()),  load(frame.frameBottomImgPath())};
}
