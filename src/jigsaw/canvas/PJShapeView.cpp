/*
 * Draws one path, with an optional fill and an optional stroke, and widens the item's reported
 * bounds to cover the half of the stroke that lies outside the path.
 */
#include "jigsaw/canvas/PJShapeView.h"

#include <QPainter>
#include <QPen>

PJShapeView::PJShapeView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    setUserInteractionEnabled(false);
}

void PJShapeView::setPath(const QPainterPath& path) {
    // boundingRect depends on the path and the line width, so Qt must hear of the change before
    // either one changes.
    prepareGeometryChange();
    m_path = path;
    update();
}

void PJShapeView::setStrokeColor(const QColor& color) {
    m_strokeColor = color;
    update();
}

void PJShapeView::setFillColor(const QColor& color) {
    m_fillColor = color;
    update();
}

void PJShapeView::setLineWidth(qreal width) {
    prepareGeometryChange();
    m_lineWidth = width;
    update();
}

void PJShapeView::drawRect(QPainter& painter, const QRectF&) {
    if (m_path.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A colour that is invalid or fully transparent draws nothing.
    if (m_fillColor.isValid() && m_fillColor.alpha() > 0) {
        painter.fillPath(m_path, m_fillColor);
    }
    if (m_strokeColor.isValid() && m_strokeColor.alpha() > 0 && m_lineWidth > 0) {
        QPen pen(m_strokeColor, m_lineWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.strokePath(m_path, pen);
    }
    painter.restore();
}

QRectF PJShapeView::boundingRect() const {
    // Half the pen plus one point for antialiasing: a width of 12 grows each side by 7.
    const qreal half = m_lineWidth / 2 + 1;
    return View::boundingRect().united(m_path.boundingRect()).adjusted(-half, -half, half, half);
}
