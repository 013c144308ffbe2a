/*
 * Draws a map pin with an optional title callout and lets the user drag it by touch. A touch on a
 * draggable pin lifts it and records where it was grabbed. Each move places the frame so that
 * point stays under the touch. The end or cancellation of the touch drops the pin, turns its
 * bottom centre into a map coordinate and posts the annotation's change notification. Drawing
 * reads the lifted state to raise the head, and reads the annotation's title and subtitle for the
 * callout.
 */
#include "platform/services/MapPinView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "platform/core/NotificationCenter.h"
#include "platform/services/MapAnnotation.h"
#include "platform/services/MapView.h"
#include "platform/ui/Font.h"

namespace platform {

namespace {

const QColor kPinColor(0xc8, 0x3a, 0x2c);
const QColor kCalloutColor(0x2a, 0x1a, 0x10, 225);
constexpr qreal kCalloutHeight = 34;
constexpr qreal kCalloutWidth = 200;

}  // namespace

MapPinView::MapPinView(MapAnnotation* annotation, const QString& reuseIdentifier, QObject* parent)
    : View(QRectF(0, 0, kWidth, kHeight), parent),
      m_annotation(annotation),
      m_reuseIdentifier(reuseIdentifier) {
    setBackgroundColor(Qt::transparent);
}

// The callout can shift up to half its width either way and can flip below the pin, so the painted
// area reaches kCalloutWidth beyond the centre on each side and spans from above the pin to below
// it.
QRectF MapPinView::boundingRect() const {
    // Room for the callout wherever calloutRect may move it.
    return View::boundingRect().united(QRectF(kWidth / 2 - kCalloutWidth, -kCalloutHeight - 4,
                                              2 * kCalloutWidth, 2 * kCalloutHeight + kHeight + 8));
}

QRectF MapPinView::calloutRect() const {
    // Centred above the pin; moved sideways to stay inside the map, and below the pin's point
    // when there is no room above it.
    QRectF callout((kWidth - kCalloutWidth) / 2, -kCalloutHeight - 4, kCalloutWidth,
                   kCalloutHeight);
    const View* map = superview();
    if (!map) {
        return callout;
    }
    const QRectF area = map->bounds();
    const QRectF inMap = callout.translated(frame().topLeft());
    qreal shift = 0;
    if (inMap.right() > area.right()) {
        shift = area.right() - inMap.right();
    }
    // The left edge is checked after the right one, so it wins when both overflow. For example, a
    // frame at x 10 puts the callout's left at 10 - 88 = -78, which gives a shift of 78.
    if (inMap.left() + shift < area.left()) {
        shift = area.left() - inMap.left();
    }
    callout.translate(std::clamp(shift, -kCalloutWidth / 2, kCalloutWidth / 2), 0);
    // The unshifted top decides the flip; a callout with no room above is placed 40 points down,
    // just under the pin's point.
    if (inMap.top() < area.top()) {
        callout.moveTop(kHeight + 4);
    }
    return callout;
}

void MapPinView::drawRect(QPainter& painter, const QRectF&) {
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the needle's top and the head rise; the shadow stays, so a lifted pin looks held above
    // the ground.
    const qreal lift = m_lifted ? 6 : 0;
    // Shadow on the ground, then the needle and the head.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    painter.drawEllipse(QPointF(kWidth / 2 + 3, kHeight - 2), 5, 2);
    painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
    painter.drawLine(QPointF(kWidth / 2, kHeight - 1), QPointF(kWidth / 2, 16 - lift));
    QRadialGradient head(QPointF(kWidth / 2 - 3, 7 - lift), 11);
    head.setColorAt(0, kPinColor.lighter(160));
    head.setColorAt(1, kPinColor.darker(120));
    painter.setPen(QPen(kPinColor.darker(170), 1));
    painter.setBrush(head);
    painter.drawEllipse(QPointF(kWidth / 2, 9 - lift), 8, 8);

    // A pin whose annotation is gone or has no title shows only the needle and head.
    if (!m_annotation || m_annotation->title().isEmpty()) {
        return;
    }
    const QRectF callout = calloutRect();
    QPainterPath bubble;
    bubble.addRoundedRect(callout, 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCalloutColor);
    painter.drawPath(bubble);
    painter.setPen(Qt::white);
    // A text longer than the bubble ends in an ellipsis rather than at its edges.
    const auto drawLine = [&painter](const QRectF& line, const QString& text) {
        painter.drawText(line, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, int(line.width())));
    };
    painter.setFont(Font::boldSystemFontOfSize(11));
    const QString subtitle = m_annotation->subtitle();
    // With a subtitle, the title takes the upper band and the subtitle the band from 17 points
    // down.
    drawLine(subtitle.isEmpty() ? callout.adjusted(6, 0, -6, 0) : callout.adjusted(6, 2, -6, -16),
             m_annotation->title());
    if (!subtitle.isEmpty()) {
        painter.setFont(Font::systemFontOfSize(10));
        drawLine(callout.adjusted(6, 17, -6, -2), subtitle);
    }
}

void MapPinView::touchesBegan(const TouchList& touches) {
    if (!m_draggable || touches.isEmpty()) {
        return;
    }
    m_lifted = true;
    m_grab = touches.first().locationInView(this);
    update();
}

void MapPinView::touchesMoved(const TouchList& touches) {
    // Moves count only after touchesBegan lifted the pin, so a pin that is not draggable never
    // moves.
    if (!m_lifted || touches.isEmpty() || !superview()) {
        return;
    }
    const QPointF at = touches.first().locationInView(superview());
    QRectF frame = this->frame();
    frame.moveTopLeft(at - m_grab);
    setFrame(frame);
}

void MapPinView::touchesEnded(const TouchList& touches) {
    if (!m_lifted) {
        return;
    }
    // The last touch position is applied first, so the drop uses where the touch ended.
    touchesMoved(touches);
    m_lifted = false;
    update();
    // Outside a MapView, or without an annotation, the pin stays where it was dropped but no
    // coordinate is set or posted.
    auto* map = qobject_cast<MapView*>(superview());
    if (!map || !m_annotation) {
        return;
    }
    const QRectF frame = this->frame();
    m_annotation->setCoordinate(
        map->coordinateForPoint(QPointF(frame.center().x(), frame.bottom())));
    NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(MapAnnotation::kCoordinateDidChangeNotification), m_annotation);
}

void MapPinView::touchesCancelled(const TouchList& touches) {
    // A cancelled touch counts as a drop: the pin keeps its last position and the coordinate is
    // posted.
    touchesEnded(touches);
}

}  // namespace platform
