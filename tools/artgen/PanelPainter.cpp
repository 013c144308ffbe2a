/*
 * Paints a floating card in a fixed order. First the drop shadow, then the paper or linen texture
 * clipped to a rounded rectangle, then a top-to-bottom light gradient, a white inner highlight and
 * an outline. An optional pressed divider and two brass pins are added last. All positions are
 * fixed point offsets from the item box.
 */
#include "PanelPainter.h"

#include <QPainter>

#include "Effects.h"
#include "Textures.h"
#include "WoodPalette.h"

namespace {

// Draws a brass pin head. Its shadow falls down and right, and its radial highlight sits up and
// left of the centre, so it reads as lit from the top left.
void pin(QPainter& p, QPointF c, qreal r) {
    QPainterPath head;
    head.addEllipse(c, r, r);
    Effects::shadow(p, head, {r * 0.25, r * 0.45}, r * 0.35, QColor(20, 8, 0, 150));
    QRadialGradient brass(c - QPointF(r * 0.35, r * 0.4), r * 1.2);
    brass.setColorAt(0, QColor(255, 250, 225));
    brass.setColorAt(0.35, WoodPalette::goldLight);
    brass.setColorAt(0.8, WoodPalette::gold);
    brass.setColorAt(1, WoodPalette::goldDark);
    p.fillPath(head, brass);
    p.strokePath(head, QPen(WoodPalette::goldDark.darker(140), r * 0.12));
}

}  // namespace

QList<ArtPainter::Option> PanelPainter::options() const {
    return {
        {QStringLiteral("surface"),
         OptionType::Choice,
         {QStringLiteral("paper"), QStringLiteral("linen")}},
        {QStringLiteral("pins"), OptionType::Choice, {QStringLiteral("yes"), QStringLiteral("no")}},
        {QStringLiteral("divider"), OptionType::Number},
    };
}

void PanelPainter::paint(QPainter& p, const ArtItem& item, ArtState) const {
    const QRectF all(QPointF(0, 0), item.size);
    // The card is inset 5 at the sides, 3 at the top and 8 at the foot, which leaves room for the
    // shadow cast 3 points down.
    const QRectF card = all.adjusted(5, 3, -5, -8);
    QPainterPath shape;
    shape.addRoundedRect(card, 10, 10);
    Effects::shadow(p, shape, {0, 3}, 3.5, QColor(20, 8, 0, 150));
    const qreal scale = Effects::scaleOf(p);
    // Only "linen" picks linen; any other or missing value gives paper.
    const QImage surface = item.option(QStringLiteral("surface")) == QLatin1String("linen")
                               ? Textures::linen(item.size, scale, item.seed(), WoodPalette::linen)
                               : Textures::paper(item.size, scale, item.seed(), WoodPalette::cream);
    Effects::fillWithImage(p, shape, surface, all);
    QLinearGradient light(card.topLeft(), card.bottomLeft());
    light.setColorAt(0, QColor(255, 255, 250, 60));
    light.setColorAt(1, QColor(120, 80, 30, 40));
    p.fillPath(shape, light);
    // A white inner shadow shifted upward lights the card's top inner edge.
    Effects::innerShadow(p, shape, {0, -1}, 1.5, QColor(255, 255, 255, 140));
    p.strokePath(shape, QPen(QColor(150, 118, 78), 0.8));

    // The divider appears only when the key is present; 44 is the fallback passed to number.
    if (item.options.contains(QStringLiteral("divider"))) {
        const qreal y = item.number(QStringLiteral("divider"), 44);
        // A dark 0.8-point band sits over a light one directly below it, so the line looks pressed
        // in. Both bands are inset 16 points from the card's sides.
        p.fillRect(QRectF(card.left() + 16, y, card.width() - 32, 0.8), QColor(120, 85, 45, 110));
        p.fillRect(QRectF(card.left() + 16, y + 0.8, card.width() - 32, 0.8),
                   QColor(255, 255, 250, 170));
    }
    // The pins sit 14 points in from the card's top corners and 13 points down.
    if (item.flag(QStringLiteral("pins"))) {
        pin(p, card.topLeft() + QPointF(14, 13), 4.2);
        pin(p, card.topRight() + QPointF(-14, 13), 4.2);
    }
}
