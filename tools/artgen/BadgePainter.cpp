/*
 * Paints the "badge" kind as a stack of layers, each drawn over the last: a drop shadow, a cream
 * rim, a face filled with a vertical gradient of the fill colour, a gloss band over the upper
 * half, a thin dark outline, and finally the caption in white if one is set. The body is a circle
 * for shape=round, which is the default, and a capsule with fully rounded ends for pill.
 */
#include "BadgePainter.h"

#include <QPainter>

#include <algorithm>

#include "Effects.h"
#include "Glyphs.h"
#include "WoodPalette.h"

QList<ArtPainter::Option> BadgePainter::options() const {
    return {
        {QStringLiteral("shape"),
         OptionType::Choice,
         {QStringLiteral("round"), QStringLiteral("pill")}},
        {QStringLiteral("caption"), OptionType::Text},
        {QStringLiteral("fill"), OptionType::Colour},
    };
}

void BadgePainter::paint(QPainter& p, const ArtItem& item, ArtState) const {
    const qreal w = item.size.width();
    const qreal h = item.size.height();
    // The body is inset 1.2 at each side, 0.8 at the top and 1.8 at the bottom, so the downward
    // shadow has room below. For a 20 x 16 item the body is 17.6 x 13.4.
    QRectF body(1.2, 0.8, w - 2.4, h - 2.6);
    if (item.option(QStringLiteral("shape"), QStringLiteral("round")) == QLatin1String("round")) {
        // Round badges square the body on its shorter side around the same centre. In the example
        // above the body becomes 13.4 x 13.4, shifted right by 2.1.
        const qreal d = std::min(body.width(), body.height());
        body = QRectF(body.center().x() - d / 2, body.center().y() - d / 2, d, d);
    }
    // A radius of half the height gives full semicircular ends: the squared body becomes a circle,
    // and a pill becomes a capsule.
    const qreal radius = body.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);
    const QColor fill = item.colour(QStringLiteral("fill"), WoodPalette::badgeRed);

    Effects::shadow(p, shape, {0, 0.9}, 0.9, QColor(30, 8, 0, 150));
    p.fillPath(shape, QColor(255, 250, 238));  // the white rim
    // The rim is 9% of the body height, but never thinner than 1.2. The inner face shrinks its
    // corner radius by the same amount so it stays concentric with the rim.
    const qreal rim = std::max<qreal>(1.2, body.height() * 0.09);
    QPainterPath inner;
    inner.addRoundedRect(body.adjusted(rim, rim, -rim, -rim), radius - rim, radius - rim);
    QLinearGradient face(body.topLeft(), body.bottomLeft());
    face.setColorAt(0, fill.lighter(125));
    face.setColorAt(1, fill.darker(125));
    p.fillPath(inner, face);
    // Gloss over the upper half.
    const QRectF glossBox = body.adjusted(rim + 0.6, rim + 0.3, -rim - 0.6, -body.height() * 0.5);
    // The gloss box sits just inside the rim, with an extra 0.6 at the sides and 0.3 at the top.
    // Its bottom edge is at the body's middle.
    QPainterPath gloss;
    gloss.addRoundedRect(glossBox, glossBox.height() / 2, glossBox.height() / 2);
    QLinearGradient shine(glossBox.topLeft(), glossBox.bottomLeft());
    shine.setColorAt(0, QColor(255, 255, 255, 120));
    shine.setColorAt(1, QColor(255, 255, 255, 10));
    p.fillPath(gloss, shine);
    p.strokePath(shape, QPen(QColor(120, 40, 20, 120), 0.5));

    const QString caption = item.option(QStringLiteral("caption"));
    if (!caption.isEmpty()) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setBold(true);
        // The caption is half the body height tall, never below 5 px. It is fitted into the body
        // minus twice the rim on each side.
        font.setPixelSize(std::max(5, static_cast<int>(body.height() * 0.5)));
        const QPainterPath text =
            Glyphs::caption(caption, font, body.adjusted(rim * 2, 0, -rim * 2, 0));
        Effects::shadow(p, text, {0, 0.5}, 0.3, QColor(60, 10, 0, 160));
        p.fillPath(text, Qt::white);
    }
}
