// ScrollLimits: where a scroll view's content offset may rest, given the content size, the
// content inset and the view's size, and where it comes to rest after a release: clamped, past
// an edge by the rubber band, or snapped to a page.
#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QSizeF>

namespace platform {

struct ScrollLimits {
    // Past an edge the content follows the finger at this rate.
    static constexpr qreal kRubberBand = 0.5;

    QSizeF contentSize;
    QMarginsF inset;
    QSizeF viewSize;

    QPointF minimum() const { return QPointF(-inset.left(), -inset.top()); }
    QPointF maximum() const;
    // Whether the content (with its inset) is larger than the view along that axis.
    bool overflowsHorizontally() const;
    bool overflowsVertically() const;

    QPointF clamped(const QPointF& offset) const;
    // Within the limits as is; past them by half the distance, or not at all without bounces.
    QPointF rubberBanded(const QPointF& offset, bool bounces) const;
    // The page boundary nearest to `offset` in the direction of `speed` (the nearest one when
    // the speed is zero), within [low, high].
    static qreal pageStop(qreal offset, qreal speed, qreal page, qreal low, qreal high);
};

}  // namespace platform
