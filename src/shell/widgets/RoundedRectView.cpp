/*
 * The setters clamp negative values to 0 and request a repaint. drawRect then fills the rounded
 * shape and strokes a border inset inside it.
 */
#include "shell/widgets/RoundedRectView.h"

#include <QPainter>
#include <QPainterPath>

RoundedRectView::RoundedRectView(const QRectF& frame, QObject* parent)
    : platform::View(frame, parent) {}

void RoundedRectView::setCornerRadius(qreal radius) {
    // Example: a radius of -4 is stored as 0, which gives square corners.
    m_cornerRadius = std::max<qreal>(0, radius);
    update();
}

void RoundedRectView::setBorderWidth(qreal width) {
    m_borderWidth = std::max<qreal>(0, width);
    update();
}

void RoundedRectView::setBorderColor(const QColor& color) {
    m_borderColor = color;
    update();
}

void RoundedRectView::setFillColor(const QColor& color) {
    m_fillColor = color;
    update();
}

void RoundedRectView::drawRect(QPainter& painter, const QRectF& rect) {
    // save and restore keep the antialiasing hint from carrying over to later drawing with this
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, m_cornerRadius, m_cornerRadius);
    if (m_fillColor.isValid()) {
        painter.fillPath(shape, m_fillColor);
    }
    if (m_borderColor.isValid() && m_borderWidth > 0) {
        // The border lies inside the edge, as a layer draws it.
        const qreal inset = m_borderWidth / 2;
        // Example: with width 2 and radius 10, the stroke is centred on a rect inset by 1 with
        // radius 9, so its outer edge meets the fill's edge.
        const qreal radius = std::max<qreal>(0, m_cornerRadius - inset);
        QPainterPath border;
        border.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
        painter.strokePath(border, QPen(m_borderColor, m_borderWidth));
    }
    painter.restore();
}
