// The outline and photo window of each tile frame style. The frame and its mask share them,
// so a photo masked with "…_bg" fills exactly the window of the frame "…_btn".
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class FrameShapes {
public:
    // The frame's body inside the picture, leaving a margin for its shadow and glow.
    static QRectF body(const QSizeF& box);
    // Styles "1" to "6", "add" (the new-album card, no window) and "promo".
    static QPainterPath outer(const QString& style, const QSizeF& box);
    static QPainterPath window(const QString& style, const QSizeF& box);
    // One point of the design grid (the body is 92 units wide).
    static qreal unit(const QSizeF& box);
};
