/*
 * Paints one of the three shadow pieces. shade turns a depth fraction into a brown whose alpha
 * falls quadratically from 150 to 0, and falloffStops samples it as gradient stops. The corner
 * piece is a radial falloff from the top-left. The right and bottom pieces draw a linear falloff
 * into an offscreen strip, mask its start with a fade-in, and copy the strip onto the painter
 * pixel for pixel.
 */
#include "ShadowPainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The shadow's darkness at a distance t (0..1 of the strip's depth) from the photo's edge.
constexpr int kEdgeAlpha = 150;

// For example, t = 0.5 gives a falloff of 0.25, and 150 × 0.25 = 37.5 rounds to alpha 38.
QColor shade(qreal t) {
    const qreal falloff = (1 - t) * (1 - t);
    return QColor(20, 10, 4, static_cast<int>(std::lround(kEdgeAlpha * falloff)));
}

QGradientStops falloffStops() {
    QGradientStops stops;
    // There are nine stops at t = 0, 0.125, … 1. Qt blends linearly between stops, so these
    // samples approximate the quadratic curve.
    for (int i = 0; i <= 8; ++i) {
        const qreal t = i / 8.0;
        stops.append({t, shade(t)});
    }
    return stops;
}

}  // namespace

QList<ArtPainter::Option> ShadowPainter::options() const {
    return {
        {QStringLiteral("side"),
         OptionType::Choice,
         {QStringLiteral("right"), QStringLiteral("bottom"), QStringLiteral("corner")},
         true},
    };
}

void ShadowPainter::paint(QPainter& p, const ArtItem& item, ArtState) const {
    const qreal w = item.size.width();
    const qreal h = item.size.height();
    const QString side = item.option(QStringLiteral("side"));
    if (side == QLatin1String("corner")) {
        // The gradient is centred on the item's top-left with radius min(w, h). Points farther
        // than that take the last stop, which has alpha 0.
        QRadialGradient corner(QPointF(0, 0), std::min(w, h));
        corner.setStops(falloffStops());
        p.fillRect(QRectF(0, 0, w, h), corner);
        return;
    }
    const bool right = side == QLatin1String("right");
    const qreal depth = right ? w : h;
    // The gradient runs along x for the right piece and along y for the bottom piece, spanning the
    // full depth from dark to clear.
    QLinearGradient across(0, 0, right ? depth : 0, right ? 0 : depth);
    across.setStops(falloffStops());
    // The strip is the size of the whole device and uses the painter's transform, so the item
    // lands where it would on p. It is later drawn at 0,0 with no transform, so its pixels line up
    // one to one.
    QImage strip(p.device()->width(), p.device()->height(), QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    {
        QPainter s(&strip);
        s.setTransform(p.transform());
        s.fillRect(QRectF(0, 0, w, h), across);
        // The shadow starts a little past the photo's corner, as if cast from above left.
        QLinearGradient fadeIn(0, 0, right ? 0 : depth, right ? depth : 0);
        fadeIn.setColorAt(0, QColor(0, 0, 0, 0));
        fadeIn.setColorAt(1, QColor(0, 0, 0, 255));
        s.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        s.fillRect(QRectF(0, 0, right ? w : depth, right ? depth : h), fadeIn);
    }
    // The transform is saved and reset so the device-sized strip is not transformed a second time,
    // then restored for later painting.
    p.save();
    p.resetTransform();
    p.drawImage(0, 0, strip);
    p.restore();
}
