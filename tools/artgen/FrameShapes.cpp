/*
 * Derives every tile frame's geometry from the picture size alone. body() insets a rectangle by
 * fixed proportions, unit() divides its shorter side into 92 design points, and outer() and
 * window() build the frame outline and the photo opening in those units for each style. An unknown
 * style gets the 8-unit rounded outline and an empty window, as "add" does.
 */
#include "FrameShapes.h"

#include <algorithm>

namespace {

QPainterPath rounded(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

}  // namespace

// For a 100 x 100 box the body is 92 x 92, so one unit is exactly one pixel. A 200 x 100 box gives
// a 184 x 92 body and still a unit of 1, because the shorter side decides.
qreal FrameShapes::unit(const QSizeF& box) {
    const QRectF b = body(box);
    return std::min(b.width(), b.height()) / 92.0;
}

// The left inset is 4% and the top 3%, which leaves 4% on the right and 5% below, so there is more
// room under the body than above it.
QRectF FrameShapes::body(const QSizeF& box) {
    return QRectF(box.width() * 0.04, box.height() * 0.03, box.width() * 0.92, box.height() * 0.92);
}

QPainterPath FrameShapes::outer(const QString& style, const QSizeF& box) {
    const QRectF b = body(box);
    const qreal u = unit(box);
    // The cell fills the whole box rather than the body, and its corner radius scales with the box
    // width rather than with the unit.
    if (style == QLatin1String("cell")) {
        return rounded(QRectF(QPointF(0, 0), box), box.width() * 0.04);
    }
    if (style == QLatin1String("1") || style == QLatin1String("4")) {
        return rounded(b, 1.2 * u);
    }
    if (style == QLatin1String("2")) {
        return rounded(b, 2 * u);
    }
    if (style == QLatin1String("5")) {
        return rounded(b, 6 * u);
    }
    if (style == QLatin1String("6")) {
        return rounded(b, 9 * u);
    }
    if (style == QLatin1String("add")) {
        return rounded(b, 10 * u);
    }
    return rounded(b, 8 * u);  // "3" and "promo"
}

QPainterPath FrameShapes::window(const QString& style, const QSizeF& box) {
    const QRectF b = body(box);
    const qreal u = unit(box);
    QPainterPath path;
    if (style == QLatin1String("cell")) {
        // An effect thumbnail cell of 82 x 95 points: the picture at (3, 3, 76, 76), the name
        // on the card's wider bottom margin.
        path.addRect(QRectF(box.width() * 3 / 82, box.height() * 3 / 95, box.width() * 76 / 82,
                            box.height() * 76 / 95));
    } else if (style == QLatin1String("1")) {
        path.addRect(b.adjusted(11 * u, 11 * u, -11 * u, -11 * u));
    } else if (style == QLatin1String("2")) {
        // Style "2" leaves a 17-unit bottom border against 7 on the other three sides.
        path.addRect(b.adjusted(7 * u, 7 * u, -7 * u, -17 * u));
    } else if (style == QLatin1String("3") || style == QLatin1String("promo")) {
        path = rounded(b.adjusted(10 * u, 10 * u, -10 * u, -10 * u), 6 * u);
    } else if (style == QLatin1String("4")) {
        path.addRect(b.adjusted(6 * u, 6 * u, -6 * u, -6 * u));
    } else if (style == QLatin1String("5")) {
        // This window is an ellipse, inset 10 units at the sides and 8 at the top and bottom.
        path.addEllipse(b.adjusted(10 * u, 8 * u, -10 * u, -8 * u));
    } else if (style == QLatin1String("6")) {
        path = rounded(b.adjusted(11 * u, 11 * u, -11 * u, -11 * u), 5 * u);
    }
    return path;
}
