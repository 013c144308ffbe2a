// A turned wooden knob: a bevelled rim around a domed face of end grain, with an inlaid
// glyph. The round buttons and the new-album card share it.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

#include "ArtItem.h"

class QPainter;

class WoodKnob {
public:
    // glyph is in the painter's coordinates, centred on the knob; it shifts down when pressed.
    static void draw(QPainter& p, QPointF centre, qreal diameter, quint32 seed, const QColor& tone,
                     const QPainterPath& glyph, const QColor& ink, ArtState state);
};
