/*
 * Paints the "bar" kind by filling the whole item with horizontally grained wood (walnut unless a
 * tint is given). A top-to-bottom light gradient and thin edge lines are then laid over it. Where
 * those lines go depends on the required style. Any style other than "top" or "strip" takes the
 * last branch, so "bottom" and "tab" share it.
 */
#include "BarPainter.h"

#include <QPainter>

#include "Effects.h"
#include "Textures.h"
#include "WoodPalette.h"

QList<ArtPainter::Option> BarPainter::options() const {
    return {
        {QStringLiteral("style"),
         OptionType::Choice,
         {QStringLiteral("top"), QStringLiteral("bottom"), QStringLiteral("tab"),
          QStringLiteral("strip")},
         true},
        {QStringLiteral("tint"), OptionType::Colour},
    };
}

void BarPainter::paint(QPainter& p, const ArtItem& item, ArtState) const {
    const QRectF box(QPointF(0, 0), item.size);
    const QString style = item.option(QStringLiteral("style"));
    const QColor tint = item.colour(QStringLiteral("tint"), WoodPalette::walnut);
    // The texture is generated at the painter's scale from Effects::scaleOf and seeded from the
    // item.
    p.drawImage(box, Textures::wood(item.size, Effects::scaleOf(p), item.seed(), tint,
                                    Textures::Grain::Horizontal));
    const qreal w = box.width();
    const qreal h = box.height();
    QLinearGradient light(box.topLeft(), box.bottomLeft());
    // Top bars get a lit line along the top edge and a dark 1-point line along the bottom edge.
    if (style == QLatin1String("top")) {
        light.setColorAt(0, QColor(255, 236, 200, 60));
        light.setColorAt(1, QColor(0, 0, 0, 50));
        p.fillRect(box, light);
        p.fillRect(QRectF(0, 0, w, 0.8), QColor(255, 240, 210, 90));
        p.fillRect(QRectF(0, h - 1, w, 1), QColor(20, 8, 0, 190));
    } else if (style == QLatin1String("strip")) {
        // The strip has the strongest gradient and lit line. It gets no dark edge at all.
        light.setColorAt(0, QColor(255, 236, 200, 80));
        light.setColorAt(1, QColor(0, 0, 0, 70));
        p.fillRect(box, light);
        p.fillRect(QRectF(0, 0, w, 0.8), QColor(255, 240, 210, 120));
    } else {
        // Bottom and tab bars sit under a crisp dark edge with a lit lip below it.
        light.setColorAt(0, QColor(255, 236, 200, 40));
        // Tab bars darken more toward the bottom than bottom bars: alpha 90 against 60.
        light.setColorAt(1, QColor(0, 0, 0, style == QLatin1String("tab") ? 90 : 60));
        p.fillRect(box, light);
        p.fillRect(QRectF(0, 0, w, 1), QColor(20, 8, 0, 190));
        p.fillRect(QRectF(0, 1, w, 0.8), QColor(255, 240, 210, 80));
    }
}
