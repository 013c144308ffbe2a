/*
 * Paints the "colour" kind as a strip: linen texture dyed with the fill (grey if it is unset), a
 * gradient that is lit at the top and shaded at the bottom, two dashed stitch lines, a lit top
 * edge and a dark bottom edge.
 */
#include "ColourStripPainter.h"

#include <QPainter>

#include "Effects.h"
#include "Textures.h"

QList<ArtPainter::Option> ColourStripPainter::options() const {
    return {{QStringLiteral("fill"), OptionType::Colour, {}, true}};
}

void ColourStripPainter::paint(QPainter& p, const ArtItem& item, ArtState) const {
    const QRectF box(QPointF(0, 0), item.size);
    const QColor fill = item.colour(QStringLiteral("fill"), Qt::gray);
    p.drawImage(box, Textures::linen(item.size, Effects::scaleOf(p), item.seed(), fill));
    QLinearGradient light(box.topLeft(), box.bottomLeft());
    light.setColorAt(0, QColor(255, 255, 255, 55));
    light.setColorAt(0.5, QColor(255, 255, 255, 0));
    light.setColorAt(1, QColor(0, 0, 0, 60));
    p.fillRect(box, light);

    const qreal h = box.height();
    // The stitches run 3.5 below the top and 4.5 above the bottom. Each is stroked twice: first a
    // dark copy 0.6 lower as its shadow, then the white thread over it. The dash pattern is in pen
    // widths, so with a 1.0 pen it is 3 on and 2.2 off.
    for (const qreal y : {3.5, h - 4.5}) {
        QPainterPath seam;
        seam.moveTo(2, y);
        seam.lineTo(box.width() - 2, y);
        QPen thread(QColor(255, 255, 255, 110), 1.0, Qt::CustomDashLine, Qt::RoundCap);
        thread.setDashPattern({3.0, 2.2});
        QPen hole = thread;
        hole.setColor(QColor(0, 0, 0, 70));
        p.strokePath(seam.translated(0, 0.6), hole);
        p.strokePath(seam, thread);
    }
    p.fillRect(QRectF(0, 0, box.width(), 0.7), QColor(255, 255, 255, 90));
    p.fillRect(QRectF(0, h - 1, box.width(), 1), QColor(0, 0, 0, 120));
}
