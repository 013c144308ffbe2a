// FacFrameList: the frames the frame tool offers for a kind: its three package frames first, then
// the downloaded frames of the kind's resource type in index order. A downloaded frame is listed
// with the paths of its folder in Documents when every file of the frame is there, else of its
// folder in Caches; an entry whose files are in neither is removed from the installed-resource
// index. Every record keeps the kind it was listed for. It also reads a listed frame's pictures.
// Main thread only.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "factory/scene/FacFrameDO.h"
#include "factory/scene/FacFrameRenderer.h"

class FacFrameList {
public:
    static constexpr int kBuiltInFrames = 3;

    FacFrameList() = delete;

    // "NORMALFRAME", "TEXTUREFRAME" or "ALBUMFRAME".
    static QString resourceType(FacFrameKind kind);
    // The files of one downloaded frame of the kind, the icon last.
    static QStringList downloadedFileNames(FacFrameKind kind);
    static QList<std::shared_ptr<FacFrameDO>> framesOfKind(FacFrameKind kind);

    // A frame's pictures read from its files; a file that is missing or no picture gives a null
    // picture.
    static QImage loadFramePicture(const FacFrameDO& frame);
    static FacAlbumFramePieces loadAlbumPieces(const FacFrameDO& frame);

private:
    static std::shared_ptr<FacFrameDO> builtInFrame(FacFrameKind kind, int number);
    static std::shared_ptr<FacFrameDO> downloadedFrame(FacFrameKind kind, const QStringList& paths);
};
