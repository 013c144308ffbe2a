// Kind "albumframe": the eight pieces of the frame tool's album frames, laid outside the photo:
// corners a (top left), c (top right), e (bottom left), g (bottom right) and edge tiles b (top),
// d (left), f (bottom), h (right), each drawn as it looks in its place (photo side inwards). The
// tool tiles edges mirrored top to bottom and swaps the top and bottom pieces, so pieces drawn in
// place come out right. part=icon draws the frame assembled around a small sample picture.
// Options: style=album1..3 (required), part=a..h|icon (required).
#pragma once

#include "ArtPainter.h"

class AlbumFramePainter : public ArtPainter {
public:
    QList<Option> options() const override;
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;

private:
    // Draws piece `part` of the style into (0, 0, size).
    static void paintPiece(QPainter& p, const QString& style, QChar part, const QSizeF& size,
                           quint32 seed);
    static void paintIcon(QPainter& p, const QString& style, const QSizeF& size, quint32 seed);
};
