/*
 * Declares the icon kind's options and paints it in one of two ways, chosen by the plate option.
 * With no plate, the glyph alone is fitted to the item box and drawn in the ink colour, and the
 * pressed state is passed through. With a tile, a rounded plate is built first and then layered in
 * order: shadow, vertical face gradient, a linen overlay, a top gloss, and an outline. The glyph
 * is then fitted into the middle 60% of the tile, and the pressed state is ignored.
 */
#include "IconPainter.h"

#include <QPainter>

#include <algorithm>

#include "Effects.h"
#include "Glyphs.h"
#include "Textures.h"
#include "WoodPalette.h"

QList<ArtPainter::Option> IconPainter::options() const {
    return {
        {QStringLiteral("glyph"), OptionType::Glyph, {}, true},
        {QStringLiteral("plate"),
         OptionType::Choice,
         {QStringLiteral("none"), QStringLiteral("tile")}},
        {QStringLiteral("fill"), OptionType::Colour},
        {QStringLiteral("ink"), OptionType::Colour},
    };
}

void IconPainter::paint(QPainter& p, const ArtItem& item, ArtState state) const {
    const QString glyph = item.option(QStringLiteral("glyph"));
    const qreal w = item.size.width();
    const qreal h = item.size.height();
    // Any plate value other than "none" takes the tile path, and a missing plate counts as "none".
    if (item.option(QStringLiteral("plate"), QStringLiteral("none")) == QLatin1String("none")) {
        // The box is inset 1 point at each side and at the foot, and 0.5 at the top.
        const QPainterPath shape = Glyphs::fitted(glyph, QRectF(1, 0.5, w - 2, h - 2));
        Effects::glyph(p, shape, item.colour(QStringLiteral("ink"), WoodPalette::ivory),
                       state == ArtState::Pressed);
        return;
    }
    // For a 32 x 28 item, side = 25, so the tile starts at x = 3.5 and y = 1.5 - 0.8 = 0.7, and
    // radius = 5.75.
    const qreal side = std::min(w, h) - 3;
    // The tile is lifted 0.8 points, away from the shadow that is cast 1 point downward.
    const QRectF tile((w - side) / 2, (h - side) / 2 - 0.8, side, side);
    const qreal radius = side * 0.23;
    QPainterPath plate;
    plate.addRoundedRect(tile, radius, radius);
    const QColor fill = item.colour(QStringLiteral("fill"), WoodPalette::walnut);

    Effects::shadow(p, plate, {0, 1.0}, 1.1, QColor(30, 14, 4, 140));
    QLinearGradient face(tile.topLeft(), tile.bottomLeft());
    face.setColorAt(0, fill.lighter(122));
    face.setColorAt(1, fill.darker(118));
    p.fillPath(plate, face);
    // The cloth is made in neutral grey because overlay leaves the fill unchanged under mid-grey
    // and only the lighter or darker threads tint it. The save and restore keep overlay mode from
    // leaking into the later steps.
    const QImage cloth =
        Textures::linen(item.size, Effects::scaleOf(p), item.seed(), QColor(128, 128, 128));
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Overlay);
    Effects::fillWithImage(p, plate, cloth, QRectF(QPointF(0, 0), item.size), 0.6);
    p.restore();
    // Gloss across the top half, as on a glazed tile.
    QPainterPath gloss;
    // The gloss is inset 1 point and stops above the tile's middle. Its radius is 1 smaller so it
    // nests inside the plate corners.
    const QRectF glossBox = tile.adjusted(1, 1, -1, -tile.height() * 0.52);
    gloss.addRoundedRect(glossBox, radius - 1, radius - 1);
    QLinearGradient shine(glossBox.topLeft(), glossBox.bottomLeft());
    shine.setColorAt(0, QColor(255, 255, 255, 95));
    shine.setColorAt(1, QColor(255, 255, 255, 12));
    p.fillPath(gloss, shine);
    p.strokePath(plate, QPen(fill.darker(160), 0.7));

    const qreal g = side * 0.6;
    const QPainterPath shape =
        Glyphs::fitted(glyph, QRectF(tile.center().x() - g / 2, tile.center().y() - g / 2, g, g));
    Effects::glyph(p, shape, item.colour(QStringLiteral("ink"), QColor(255, 252, 244)), false);
}
