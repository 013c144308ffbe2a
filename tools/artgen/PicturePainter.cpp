/*
 * Paints a picture item as a full-bleed surface with a glyph centred in it, the surface darkened
 * toward its corners by a radial shade. A leather surface gets a brass-filled glyph with a dark
 * drop shadow. Any other surface value, including paper or none, takes the linen texture and an
 * engraved glyph. options() declares the required glyph and the surface choice, and paint reads
 * both back through item.option.
 */
#include "PicturePainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Effects.h"
#include "Glyphs.h"
#include "Textures.h"
#include "WoodPalette.h"

QList<ArtPainter::Option> PicturePainter::options() const {
    return {
        {QStringLiteral("glyph"), OptionType::Glyph, {}, true},
        {QStringLiteral("surface"),
         OptionType::Choice,
         {QStringLiteral("paper"), QStringLiteral("leather")}},
    };
}

void PicturePainter::paint(QPainter& p, const ArtItem& item, ArtState) const {
    const QRectF box(QPointF(0, 0), item.size);
    const qreal scale = Effects::scaleOf(p);
    const bool leather = item.option(QStringLiteral("surface")) == QLatin1String("leather");
    // The glyph square is 46% of the shorter side on paper and 42% on leather. For example, a
    // 200x120 leather item gets g = 50.4. Every shadow offset and blur below is a fraction of g,
    // so they grow with the glyph.
    const qreal g = std::min(box.width(), box.height()) * (leather ? 0.42 : 0.46);
    const QRectF glyphBox(box.center().x() - g / 2, box.center().y() - g / 2, g, g);
    const QPainterPath glyph = Glyphs::fitted(item.option(QStringLiteral("glyph")), glyphBox);

    // The radius is 0.55 of the diagonal, so the corners, half a diagonal from the centre, reach
    // about 0.91 of the gradient. The shade stays clear out to 0.55 of that radius.
    QRadialGradient shade(box.center(), std::hypot(box.width(), box.height()) * 0.55);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.55, QColor(0, 0, 0, 0));
    if (leather) {
        // The texture is generated at the painter's device scale, so a 2x render gets twice the
        // pixels of the same pattern.
        p.drawImage(box, Textures::leather(item.size, scale, item.seed(),
                                           WoodPalette::leather.darker(125)));
        shade.setColorAt(1, QColor(10, 4, 0, 150));
        p.fillRect(box, shade);
        Effects::shadow(p, glyph, {0, g * 0.05}, g * 0.05, QColor(10, 4, 0, 190));
        // The brass runs light to dark from the glyph's top to its bottom. The pale inner shadow
        // that follows is offset upward.
        QLinearGradient brass(glyphBox.topLeft(), glyphBox.bottomLeft());
        brass.setColorAt(0, WoodPalette::goldLight);
        brass.setColorAt(0.55, WoodPalette::gold);
        brass.setColorAt(1, WoodPalette::goldDark);
        p.fillPath(glyph, brass);
        Effects::innerShadow(p, glyph, {0, -g * 0.03}, g * 0.02, QColor(255, 250, 220, 160));
    } else {
        p.drawImage(box, Textures::linen(item.size, scale, item.seed(), WoodPalette::linen));
        shade.setColorAt(1, QColor(60, 30, 0, 70));
        p.fillRect(box, shade);
        // Engraved: a light lip under a dim glyph.
        Effects::shadow(p, glyph, {0, g * 0.03}, g * 0.01, QColor(255, 255, 255, 150));
        // The lip is drawn first and the glyph filled over it, so only the 3% downward offset of
        // the light lip stays visible below each stroke.
        p.fillPath(glyph, QColor(150, 118, 82));
        Effects::innerShadow(p, glyph, {0, g * 0.03}, g * 0.03, QColor(70, 40, 10, 150));
    }
}
