/*
 * Draws frames around pictures onto new transparent canvases. drawWholeFrame stretches one frame
 * picture over the photo at its own size. drawAlbumFrame checks the pieces and scale, then sizes
 * each piece with scaled. It makes a canvas grown by the corner size on every side, draws the
 * photo in the middle, tiles the four bands with tileBand and puts the corners on top.
 */
#include "factory/scene/FacFrameRenderer.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace {

// A canvas of that size, cleared, or a null image when it is empty or cannot be had.
QImage clearCanvas(QSize size) {
    // Filled transparent so areas that no piece covers stay see-through.
    if (size.isEmpty()) {
        return {};
    }
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    if (!canvas.isNull()) {
        canvas.fill(Qt::transparent);
    }
    return canvas;
}

// Scaled size truncated toward zero, e.g. scale 0.5 and 75 pixels give 37. A product at or past
// the int range gives 0, which leaves that piece undrawn.
int scaled(double scale, int pixels) {
    const double value = std::trunc(scale * pixels);
    return value < std::numeric_limits<int>::max() ? static_cast<int>(value) : 0;
}

// Fills `band` with copies of the piece, each `tile` large and mirrored top to bottom, on the
// grid of tiles through `origin`. A tile without area draws nothing.
void tileBand(QPainter& p, const QRect& band, const QImage& piece, QSize tile, QPoint origin) {
    if (tile.isEmpty() || band.isEmpty()) {
        return;
    }
    // The piece is scaled before mirroring, and the brush repeats the copy across the band; the
    // fill rect cuts off the last partial tile.
    const QImage copy =
        piece.scaled(tile, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).mirrored(false, true);
    if (copy.isNull()) {
        return;
    }
    QBrush brush(copy);
    // Moving the brush origin puts a tile corner at `origin` instead of at the canvas origin.
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
    p.fillRect(band, brush);
}

void drawInto(QPainter& p, const QRect& target, const QImage& picture) {
    // Stretches the whole picture into the target, ignoring aspect.
    p.drawImage(QRectF(target), picture, QRectF(picture.rect()));
}

}  // namespace

// False when any of the eight pieces is null, so drawAlbumFrame refuses an incomplete set.
bool FacAlbumFramePieces::complete() const {
    for (const QImage* piece :
         {&cornerLt, &cornerRt, &cornerLb, &cornerRb, &left, &right, &top, &bottom}) {
        if (piece->isNull()) {
            return false;
        }
    }
    return true;
}

QImage FacFrameRenderer::drawWholeFrame(const QImage& picture, const QImage& frame) {
    if (picture.isNull()) {
        return {};
    }
    QImage canvas = clearCanvas(picture.size());
    if (canvas.isNull()) {
        return {};
    }
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect whole(QPoint(0, 0), picture.size());
    drawInto(p, whole, picture);
    if (!frame.isNull()) {
        // Plain source-over at full opacity, so the frame's alpha lets the photo show through.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setOpacity(1.0);
        drawInto(p, whole, frame);
    }
    return canvas;
}

QImage FacFrameRenderer::drawAlbumFrame(const QImage& picture, const FacAlbumFramePieces& pieces,
                                        double scale) {
    if (picture.isNull() || !pieces.complete() || !std::isfinite(scale) || scale <= 0) {
        return {};
    }
    const int w = picture.width();
    const int h = picture.height();
    // Example: a 600 x 400 picture, cornerLt 40 x 30 and scale 0.5 give cw 20 and ch 15, a 640 x
    // 430 canvas, and the photo at (20, 15).
    const int cw = scaled(scale, pieces.cornerLt.width());
    const int ch = scaled(scale, pieces.cornerLt.height());
    const QSize side(scaled(scale, pieces.left.width()), scaled(scale, pieces.left.height()));
    const QSize band(scaled(scale, pieces.right.width()), scaled(scale, pieces.top.height()));
    // Summed in double so an oversized canvas is caught before the int conversion.
    const double canvasWidth = static_cast<double>(w) + 2.0 * cw;
    const double canvasHeight = static_cast<double>(h) + 2.0 * ch;
    if (canvasWidth > std::numeric_limits<int>::max() ||
        canvasHeight > std::numeric_limits<int>::max()) {
        return {};
    }
    const int cW = static_cast<int>(canvasWidth);
    const int cH = static_cast<int>(canvasHeight);
    QImage canvas = clearCanvas(QSize(cW, cH));
    if (canvas.isNull()) {
        return {};
    }
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawInto(p, QRect(cw, ch, w, h), picture);
    // The bands run along the photo's edges only; the corner squares between them are left to the
    // corner pieces.
    tileBand(p, QRect(cw, 0, w, band.height()), pieces.bottom, band, QPoint(cw, 0));
    tileBand(p, QRect(0, ch, side.width(), h), pieces.left, side, QPoint(0, 0));
    tileBand(p, QRect(cw, cH - band.height(), w, band.height()), pieces.top, band,
             QPoint(cw, cH - band.height()));
    tileBand(p, QRect(cW - side.width(), ch, side.width(), h), pieces.right, side,
             QPoint(cW - side.width(), ch));
    // Corners go last, over anything at the band ends, and are skipped if either corner side
    // scaled to 0.
    if (cw > 0 && ch > 0) {
        drawInto(p, QRect(0, 0, cw, ch), pieces.cornerLt);
        drawInto(p, QRect(0, cH - ch, cw, ch), pieces.cornerLb);
        drawInto(p, QRect(cW - cw, 0, cw, ch), pieces.cornerRt);
        drawInto(p, QRect(cW - cw, cH - ch, cw, ch), pieces.cornerRb);
    }
    return canvas;
}
