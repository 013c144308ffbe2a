// Kind "frame": a photo tile frame with a transparent window (styles "1" to "6"), the
// new-album card ("add"), the promotional frame ("promo", velvet inside) and the effect
// thumbnail cell ("cell": a leather card with room for a caption). The pressed
// twin is the highlighted frame: it glows.
// Options: style=1..6|add|promo|cell (required).
#pragma once

#include <QPainterPath>

#include "ArtPainter.h"

class FramePainter : public ArtPainter {
public:
    QList<Option> options() const override;
    bool hasPressedTwin() const override { return true; }
    void paint(QPainter& p, const ArtItem& item, ArtState state) const override;

private:
    struct Parts {
        QSizeF size;
        QRectF body;
        QPainterPath outer;
        QPainterPath window;
        QPainterPath ring;  // outer less window
        qreal u;            // design unit
        quint32 seed;
    };
    static void walnut(QPainter& p, const Parts& f);
    static void mat(QPainter& p, const Parts& f);
    static void gilt(QPainter& p, const Parts& f);
    static void snapshot(QPainter& p, const Parts& f);
    static void cameo(QPainter& p, const Parts& f);
    static void leather(QPainter& p, const Parts& f);
    static void addCard(QPainter& p, const Parts& f, ArtState state);
    static void velvet(QPainter& p, const Parts& f);
};
