/*
 * Draws a progress bar as a rounded track with a filled part growing from its left end. The
 * setters only store the style or progress and ask for a repaint; drawRect reads both on each
 * paint. The style picks the colours, and also the height used by the style constructor and by
 * sizeThatFits.
 */
#include "platform/ui/ProgressView.h"

#include <QPainter>
#include <cmath>

namespace platform {
namespace {

constexpr qreal kDefaultWidth = 150;

qreal heightForStyle(ProgressViewStyle style) {
    return style == ProgressViewStyle::Bar ? 11 : 9;
}

}  // namespace

ProgressView::ProgressView(const QRectF& frame, QObject* parent) : View(frame, parent) {}

// The view starts 150 wide and as tall as the style asks, e.g. 11 for Bar and 9 for Default.
ProgressView::ProgressView(ProgressViewStyle style, QObject* parent)
    : View(QRectF(0, 0, kDefaultWidth, heightForStyle(style)), parent), m_style(style) {}

void ProgressView::setProgressViewStyle(ProgressViewStyle style) {
    m_style = style;
    update();
}

void ProgressView::setProgress(float progress) {
    // NaN would pass through std::clamp unchanged, so it is turned into 0 first; e.g. 1.7 becomes
    // 1 and -0.2 becomes 0.
    m_progress = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    update();
}

// Keeps the offered width and fixes only the height, which depends on the style alone.
QSizeF ProgressView::sizeThatFits(const QSizeF& size) const {
    return QSizeF(size.width(), heightForStyle(m_style));
}

void ProgressView::drawRect(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Shrinking by half a point on each side keeps the 1-point outline inside rect.
    const QRectF track = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    const bool bar = m_style == ProgressViewStyle::Bar;

    QLinearGradient back(track.topLeft(), track.bottomLeft());
    if (bar) {
        back.setColorAt(0, QColor(40, 45, 52));
        back.setColorAt(1, QColor(85, 92, 102));
    } else {
        back.setColorAt(0, QColor(205, 205, 205));
        back.setColorAt(0.4, QColor(245, 245, 245));
        back.setColorAt(1, Qt::white);
    }
    painter.setPen(QPen(bar ? QColor(30, 30, 35) : QColor(135, 135, 135), 1));
    painter.setBrush(back);
    painter.drawRoundedRect(track, radius, radius);

    if (m_progress > 0) {
        // The fill is never narrower than it is tall, so a small progress still shows as a round
        // cap; e.g. a 149x8 track at progress 0.02 gets width max(8, 2.98) = 8.
        const qreal width = std::max(track.height(), track.width() * m_progress);
        const QRectF filled(track.topLeft(), QSizeF(width, track.height()));
        QLinearGradient fill(filled.topLeft(), filled.bottomLeft());
        if (bar) {
            fill.setColorAt(0, QColor(235, 243, 252));
            fill.setColorAt(1, QColor(150, 190, 235));
        } else {
            fill.setColorAt(0, QColor(95, 165, 250));
            fill.setColorAt(0.5, QColor(45, 125, 235));
            fill.setColorAt(1, QColor(20, 90, 205));
        }
        painter.setPen(QPen(bar ? QColor(90, 120, 160) : QColor(25, 70, 150), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(filled, radius, radius);
    }
    painter.restore();
}

}  // namespace platform
