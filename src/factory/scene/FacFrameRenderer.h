// FacFrameRenderer: puts a frame around a picture. A whole frame is one picture stretched over
// the photo; an album frame is eight pieces: four corners and four bands of tiles outside the
// photo, so the result grows by twice the corner size each way.
//
// The album tiling keeps the layout downloaded packs are drawn for: every tile is mirrored top to
// bottom, the top band is tiled with the bottom piece and the bottom band with the top piece, the
// top and bottom tiles are as wide as the right piece, the left band's pattern starts at the
// canvas top and the right band's at the band top. Piece sizes are in working-rendition pixels,
// times `scale` (the picture's share of the working rendition), each truncated to whole pixels.
//
// Pure functions: the pictures are loaded by the caller, inputs are never changed, any thread.
// Results are ARGB32 premultiplied (an album frame may leave transparent strips).
#pragma once

#include <QImage>

struct FacAlbumFramePieces {
    QImage cornerLt;
    QImage cornerRt;
    QImage cornerLb;
    QImage cornerRb;
    QImage left;
    QImage right;
    QImage top;
    QImage bottom;

    bool complete() const;
};

class FacFrameRenderer {
public:
    FacFrameRenderer() = delete;

    // The picture with the frame stretched over it at its own size; the bare picture when the
    // frame is null. Null only for a null picture or when the canvas cannot be made.
    [[nodiscard]] static QImage drawWholeFrame(const QImage& picture, const QImage& frame);
    // The picture inside the eight pieces. Null when a piece or the picture is null, the scale is
    // not a positive number, or the canvas cannot be made.
    [[nodiscard]] static QImage drawAlbumFrame(const QImage& picture,
                                               const FacAlbumFramePieces& pieces, double scale);
};
