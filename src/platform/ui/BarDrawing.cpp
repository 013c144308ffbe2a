/*
 * Paints bars, bordered buttons, button titles and system-item icons with QPainter alone.
 * barColors picks a bar's top and bottom colours, where a valid tint overrides the style, and
 * drawBarBackground spreads them into a two-band gradient. buttonColor picks a face colour, which
 * drawButtonShape shades and outlines along the path that buttonPath builds: either a plain
 * rounded rect or a shape with an arrow point on the left. drawButtonTitle and drawSystemIcon
 * paint over that face. The shape, title and icon functions wrap their work in save/restore, so
 * the caller's painter comes back unchanged.
 */
#include "platform/ui/BarDrawing.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/Font.h"

namespace platform::BarDrawing {
namespace {

// Used both by plain rounded buttons and by the back shape's right-hand corners, so both kinds of
// button round alike.
constexpr qreal kCornerRadius = 5;
// How far the back shape's arrow point reaches left of where its straight top and bottom edges
// begin.
constexpr qreal kArrowDepth = 12;

// Top and bottom colours of a bar.
std::pair<QColor, QColor> barColors(BarStyle style, const QColor& tint) {
    // A valid tint wins over the style: the top is the tint at 1.5 times its brightness
    // (lighter(150)), and the bottom is the tint itself.
    if (tint.isValid()) {
        return {tint.lighter(150), tint};
    }
    switch (style) {
        case BarStyle::Black:
            return {QColor(94, 94, 94), QColor(12, 12, 12)};
        // The same colours as Black but with alpha 160, so whatever lies under the bar shows
        // through.
        case BarStyle::BlackTranslucent:
            return {QColor(94, 94, 94, 160), QColor(12, 12, 12, 160)};
        case BarStyle::Default:
            break;
    }
    // Reached by Default, and also by any value outside the enum.
    return {QColor(176, 188, 205), QColor(109, 132, 162)};
}

// A plain button is a rounded rect. The back shape is traced clockwise from the arrow tip at the
// left middle, and quadTo bends soften the points where the slanted sides meet the top and bottom
// edges.
QPainterPath buttonPath(const QRectF& r, bool back) {
    QPainterPath path;
    if (!back) {
        path.addRoundedRect(r, kCornerRadius, kCornerRadius);
        return path;
    }
    // The arrow's point sits at the left middle; its slanted sides meet the rounded body.
    const qreal k = kCornerRadius;
    path.moveTo(r.left(), r.center().y());
    // The upper slanted side stops one point short of the top, so that the next quadTo can bend it
    // into the top edge; the bottom side mirrors this.
    path.lineTo(r.left() + kArrowDepth - 1, r.top() + 1);
    path.quadTo(r.left() + kArrowDepth, r.top(), r.left() + kArrowDepth + 2, r.top());
    // On the right, straight edges are joined by quadratic corners through the rect's own corners,
    // each of radius kCornerRadius.
    path.lineTo(r.right() - k, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + k);
    path.lineTo(r.right(), r.bottom() - k);
    path.quadTo(r.right(), r.bottom(), r.right() - k, r.bottom());
    path.lineTo(r.left() + kArrowDepth + 2, r.bottom());
    path.quadTo(r.left() + kArrowDepth, r.bottom(), r.left() + kArrowDepth - 1, r.bottom() - 1);
    path.closeSubpath();
    return path;
}

// Builds a triangle with its tip at the origin, pointing along +x, size deep and 1.4×size wide. It
// is then rotated, clockwise on screen since y points down, and its tip is moved to `tip`. For
// example, 90 points the head down, as for Organize, and 180 points it left, as for Reply.
QPainterPath arrowHead(const QPointF& tip, qreal angleDegrees, qreal size) {
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(-size, -size * 0.7);
    head.lineTo(-size, size * 0.7);
    head.closeSubpath();
    // With QTransform, a translate followed by a rotate maps points by rotating them first and
    // then translating them, so the triangle turns about its tip.
    return QTransform().translate(tip.x(), tip.y()).rotate(angleDegrees).map(head);
}

}  // namespace

void drawBarBackground(QPainter& painter, const QRectF& rect, BarStyle style, const QColor& tint,
                       bool edgeAtBottom) {
    const auto [top, bottom] = barColors(style, tint);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    // A glossy upper half over a deeper lower half, as the phone's bars are lit.
    QColor mid = top;
    // mid mixes 60% of top with 40% of bottom in each channel and keeps top's alpha. For example,
    // the Default red channel is 176×0.6 + 109×0.4 = 149.2.
    mid.setRgbF(top.redF() * 0.6 + bottom.redF() * 0.4, top.greenF() * 0.6 + bottom.greenF() * 0.4,
                top.blueF() * 0.6 + bottom.blueF() * 0.4, top.alphaF());
    gradient.setColorAt(0, top);
    gradient.setColorAt(0.5, mid);
    // This stop comes only 0.001 after mid, so it makes a hard step: the lower half starts at
    // mid.darker(108), giving a glossy upper band over a deeper lower one.
    gradient.setColorAt(0.501, mid.darker(108));
    gradient.setColorAt(1, bottom);
    painter.fillRect(rect, gradient);

    // A one-point white line at alpha 70 on the lit side. A navigation bar gets it on its very top
    // row. A toolbar gets it one row lower, because its top row holds the dark edge.
    const QRectF highlight(rect.left(), edgeAtBottom ? rect.top() : rect.top() + 1, rect.width(),
                           1);
    painter.fillRect(highlight, QColor(255, 255, 255, 70));
    // The dark hairline goes on the bottom row when edgeAtBottom is set, and on the top row
    // otherwise. Only an untinted Default bar gets alpha 170; tinted and black bars get 230.
    const QRectF edge(rect.left(), edgeAtBottom ? rect.bottom() - 1 : rect.top(), rect.width(), 1);
    painter.fillRect(edge,
                     QColor(0, 0, 0, style == BarStyle::Default && !tint.isValid() ? 170 : 230));
}

// Order of precedence: done first, then a valid tint (darkened by 115), then the style. Default
// and unknown styles fall through to the last return.
QColor buttonColor(BarStyle style, const QColor& tint, bool done) {
    if (done) {
        return QColor(34, 92, 204);
    }
    if (tint.isValid()) {
        return tint.darker(115);
    }
    switch (style) {
        case BarStyle::Black:
        case BarStyle::BlackTranslucent:
            return QColor(40, 40, 40);
        case BarStyle::Default:
            break;
    }
    return QColor(83, 110, 150);
}

void drawButtonShape(QPainter& painter, const QRectF& rect, const QColor& face, bool highlighted,
                     bool back) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A highlighted button darkens the face before the gradient and the outline are built from it,
    // so the whole button darkens together.
    const QColor base = highlighted ? face.darker(135) : face;
    // The half-point inset on the top, left and right centres the one-point outline on whole
    // pixels. The extra point at the bottom leaves a row free for the lighter copy drawn one point
    // lower.
    const QRectF body = rect.adjusted(0.5, 0.5, -0.5, -1.5);
    // The bevel: a faint light line under the button.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 60));
    // Drawn before the body, so the body covers this copy except for its bottom row, which shows
    // as the bevel line.
    painter.drawPath(buttonPath(body.translated(0, 1), back));

