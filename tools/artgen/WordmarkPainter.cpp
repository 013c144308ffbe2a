/*
 * Paints a wordmark: the caption is turned into a path in bold serif italic or bold sans, sized to
 * the item's height. The path gets a dark drop shadow and is filled with a vertical gradient from
 * a lighter to a darker ink, with goldLight as the default.
 */
#include "WordmarkPainter.h"

#include <QPainter>

#include "Effects.h"
#include "Glyphs.h"
#include "WoodPalette.h"

QList<ArtPainter::Option> WordmarkPainter::options() const {
    return {
        {QStringLiteral("caption"), OptionType::Text, {}, true},
        {QStringLiteral("font"),
         OptionType::Choice,
         {QStringLiteral("serif"), QStringLiteral("sans")}},
        {QStringLiteral("ink"), OptionType::Colour},
    };
}

void WordmarkPainter::paint(QPainter& p, const ArtItem& item, ArtState) const {
    // The box is inset 1.5 on the sides, 1 at the top and 2 at the bottom, which leaves room for
    // the shadow offset 1 point down.
    const QRectF box = QRectF(QPointF(0, 0), item.size).adjusted(1.5, 1, -1.5, -2);
    const bool sans = item.option(QStringLiteral("font")) == QLatin1String("sans");
    QFont font(sans ? QStringLiteral("Liberation Sans") : QStringLiteral("Liberation Serif"));
    font.setBold(true);
    font.setItalic(!sans);
    // The pixel size is 95% of the inset height and at least 6; for example, a 24-tall item gives
    // a box 21 tall and a 19-pixel font.
    font.setPixelSize(qMax(6, static_cast<int>(box.height() * 0.95)));
    const QPainterPath text = Glyphs::caption(item.option(QStringLiteral("caption")), font, box);
    const QColor ink = item.colour(QStringLiteral("ink"), WoodPalette::goldLight);
    Effects::shadow(p, text, {0, 1.0}, 0.9, QColor(20, 6, 0, 190));
    const QRectF bounds = text.boundingRect();
    // The gradient spans the text's own bounds rather than the box, so it runs from the top of the
    // glyphs to their bottom.
    QLinearGradient face(bounds.topLeft(), bounds.bottomLeft());
    face.setColorAt(0, ink.lighter(112));
    face.setColorAt(1, ink.darker(118));
    p.fillPath(text, face);
}
