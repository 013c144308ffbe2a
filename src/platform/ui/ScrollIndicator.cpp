/*
 * Computes and paints the scroll bar. barFor turns the visible rect, the content length and the
 * offset limits into a bar rectangle, setBar stores it, and paint fills it as a dark rounded
 * shape. The bounding rect is the bar itself, so an empty bar paints nothing.
 */
#include "platform/ui/ScrollIndicator.h"

#include <QPainter>
#include <algorithm>

namespace platform {

ScrollIndicator::ScrollIndicator(QGraphicsItem* parent) : QGraphicsItem(parent) {
    // A very high stacking value keeps the bar above sibling content items.
    setZValue(1e6);
    setVisible(false);
}

void ScrollIndicator::setBar(const QRectF& bar) {
    if (bar == m_bar) {
        return;
    }
    // Must come before the change, because boundingRect returns m_bar.
    prepareGeometryChange();
    m_bar = bar;
}

QRectF ScrollIndicator::barFor(Qt::Orientation orientation, const QRectF& visible,
                               qreal contentLength, qreal low, qreal high, bool sharesCorner) {
    const bool vertical = orientation == Qt::Vertical;
    const qreal visibleLength = vertical ? visible.height() : visible.width();
    const qreal offset = vertical ? visible.top() : visible.left();
    // The track is the visible length less a margin at each end, and also less the other bar's
    // thickness and margin when both bars show.
    const qreal track = visibleLength - 2 * kMargin - (sharesCorner ? kThickness + kMargin : 0);
    // The distance the offset lies past [low, high]; it shortens the bar while the content is
    // rubber-banding.
    const qreal over = offset < low ? low - offset : offset > high ? offset - high : 0;
    // E.g. visible height 480, content 960, no corner: track 476 and length 476*480/960 = 238; at
    // 40 past high the length is 198 and the start is (476-198)*1 = 278.
    qreal length =
        std::max(kMinimumLength, track * visibleLength / std::max<qreal>(1, contentLength) - over);
    // The bar is never longer than the track, and never negative when the track is.
    length = std::min(length, std::max<qreal>(0, track));
    // When high equals low there is no range to divide by, so the bar sits at the start.
    const qreal position = high > low ? std::clamp((offset - low) / (high - low), 0.0, 1.0) : 0.0;
    const qreal start = (track - length) * position;
    if (vertical) {
        return QRectF(visible.right() - kMargin - kThickness, visible.top() + kMargin + start,
                      kThickness, length);
    }
    return QRectF(visible.left() + kMargin + start, visible.bottom() - kMargin - kThickness, length,
                  kThickness);
}

void ScrollIndicator::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (m_bar.isEmpty()) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal radius = std::min(m_bar.width(), m_bar.height()) / 2;
    // Dark with a light rim, so it shows on light and dark content alike.
    painter->setPen(QPen(QColor(255, 255, 255, 110), 0.5));
    painter->setBrush(QColor(0, 0, 0, 128));
    painter->drawRoundedRect(m_bar, radius, radius);
    painter->restore();
}

}  // namespace platform
