/*
 * Paints a frame style's photo window in white as a mask. The window shape comes from the style
 * option, and the mode option chooses what lies behind it.
 */
#include "MaskPainter.h"

#include <QPainter>

#include "FrameShapes.h"

QList<ArtPainter::Option> MaskPainter::options() const {
    return {
        {QStringLiteral("style"),
         OptionType::Choice,
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
          QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("promo")},
         true},
        {QStringLiteral("mode"),
         OptionType::Choice,
         {QStringLiteral("alpha"), QStringLiteral("luma")}},
    };
}

void MaskPainter::paint(QPainter& p, const ArtItem& item, ArtState) const {
    // Only luma mode paints a black background. In alpha mode, whatever is already on the canvas
    // stays outside the window.
    if (item.option(QStringLiteral("mode")) == QLatin1String("luma")) {
        p.fillRect(QRectF(QPointF(0, 0), item.size), Qt::black);
    }
    const QPainterPath window =
        FrameShapes::window(item.option(QStringLiteral("style")), item.size);
    // Half a point wider than the window, so no background shows between photo and frame.
    p.fillPath(window, Qt::white);
    p.strokePath(window, QPen(Qt::white, 1.0));
}
