/*
 * Paints a slider groove: a rounded channel centred vertically, a drop shadow, a left-to-right
 * gradient from the from colour to the to colour, a vertical light overlay and a thin outline. The
 * ends are rounded by half the channel height, so stretching the length keeps them round.
 */
#include "TrackPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "Effects.h"

QList<ArtPainter::Option> TrackPainter::options() const {
    return {{QStringLiteral("from"), OptionType::Colour, {}, true},
            {QStringLiteral("to"), OptionType::Colour, {}, false}};
}

void TrackPainter::paint(QPainter& p, const ArtItem& item, ArtState) const {
    const QRectF box(QPointF(0, 0), item.size);
    // The channel sits in the middle; a tall item keeps a slim groove with room around it.
    const qreal height = std::min(box.height(), std::max(6.0, box.height() * 0.6));
    // The channel is inset half a point left and right, so the 0.8-wide outline stays inside the
    // box.
    const QRectF channel(0.5, (box.height() - height) / 2, box.width() - 1, height);
    const qreal radius = height / 2;
    QPainterPath path;
    path.addRoundedRect(channel, radius, radius);

    const QColor from = item.colour(QStringLiteral("from"), Qt::gray);
    // to falls back to from, so giving only from produces a flat fill.
    const QColor to = item.colour(QStringLiteral("to"), from);
    Effects::shadow(p, path, {0, 0.8}, 1.2, QColor(0, 0, 0, 110));
    QLinearGradient fill(channel.topLeft(), channel.topRight());
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    p.fillPath(path, fill);

    // The overlay darkens the top 35% of the channel and lightens its bottom 30%.
    QLinearGradient light(channel.topLeft(), channel.bottomLeft());
    light.setColorAt(0, QColor(0, 0, 0, 90));
    light.setColorAt(0.35, QColor(0, 0, 0, 0));
    light.setColorAt(0.7, QColor(255, 255, 255, 0));
    light.setColorAt(1, QColor(255, 255, 255, 70));
    p.fillPath(path, light);
    p.strokePath(path, QPen(QColor(30, 15, 5, 170), 0.8));
}
