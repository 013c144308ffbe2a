/*
 * Draws the ring that previews a brush's radius. Each setter stores its value and asks for a
 * redraw, and drawRect paints from the stored radius and colour about the view's own centre.
 */
#include "factory/tools/FingerCircleView.h"

#include <QPainter>

#include <algorithm>

FingerCircleView::FingerCircleView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    setBackgroundColor(Qt::transparent);
    setUserInteractionEnabled(false);
    setHidden(true);
    // The radius starts at a quarter of the frame's width, so the default 80-point side gives 20.
    m_fingerRadius = float(frame.width() / 4);
}

void FingerCircleView::setFingerRadius(float radius) {
    m_fingerRadius = radius;
    setNeedsDisplay();
}

void FingerCircleView::setFingerColor(const QColor& color) {
    m_fingerColor = color;
    setNeedsDisplay();
}

void FingerCircleView::drawRect(QPainter& painter, const QRectF& rect) {
    Q_UNUSED(rect);
    // A radius below 1, including zero or a negative value, is drawn as 1.
    const qreal r = std::max(1.0f, m_fingerRadius);
    const QPointF centre(bounds().width() / 2, bounds().height() / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 2));
    // The black ring one point down and to the right is the shadow. The coloured ring and cross
    // are drawn over it, and each cross arm reaches 0.2 r from the centre (4 points at r = 20).
    painter.drawEllipse(centre + QPointF(1, 1), r, r);
    painter.setPen(QPen(m_fingerColor, 2));
    painter.drawEllipse(centre, r, r);
    painter.drawLine(centre - QPointF(0.2 * r, 0), centre + QPointF(0.2 * r, 0));
    painter.drawLine(centre - QPointF(0, 0.2 * r), centre + QPointF(0, 0.2 * r));
    painter.restore();
}
