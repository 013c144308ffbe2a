/*
 * Plain arithmetic on a content size, an inset and a view size. It gives the minimum and maximum
 * offsets and whether each axis overflows. It also gives where an offset clamps, rubber-bands or
 * snaps to a page. ScrollView builds a fresh one from its current state on each use.
 */
#include "platform/ui/ScrollLimits.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

qreal clampAxis(qreal value, qreal low, qreal high) {
    // When the content is smaller than the view, high can fall below low; using max(low, high)
    // then pins the value to low.
    return std::clamp(value, low, std::max(low, high));
}

}  // namespace

QPointF ScrollLimits::maximum() const {
    const QPointF low = minimum();
    // The maximum is never below the minimum; e.g. content 320x960, no inset and view 320x480 give
    // (0, 480).
    return QPointF(std::max(low.x(), contentSize.width() + inset.right() - viewSize.width()),
                   std::max(low.y(), contentSize.height() + inset.bottom() - viewSize.height()));
}

bool ScrollLimits::overflowsHorizontally() const {
    // The half-point slack keeps rounding differences from counting as overflow.
    return contentSize.width() + inset.left() + inset.right() > viewSize.width() + 0.5;
}

bool ScrollLimits::overflowsVertically() const {
    return contentSize.height() + inset.top() + inset.bottom() > viewSize.height() + 0.5;
}

QPointF ScrollLimits::clamped(const QPointF& offset) const {
    const QPointF low = minimum();
    const QPointF high = maximum();
    return QPointF(clampAxis(offset.x(), low.x(), high.x()),
                   clampAxis(offset.y(), low.y(), high.y()));
}

QPointF ScrollLimits::rubberBanded(const QPointF& offset, bool bounces) const {
    const QPointF low = minimum();
    const QPointF high = maximum();
    auto band = [bounces](qreal value, qreal lo, qreal hi) {
        if (value < lo) {
            // With kRubberBand at 0.5, an offset 40 below the minimum shows as 20 below it.
            return bounces ? lo - (lo - value) * kRubberBand : lo;
        }
        if (value > hi) {
            return bounces ? hi + (value - hi) * kRubberBand : hi;
        }
        return value;
    };
    return QPointF(band(offset.x(), low.x(), high.x()), band(offset.y(), low.y(), high.y()));
}

qreal ScrollLimits::pageStop(qreal offset, qreal speed, qreal page, qreal low, qreal high) {
    if (page <= 0) {
        return clampAxis(offset, low, high);
    }
    // A little tolerance, so that an offset resting on a boundary counts as on it.
    const qreal position = offset / page;
    // Moving forward rounds the page index up, moving backward rounds it down, and no speed rounds
    // it to the nearest. E.g. with page 320 and offset 330, a positive speed gives ceil(1.03) = 2
    // (640) and a negative one gives 320. An offset of 320.2 with a positive speed gives
    // ceil(0.9996) = 1 and stays at 320.
    const qreal index = speed > 0   ? std::ceil(position - 1e-3)
                        : speed < 0 ? std::floor(position + 1e-3)
                                    : std::round(position);
    return clampAxis(index * page, low, high);
}

}  // namespace platform
