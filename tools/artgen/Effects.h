// Soft light effects for the painters: shadows, glows and raised or sunk glyphs.
// Shapes are given in the painter's current (point) coordinates; the work is done in
// device pixels so a 2x picture gets a 2x blur.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

class Effects {
public:
    // A blurred copy of the shape, offset, drawn now (call it before drawing the shape).
    static void shadow(QPainter& p, const QPainterPath& shape, QPointF offset, qreal blur,
                       const QColor& colour);
    // The shadow that the shape's rim casts inside it: a hollow lit from the offset's side.
    static void innerShadow(QPainter& p, const QPainterPath& shape, QPointF offset, qreal blur,
                            const QColor& colour);
    // Draws the picture over the target rectangle, clipped to the shape.
    static void fillWithImage(QPainter& p, const QPainterPath& shape, const QImage& image,
                              const QRectF& target, qreal opacity = 1.0);
    // An inlaid glyph: raised (soft shadow below, lit face) or, when pressed, sunk and dimmer.
    static void glyph(QPainter& p, const QPainterPath& shape, const QColor& ink, bool sunk);

    // Gaussian-like blur of an 8-bit alpha picture (three box passes each way).
    static void blurAlpha(QImage& alpha, qreal radius);
    // Device pixels per point of the painter.
    static qreal scaleOf(const QPainter& p);
};
