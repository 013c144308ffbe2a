/*
 * Turns desktop pointer presses, touch-screen points and stepwise pinches into touches keyed by id
 * in m_active. begin hit-tests, or uses a forced target, records each new finger and delivers
 * touchesBegan. move updates positions, lets an ancestor take a touch over, then delivers
 * touchesMoved. end removes the record, remembers the tap and delivers touchesEnded. Every phase
 * groups its touches per view, so each view gets one call per phase. The pointer, Alt's mirror and
 * the two pinch-step fingers use fixed ids, and a new press or touch lifts the pinch-step fingers
 * first.
 */
#include "platform/ui/TouchDispatcher.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

#include "platform/ui/View.h"

namespace platform {
namespace {

// Fixed ids of the synthetic fingers. touchBegan passes its ids unchanged, so real touch points
// share the map with these.
constexpr int kPointerId = 0;
constexpr int kMirrorId = 1;
constexpr int kFirstStepId = 2;
constexpr int kSecondStepId = 3;
// Fingers of a pinch in steps never meet nor leave the screen's scale behind.
constexpr qreal kSmallestStepScale = 0.02;
// Given kStepSpread of 10, these limits keep the fingers between 0.2 and 500 points apart.
constexpr qreal kLargestStepScale = 50;

// Delivers one phase to each target, grouping the touches a view gets into one call.
template <typename Deliver>
void deliverGrouped(const QList<QPair<QPointer<View>, Touch>>& items, Deliver deliver) {
    // `order` keeps the views in first-seen order, because QHash iteration order is unspecified.
    QList<QPointer<View>> order;
    QHash<View*, TouchList> lists;
    for (const auto& [view, touch] : items) {
        if (!view) {
            continue;
        }
        if (!lists.contains(view.data())) {
            order.append(view);
        }
        lists[view.data()].append(touch);
    }
    for (const QPointer<View>& view : order) {
        // A handler run for an earlier view may delete a later one, so each view is checked again
        // before delivery.
        if (view) {
            deliver(view.data(), lists.value(view.data()));
        }
    }
}

}  // namespace

QPointF Touch::locationInView(const View* view) const {
    // A null view means window coordinates, which are the root view's coordinates.
    return view ? view->convertPointFromView(windowPoint, nullptr) : windowPoint;
}

QPointF Touch::previousLocationInView(const View* view) const {
    return view ? view->convertPointFromView(previousWindowPoint, nullptr) : previousWindowPoint;
}

TouchDispatcher::TouchDispatcher(View* windowView, QObject* parent)
    : QObject(parent), m_windowView(windowView) {
    // now() counts from construction. m_lastTapTime of -1 means no tap has been recorded yet.
    m_clock.start();
}

int TouchDispatcher::nextTapCount(const QPointF& point) const {
    // The time is measured from the previous tap's lift, which end records. Example: a lift at
    // (100,100) with count 1, then a press 200 ms later at (110,105), about 11 points away, gives
    // tapCount 2.
    const bool again = m_lastTapTime >= 0 &&
                       (m_pressRepeats || now() - m_lastTapTime <= kMultiTapIntervalMs) &&
                       QLineF(point, m_lastTapPoint).length() <= kMultiTapDistance;
    return again ? m_lastTapCount + 1 : 1;
}

void TouchDispatcher::begin(const QList<int>& ids, const QList<QPointF>& points, View* forcedTarget,
                            Taps taps) {
    if (!m_windowView) {
        return;
    }
    QList<QPair<QPointer<View>, Touch>> items;
    for (int i = 0; i < ids.size(); ++i) {
        // An id that is already down is ignored, so a repeated press does not restart its touch.
        if (m_active.contains(ids[i])) {
            continue;
        }
        // A forced target skips the hit test, so both fingers of the mirror or the pinch steps
        // land on the same view even where their points fall outside it.
        View* target = forcedTarget ? forcedTarget : m_windowView->hitTest(points[i]);
        if (!target) {
            continue;
        }
        // Only hit-tested fingers are refused by a busy single-touch view. Forced targets bypass
        // this check.
        if (!forcedTarget && !target->isMultipleTouchEnabled()) {
            // A view that takes one finger ignores the others.
            bool busy = false;
            for (const Active& other : std::as_const(m_active)) {
                busy = busy || other.target == target;
            }
            if (busy) {
                continue;
            }
        }
        Active active;
        active.touch.id = ids[i];
        active.touch.phase = TouchPhase::Began;
        active.touch.windowPoint = points[i];
        active.touch.previousWindowPoint = points[i];
        active.touch.timestampMs = now();
        active.touch.tapCount = taps == Taps::None ? 1 : nextTapCount(points[i]);
        active.touch.view = target;
        active.startPoint = points[i];
        active.target = target;
        active.countsAsTap = taps == Taps::Counted;
        m_active.insert(ids[i], active);
        // Every finger of the call is recorded before any touchesBegan runs.
        items.append({active.target, active.touch});
    }
    deliverGrouped(items, [](View* view, const TouchList& list) { view->touchesBegan(list); });
}

void TouchDispatcher::checkTakeOver(Active& active) {
    View* target = active.target.data();
    if (!target) {
        return;
    }
    // Ancestors are asked nearest first, and only the first one that accepts takes the touch
    // during this move.
    for (View* up = target->superview(); up; up = up->superview()) {
        if (!up->shouldTakeOverTouch(active.touch)) {
            continue;
        }
        Touch cancelled = active.touch;
        cancelled.phase = TouchPhase::Cancelled;
        QPointer<View> taker = up;
        // The record points at the taker before the old view hears of the cancel.
        active.target = up;
        target->touchesCancelled({cancelled});
        // The old view's handler may have deleted the taker, in which case it gets no Began.
        if (!taker) {
            return;
        }
        // The taker sees the gesture from where it started. The touchesMoved that move delivers
        // next brings it to the current point.
        Touch began = active.touch;
        began.phase = TouchPhase::Began;
        began.windowPoint = active.startPoint;
        began.previousWindowPoint = active.startPoint;
        taker->touchesBegan({began});
        return;
    }
}

void TouchDispatcher::move(const QList<int>& ids, const QList<QPointF>& points, Unmoved unmoved) {
    QList<QPair<QPointer<View>, Touch>> items;
    for (int i = 0; i < ids.size(); ++i) {
        auto it = m_active.find(ids[i]);
        if (it == m_active.end() ||
            (unmoved == Unmoved::Skip && it->touch.windowPoint == points[i])) {
            continue;
        }
        it->touch.previousWindowPoint = it->touch.windowPoint;
        it->touch.windowPoint = points[i];
        it->touch.phase = TouchPhase::Moved;
        it->touch.timestampMs = now();
        checkTakeOver(*it);
        // The take-over may have run code that ended this touch.
        it = m_active.find(ids[i]);
        if (it != m_active.end()) {
            items.append({it->target, it->touch});
        }
    }
    deliverGrouped(items, [](View* view, const TouchList& list) { view->touchesMoved(list); });
}

void TouchDispatcher::end(const QList<int>& ids, const QList<QPointF>& points) {
    QList<QPair<QPointer<View>, Touch>> items;
    for (int i = 0; i < ids.size(); ++i) {
        auto it = m_active.find(ids[i]);
        if (it == m_active.end()) {
            continue;
        }
        // The record is erased before delivery, so handlers already see the touch gone from
        // activeTouchCount.
        Active active = *it;
        m_active.erase(it);
        active.touch.previousWindowPoint = active.touch.windowPoint;
        active.touch.windowPoint = points[i];
        active.touch.phase = TouchPhase::Ended;
        active.touch.timestampMs = now();
        // The pointer and its mirror end in one call, pointer first. Skipping the mirror keeps the
        // pointer's spot as the last tap point instead of the mirrored one.
        if (active.countsAsTap && (ids[i] != kMirrorId || !m_mirroring)) {
            m_lastTapTime = now();
            m_lastTapPoint = points[i];
            m_lastTapCount = active.touch.tapCount;
        }
        items.append({active.target, active.touch});
    }
    deliverGrouped(items, [](View* view, const TouchList& list) { view->touchesEnded(list); });
}

void TouchDispatcher::pointerPressed(const QPointF& point, bool twoFingers) {
    // A press lifts any pinch-step fingers and forgets any earlier mirror.
    liftPinchSteps();
    m_mirroring = false;
    if (!twoFingers || !m_windowView) {
        begin({kPointerId}, {point});
        return;
    }
    View* target = m_windowView->hitTest(point);
    if (!target) {
        return;
    }
    // The pivot is the nearest view, starting with the target itself, that accepts several
    // touches.
    View* pivot = target;
    while (pivot && !pivot->isMultipleTouchEnabled()) {
        pivot = pivot->superview();
    }
    if (!pivot) {
        pivot = target;
    }
    m_mirroring = true;
    // The mirror point is 2c − p. Example: c = (160,240) and p = (200,240) give (120,240).
    m_mirrorCenter = pivot->convertPointToView(pivot->bounds().center(), nullptr);
    // Both fingers are forced onto the hit view, not the pivot.
    begin({kPointerId, kMirrorId}, {point, 2 * m_mirrorCenter - point}, target);
}

void TouchDispatcher::pointerPressedAgain(const QPointF& point, bool twoFingers) {
    // The flag is only set during the nested call, so nextTapCount ignores the interval for this
    // press alone.
    m_pressRepeats = true;
    pointerPressed(point, twoFingers);
    m_pressRepeats = false;
}

void TouchDispatcher::pointerMoved(const QPointF& point) {
    if (m_mirroring) {
        move({kPointerId, kMirrorId}, {point, 2 * m_mirrorCenter - point});
    } else {
        move({kPointerId}, {point});
    }
}

void TouchDispatcher::pointerReleased(const QPointF& point) {
    if (m_mirroring) {
        end({kPointerId, kMirrorId}, {point, 2 * m_mirrorCenter - point});
        // Mirroring is cleared only after end, so end still skips the mirror finger's tap.
        m_mirroring = false;
    } else {
        end({kPointerId}, {point});
    }
}

void TouchDispatcher::touchBegan(int id, const QPointF& point) {
    liftPinchSteps();
    begin({id}, {point});
}

void TouchDispatcher::touchMoved(int id, const QPointF& point) {
    move({id}, {point});
}

void TouchDispatcher::touchEnded(int id, const QPointF& point) {
    end({id}, {point});
}

QList<QPointF> TouchDispatcher::stepFingerPoints() const {
    if (!m_steps) {
        return {};
    }
    // Example: scale 1, radians 0 and centre (100,100) give fingers at (95,100) and (105,100).
    const qreal half = kStepSpread / 2 * m_steps->scale;
    const QPointF along(half * std::cos(m_steps->radians), half * std::sin(m_steps->radians));
    return {m_steps->center - along, m_steps->center + along};
}

void TouchDispatcher::pinchStep(const QPointF& center, qreal scale, qreal radians) {
    // A centre that drifts more than kMultiTapDistance lifts the fingers, and the code below puts
    // them down afresh at the new centre.
    if (m_steps && QLineF(center, m_steps->center).length() > kMultiTapDistance) {
        liftPinchSteps();
    }
    if (!m_steps) {
        // Fingers of another gesture are down (a held button): no second pair besides them.
        if (!m_windowView || !m_active.isEmpty()) {
            return;
        }
        View* pivot = m_windowView->hitTest(center);
        while (pivot && !pivot->isMultipleTouchEnabled()) {
            pivot = pivot->superview();
        }
        if (!pivot) {
            return;
        }
        m_steps = PinchSteps{center};
        // With Taps::None these fingers keep tapCount 1 and their lift records no tap.
        begin({kFirstStepId, kSecondStepId}, stepFingerPoints(), pivot, Taps::None);
        // Handlers run by touchesBegan may have lifted or cancelled the fingers, or the target may
        // have taken neither.
        if (!m_steps || !m_active.contains(kFirstStepId)) {
            m_steps.reset();
            return;
        }
        // Some views take the first move's distance as the pinch's reference: make it the
        // distance the fingers came down at, so that this step counts in full.
        move({kFirstStepId, kSecondStepId}, stepFingerPoints(), Unmoved::Deliver);
        if (!m_steps) {
            return;
        }
    }
    // A zero, negative or non-finite step leaves the fingers down but unmoved.
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(radians)) {
        return;
    }
    // Scales multiply: two steps of 1.1 give 1.21, and the fingers end up 12.1 points apart.
    m_steps->scale = std::clamp(m_steps->scale * scale, kSmallestStepScale, kLargestStepScale);
    // Angles add. Screen y points down, so positive radians turn clockwise.
    m_steps->radians += radians;
    move({kFirstStepId, kSecondStepId}, stepFingerPoints());
}

void TouchDispatcher::liftPinchSteps() {
    if (!m_steps) {
        return;
    }
    // The points are taken before the reset because stepFingerPoints needs m_steps. The reset
    // comes before end, so touchesEnded handlers already see no pinch.
    const QList<QPointF> points = stepFingerPoints();
    m_steps.reset();
    end({kFirstStepId, kSecondStepId}, points);
}

void TouchDispatcher::cancelAll() {
    QList<QPair<QPointer<View>, Touch>> items;
    // Pinch and mirror state go too, but the tap history is kept.
    for (Active& active : m_active) {
        active.touch.phase = TouchPhase::Cancelled;
        items.append({active.target, active.touch});
    }
    m_active.clear();
    m_mirroring = false;
    m_steps.reset();
    deliverGrouped(items, [](View* view, const TouchList& list) { view->touchesCancelled(list); });
}

}  // namespace platform