    // The same hard mid step as the bars: a lighter upper half, then base itself from 0.501 down.
    QLinearGradient gradient(body.topLeft(), body.bottomLeft());
    gradient.setColorAt(0, base.lighter(135));
    gradient.setColorAt(0.5, base.lighter(108));
    gradient.setColorAt(0.501, base);
    gradient.setColorAt(1, base.darker(105));
    painter.setBrush(gradient);
    // The outline is base.darker(190), so it follows both the face colour and the highlight.
    painter.setPen(QPen(base.darker(190), 1));
    painter.drawPath(buttonPath(body, back));
    painter.restore();
}

void drawButtonTitle(QPainter& painter, const QRectF& rect, const QString& title, bool enabled) {
    painter.save();
    const QFont font = Font::boldSystemFontOfSize(kButtonFontSize);
    painter.setFont(font);
    const QString shown =
        QFontMetricsF(font).elidedText(title, Qt::ElideRight, std::max<qreal>(0, rect.width()));
    painter.setPen(QColor(0, 0, 0, enabled ? 110 : 50));
    // The dark copy is drawn one point above the text to give the engraved look. Disabled titles
    // weaken both the shadow's alpha and the text's.
    painter.drawText(rect.translated(0, -1), Qt::AlignCenter, shown);
    painter.setPen(enabled ? QColor(Qt::white) : QColor(255, 255, 255, 110));
    painter.drawText(rect, Qt::AlignCenter, shown);
    painter.restore();
}

