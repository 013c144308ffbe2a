/*
 * Paints a horizontal hairline as two half-height bands. Each band's colour fades from transparent
 * at both ends to full strength between 20% and 80% of the width. A glint uses a bright upper band
 * over a faint one, and a groove uses a dark upper band over a light lower lip.
 */
#include "LinePainter.h"

#include <QPainter>

QList<ArtPainter::Option> LinePainter::options() const {
    return {{QStringLiteral("style"),
             OptionType::Choice,
             {QStringLiteral("glint"), QStringLiteral("groove")},
             true}};
}

void LinePainter::paint(QPainter& p, const ArtItem& item, ArtState) const {
    const qreal w = item.size.width();
    const qreal h = item.size.height();
    auto fade = [w](const QColor& c) {
        QLinearGradient g(0, 0, w, 0);
        QColor clear = c;
        clear.setAlpha(0);
        g.setColorAt(0, clear);
        g.setColorAt(0.2, c);
        g.setColorAt(0.8, c);
        g.setColorAt(1, clear);
        return g;
    };
    // Any style other than "glint" draws the groove.
    if (item.option(QStringLiteral("style")) == QLatin1String("glint")) {
        p.fillRect(QRectF(0, 0, w, h / 2), fade(QColor(255, 244, 214, 150)));
        p.fillRect(QRectF(0, h / 2, w, h / 2), fade(QColor(255, 236, 200, 60)));
    } else {
        p.fillRect(QRectF(0, 0, w, h / 2), fade(QColor(30, 14, 4, 140)));
        p.fillRect(QRectF(0, h / 2, w, h / 2), fade(QColor(255, 240, 210, 90)));
    }
}