void drawSystemIcon(QPainter& painter, BarButtonItem::SystemItem item, const QRectF& rect,
                    const QColor& color) {
    using S = BarButtonItem::SystemItem;
    // Icons are laid out in a square of side s, the smaller side of rect, centred in rect; at(fx,
    // fy) maps fractions of that square to points. For example, a 20×30 rect at the origin gives s
    // = 20 with the box starting at (0, 5), so at(0.5, 0.5) is (10, 15).
    const qreal s = std::min(rect.width(), rect.height());
    const QRectF box(rect.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    const qreal x = box.left();
    const qreal y = box.top();
    auto at = [&](qreal fx, qreal fy) { return QPointF(x + fx * s, y + fy * s); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The default stroke is a tenth of s with round caps. Cases that want a heavier or flat stroke
    // change `pen` and set it on the painter again.
    QPen pen(color, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Solid parts collect in this path and are painted once after the switch, in `color` and with
    // no outline.
    QPainterPath filled;
    switch (item) {
        case S::Add:
            pen.setWidthF(s * 0.16);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(at(0.5, 0.1), at(0.5, 0.9));
            painter.drawLine(at(0.1, 0.5), at(0.9, 0.5));
            break;
        case S::Action:
            // An open tray with an arrow leaving it up and to the right.
            painter.drawPolyline(QPolygonF{at(0.35, 0.35), at(0.1, 0.35), at(0.1, 0.9),
                                           at(0.9, 0.9), at(0.9, 0.65)});
            // Angles are in sixteenths of a degree. The arc starts at the left of its ellipse and
            // sweeps 90° clockwise up to the top, where the arrow head, at angle 0, points right.
            painter.drawArc(QRectF(at(0.3, 0.2), QSizeF(s * 0.9, s * 0.9)), 180 * 16, -90 * 16);
            filled.addPath(arrowHead(at(0.95, 0.2), 0, s * 0.22));
            break;
        case S::Camera:
            filled.addRoundedRect(QRectF(at(0.05, 0.3), QSizeF(s * 0.9, s * 0.6)), s * 0.08,
                                  s * 0.08);
            filled.addRect(QRectF(at(0.35, 0.18), QSizeF(s * 0.3, s * 0.12)));
            // With the odd-even fill set below, the larger circle is cut out of the body and the
            // smaller one is filled back in, leaving a ring-shaped gap.
            filled.addEllipse(at(0.5, 0.6), s * 0.2, s * 0.2);
            filled.addEllipse(at(0.5, 0.6), s * 0.12, s * 0.12);
            break;
        case S::Trash:
            filled.addRect(QRectF(at(0.12, 0.14), QSizeF(s * 0.76, s * 0.1)));
            filled.addRect(QRectF(at(0.38, 0.04), QSizeF(s * 0.24, s * 0.1)));
            filled.moveTo(at(0.2, 0.3));
            filled.lineTo(at(0.8, 0.3));
            filled.lineTo(at(0.73, 0.96));
            filled.lineTo(at(0.27, 0.96));
            filled.closeSubpath();
            break;
        case S::Compose:
            painter.drawPolyline(QPolygonF{at(0.55, 0.15), at(0.1, 0.15), at(0.1, 0.9),
                                           at(0.85, 0.9), at(0.85, 0.45)});
            pen.setWidthF(s * 0.14);
            painter.setPen(pen);
            painter.drawLine(at(0.4, 0.6), at(0.9, 0.1));
            break;
        case S::Reply:
            painter.drawArc(QRectF(at(0.2, 0.35), QSizeF(s * 1.2, s * 1.1)), 90 * 16, 80 * 16);
            filled.addPath(arrowHead(at(0.05, 0.38), 180, s * 0.3));
            break;
        case S::Organize:
            painter.drawRect(QRectF(at(0.1, 0.4), QSizeF(s * 0.8, s * 0.5)));
            painter.drawLine(at(0.5, 0.05), at(0.5, 0.55));
            filled.addPath(arrowHead(at(0.5, 0.72), 90, s * 0.25));
            break;
        case S::Bookmarks:
            painter.drawLine(at(0.5, 0.2), at(0.5, 0.9));
            painter.drawPolyline(QPolygonF{at(0.5, 0.2), at(0.1, 0.12), at(0.1, 0.82), at(0.5, 0.9),
                                           at(0.9, 0.82), at(0.9, 0.12), at(0.5, 0.2)});
            break;
        case S::Search:
            pen.setWidthF(s * 0.12);
            painter.setPen(pen);
            painter.drawEllipse(at(0.4, 0.4), s * 0.28, s * 0.28);
            pen.setWidthF(s * 0.18);
            painter.setPen(pen);
            painter.drawLine(at(0.62, 0.62), at(0.9, 0.9));
            break;
        case S::Refresh:
            // A 300° arc that starts at 60° and ends at 0°, leaving a gap between 0° and 60°; the
            // arrow head is placed near the top of the box.
            painter.drawArc(QRectF(at(0.12, 0.12), QSizeF(s * 0.76, s * 0.76)), 60 * 16, 300 * 16);
            filled.addPath(arrowHead(at(0.72, 0.08), 30, s * 0.26));
            break;
        case S::Stop:
            pen.setWidthF(s * 0.14);
            painter.setPen(pen);
            painter.drawLine(at(0.15, 0.15), at(0.85, 0.85));
            painter.drawLine(at(0.85, 0.15), at(0.15, 0.85));
            break;
        case S::Play:
            filled.moveTo(at(0.2, 0.1));
            filled.lineTo(at(0.9, 0.5));
            filled.lineTo(at(0.2, 0.9));
            filled.closeSubpath();
            break;
        case S::Pause:
            filled.addRect(QRectF(at(0.2, 0.1), QSizeF(s * 0.2, s * 0.8)));
            filled.addRect(QRectF(at(0.6, 0.1), QSizeF(s * 0.2, s * 0.8)));
            break;
        case S::Rewind:
        case S::FastForward: {
            const bool forward = item == S::FastForward;
            // Two triangles, each 0.45 of the box wide, start at 0.05 and at 0.5. Fast-forward
            // puts each triangle's base at its start and its point to the right. Rewind swaps the
            // two x values, so the points face left.
            for (qreal start : {0.05, 0.5}) {
                const qreal a = forward ? start : start + 0.45;
                const qreal b = forward ? start + 0.45 : start;
                filled.moveTo(at(a, 0.2));
                filled.lineTo(at(b, 0.5));
                filled.lineTo(at(a, 0.8));
                filled.closeSubpath();
            }
            break;
        }
        // Items without an icon leave `filled` empty, so nothing is painted, and the painter is
        // still restored.
        default:
            break;  // titled items and spaces
    }
    if (!filled.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // Odd-even fill makes overlapping subpaths cancel, which is what hollows out the camera's
        // ring.
        filled.setFillRule(Qt::OddEvenFill);
        painter.drawPath(filled);
    }
    painter.restore();
}

}  // namespace platform::BarDrawing
