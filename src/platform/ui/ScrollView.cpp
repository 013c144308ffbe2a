/*
 * Scrolls by moving the view's bounds origin under the finger. A touch starts either a one-finger
 * drag or a pinch that is handed to ScrollZoom. A drag moves the offset through ScrollLimits with
 * rubber-banding, and on release it settles by a fling, a page snap or a bounce back, animated by
 * ScrollAnimator. Offset changes go through setBounds, and watchBounds, run on frameChanged, turns
 * real changes into boundsDidChange, indicator updates and scrollViewDidScroll. m_animationKind
 * records the running animation, so touches and delegate callbacks can stop it or defer to it.
 */
#include "platform/ui/ScrollView.h"

#include <QLineF>
#include <QTimer>
#include <cmath>

#include "platform/ui/Animation.h"
#include "platform/ui/ScrollAnimator.h"
#include "platform/ui/ScrollIndicator.h"
#include "platform/ui/ScrollLimits.h"
#include "platform/ui/ScrollZoom.h"

namespace platform {
namespace {

// Slower releases (points per second) stop in place; faster ones are capped.
constexpr qreal kMinimumFlingSpeed = 100;
// E.g. a finger released at 5000 points per second flings as if at 4000.
constexpr qreal kMaximumFlingSpeed = 4000;
// A fling travels this many seconds' worth of its release speed.
constexpr qreal kFlingReach = 0.35;
// Duration of programmatic scrolls and of scroll-to-top.
constexpr double kScrollSeconds = 0.3;
// How long the indicators stay after scrolling ends.
constexpr int kIndicatorLingerMs = 400;

// Walks the tree depth first and skips hidden or fully transparent views together with their whole
// subtree. It collects every scroll view with scrollsToTop on, nested ones included.
void collectScrollsToTop(View* view, QList<ScrollView*>& found) {
    if (!view || view->isHidden() || view->alpha() <= 0) {
        return;
    }
    if (auto* scrollView = qobject_cast<ScrollView*>(view);
        scrollView && scrollView->scrollsToTop()) {
        found.append(scrollView);
    }
    for (View* child : view->subviews()) {
        collectScrollsToTop(child, found);
    }
}

}  // namespace

ScrollView::ScrollView(const QRectF& frame, QObject* parent)
    : View(frame, parent), m_zoom(std::make_unique<ScrollZoom>(this)) {
    setClipsToBounds(true);
    setMultipleTouchEnabled(true);
    // Seeded with the starting bounds, so only later real changes count.
    m_lastBounds = bounds();
    // watchBounds runs on every frameChanged and ignores emissions where the bounds did not
    // change.
    connect(this, &View::frameChanged, this, &ScrollView::watchBounds);
    m_animator = new ScrollAnimator(this);
    m_horizontalIndicator = new ScrollIndicator(this);
    m_verticalIndicator = new ScrollIndicator(this);
    m_indicatorTimer = new QTimer(this);
    m_indicatorTimer->setSingleShot(true);
    // When the linger timer fires, the flag drops and both bars hide.
    connect(m_indicatorTimer, &QTimer::timeout, this, [this] {
        m_indicatorsShown = false;
        updateIndicators();
    });
}

ScrollView::~ScrollView() {
    // Stops the animator, so its completions, which capture this view, do not run.
    stopAnimation();
}

void ScrollView::watchBounds() {
    const QRectF now = bounds();
    if (now == m_lastBounds) {
        return;
    }
    // Only a moved origin is a scroll. A size-only change still runs boundsDidChange and the
    // indicator update, but not scrollViewDidScroll.
    const bool moved = now.topLeft() != m_lastBounds.topLeft();
    m_lastBounds = now;
    // The guard ends the method if boundsDidChange destroyed the view.
    QPointer<ScrollView> self(this);
    boundsDidChange();
    if (!self) {
        return;
    }
    updateIndicators();
    if (moved && delegate()) {
        delegate()->scrollViewDidScroll(this);
    }
}

void ScrollView::setContentSize(const QSizeF& size) {
    m_contentSize = size;
    updateIndicators();
}

void ScrollView::moveTo(const QPointF& offset) {
    // Keeps the size and sets the origin, so the content offset is the bounds' top-left. It does
    // not stop animations, which is why animation steps use it.
    setBounds(QRectF(offset, bounds().size()));
}

void ScrollView::setContentOffset(const QPointF& offset) {
    // A direct offset set cancels any running animation, so that animation's closing delegate call
    // never comes.
    if (m_animationKind != AnimationKind::None) {
        stopAnimation();
    }
    moveTo(offset);
}

void ScrollView::setContentOffsetAnimated(const QPointF& offset, bool animated) {
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    // An animated request for the current offset does nothing and sends no
    // scrollViewDidEndScrollingAnimation.
    if (offset == contentOffset()) {
        return;
    }
    animateOffset(AnimationKind::Scroll, offset, kScrollSeconds, [this] {
        hideIndicatorsSoon();
        if (delegate()) {
            delegate()->scrollViewDidEndScrollingAnimation(this);
        }
    });
}

void ScrollView::scrollRectToVisibleAnimated(const QRectF& rect, bool animated) {
    const QRectF visible = bounds();
    QPointF target = visible.topLeft();
    // Per axis: a rect at least as long as the view, or one starting before the visible start, is
    // aligned to its start. One running past the end is aligned to its end; otherwise the axis
    // stays. E.g. visible y 0 to 480 and rect y 500, height 100 give 600 - 480 = 120.
    auto axis = [](qreal start, qreal length, qreal visibleStart, qreal visibleLength) {
        if (length >= visibleLength || start < visibleStart) {
            return start;
        }
        if (start + length > visibleStart + visibleLength) {
            return start + length - visibleLength;
        }
        return visibleStart;
    };
    target.setX(axis(rect.x(), rect.width(), visible.x(), visible.width()));
    target.setY(axis(rect.y(), rect.height(), visible.y(), visible.height()));
    setContentOffsetAnimated(limits().clamped(target), animated);
}

ScrollLimits ScrollView::limits() const {
    return ScrollLimits{m_contentSize, m_contentInset, bounds().size()};
}

QPointF ScrollView::minimumContentOffset() const {
    return limits().minimum();
}

QPointF ScrollView::maximumContentOffset() const {
    return limits().maximum();
}

bool ScrollView::canScrollHorizontally() const {
    // alwaysBounce lets an axis drag and rubber-band even when the content fits.
    return m_alwaysBounceHorizontal || limits().overflowsHorizontally();
}

bool ScrollView::canScrollVertically() const {
    return m_alwaysBounceVertical || limits().overflowsVertically();
}

bool ScrollView::wouldDragForDelta(const QPointF& delta) const {
    // E.g. a 12-point vertical move in a view that only overflows horizontally starts no drag.
    return m_scrollEnabled && ((canScrollHorizontally() && std::abs(delta.x()) > kDragThreshold) ||
                               (canScrollVertically() && std::abs(delta.y()) > kDragThreshold));
}

// Touches ----------------------------------------------------------------------------------------

void ScrollView::touchesBegan(const TouchList& touches) {
    // A finger on the content stops whatever scrolling is under way.
    if (m_animationKind != AnimationKind::None) {
        // Stopping includes decelerations, so the finger catches moving content.
        stopAnimation();
    }
    for (const Touch& touch : touches) {
        m_touches.insert(touch.id, touch.windowPoint);
        if (m_drag.touchId == touch.id) {
            m_drag = Drag{};  // a stale drag of an earlier touch with the same id
        }
    }
    // While pinching, extra fingers are only recorded.
    if (m_zoom->isPinching()) {
        return;
    }
    // A second finger turns a drag into a pinch when zooming is possible. A drag under way is
    // first ended without deceleration, so the delegate hears a matching end.
    if (m_touches.size() >= 2 && m_zoom->canZoom()) {
        if (m_drag.dragging && delegate()) {
            m_drag.dragging = false;
            delegate()->scrollViewDidEndDraggingWillDecelerate(this, false);
        }
        m_drag = Drag{};
        const QList<int> ids = m_touches.keys();
        m_zoom->beginPinch(ids.at(0), ids.at(1), m_touches);
        return;
    }
    // Only the first new touch starts a drag, and only while no drag touch is held.
    if (!m_drag.touchId && !touches.isEmpty()) {
        beginDrag(touches.first());
    }
}

void ScrollView::touchesMoved(const TouchList& touches) {
    for (const Touch& touch : touches) {
        // Moves of touches this view does not track are ignored.
        if (m_touches.contains(touch.id)) {
            m_touches[touch.id] = touch.windowPoint;
        }
    }
    if (m_zoom->isPinching()) {
        m_zoom->movePinch(m_touches);
        return;
    }
    // Only the drag's own touch moves the content.
    for (const Touch& touch : touches) {
        if (m_drag.touchId == touch.id) {
            moveDrag(touch);
            return;
        }
    }
}

void ScrollView::touchesEnded(const TouchList& touches) {
    finishTouches(touches, true);
}

void ScrollView::touchesCancelled(const TouchList& touches) {
    finishTouches(touches, false);
}

// Drops the finished touches and their probes. A touch of the pinch ends the pinch; otherwise the
// drag touch ends the drag. A cancelled drag passes no touch, so it gets no fling velocity.
void ScrollView::finishTouches(const TouchList& touches, bool released) {
    bool pinchEnded = false;
    const Touch* dragTouch = nullptr;
    for (const Touch& touch : touches) {
        m_touches.remove(touch.id);
        m_probes.remove(touch.id);
        pinchEnded = pinchEnded || m_zoom->pinchUsesTouch(touch.id);
        if (m_drag.touchId == touch.id) {
            dragTouch = &touch;
        }
    }
    if (pinchEnded) {
        m_zoom->endPinch();
    } else if (dragTouch) {
        endDrag(released ? dragTouch : nullptr);
    }
}

bool ScrollView::shouldTakeOverTouch(const Touch& touch) {
    // A touch this view already tracks, or one arriving while scrolling or interaction is off, is
    // never taken.
    if (!m_scrollEnabled || !isUserInteractionEnabled() || m_touches.contains(touch.id)) {
        return false;
    }
    View* origin = touch.view.data();
    if (!origin || origin == this || !origin->isDescendantOfView(this)) {
        return false;
    }
    // We only see the touch from its first move on; that move's previous point is where it began.
    auto probe = m_probes.find(touch.id);
    // A probe whose last point differs from this move's previous point belongs to an earlier touch
    // with the same id, so it restarts there.
    if (probe == m_probes.end() || probe->last != touch.previousWindowPoint) {
        probe = m_probes.insert(touch.id, Probe{touch.previousWindowPoint, {}});
    }
    probe->last = touch.windowPoint;
    const QPointF start = probe->start;
    // The delta is measured in each view's own coordinates, so a scaled view judges the threshold
    // in its own points.
    auto deltaIn = [&](const View* view) {
        const QTransform toView = view->transformToRoot().inverted();
        return toView.map(touch.windowPoint) - toView.map(start);
    };
    if (!wouldDragForDelta(deltaIn(this))) {
        return false;
    }
    // A scroll view nearer the finger that can move this way keeps the touch.
    for (View* view = origin; view && view != this; view = view->superview()) {
        auto* inner = qobject_cast<ScrollView*>(view);
        if (inner && (inner->isDragging() || inner->wouldDragForDelta(deltaIn(inner)))) {
            return false;
        }
    }
    // The touch now belongs to this view, so its probe is no longer needed.
    m_probes.remove(touch.id);
    return true;
}

// Dragging ---------------------------------------------------------------------------------------

void ScrollView::beginDrag(const Touch& touch) {
    // dragging stays false until moveDrag sees the threshold crossed; the tracker's first sample
    // is a zero delta at the touch's time.
    m_drag = Drag{};
    m_drag.touchId = touch.id;
    m_drag.startWindowPoint = touch.windowPoint;
    m_drag.startOffset = contentOffset();
    // Captured at the start, so every delta in this drag uses the same mapping.
    m_drag.windowToOwn = transformToRoot().inverted();
    m_drag.tracker.addSample(touch.timestampMs, QPointF());
}

QPointF ScrollView::ownDelta(const QPointF& windowPoint) const {
    return m_drag.windowToOwn.map(windowPoint) - m_drag.windowToOwn.map(m_drag.startWindowPoint);
}

void ScrollView::moveDrag(const Touch& touch) {
    const QPointF delta = ownDelta(touch.windowPoint);
    m_drag.tracker.addSample(touch.timestampMs, delta);
    if (!m_drag.dragging) {
        if (!wouldDragForDelta(delta)) {
            return;
        }
        m_drag.dragging = true;
        if (m_directionalLock) {
            // A clearly sideways or upright start keeps the drag on that axis.
            m_drag.lockY = std::abs(delta.x()) > 2 * std::abs(delta.y());
            m_drag.lockX = std::abs(delta.y()) > 2 * std::abs(delta.x());
        }
        showIndicators();
        QPointer<ScrollView> self(this);
        if (delegate()) {
            delegate()->scrollViewWillBeginDragging(this);
        }
        // The delegate may destroy the view or end the drag in scrollViewWillBeginDragging; either
        // stops this move.
        if (!self || !m_drag.dragging) {
            return;
        }
    }
    // The offset moves against the finger. The delta counts from the touch's start, so the first
    // dragging move catches up the threshold distance too.
    QPointF target = m_drag.startOffset - delta;
    if (m_drag.lockX || !canScrollHorizontally()) {
        target.setX(m_drag.startOffset.x());
    }
    if (m_drag.lockY || !canScrollVertically()) {
        target.setY(m_drag.startOffset.y());
    }
    moveTo(limits().rubberBanded(target, m_bounces));
}

// Per axis, speeds under 100 become 0 and higher ones are capped at 4000. Axes that are locked or
// cannot scroll get 0.
QPointF ScrollView::releaseVelocity(qint64 releaseMs) const {
    // The offset moves against the finger.
    QPointF velocity = -m_drag.tracker.velocityAt(releaseMs);
    auto limit = [](qreal v) {
        return std::abs(v) < kMinimumFlingSpeed
                   ? 0.0
                   : std::clamp(v, -kMaximumFlingSpeed, kMaximumFlingSpeed);
    };
    velocity = QPointF(limit(velocity.x()), limit(velocity.y()));
    if (m_drag.lockX || !canScrollHorizontally()) {
        velocity.setX(0);
    }
    if (m_drag.lockY || !canScrollVertically()) {
        velocity.setY(0);
    }
    return velocity;
}

QPointF ScrollView::restingOffset(const QPointF& velocity) const {
    const ScrollLimits bounds = limits();
    const QPointF now = contentOffset();
    // Without paging, the offset travels velocity times 0.35 and is clamped; e.g. 4000 becomes
    // 1400 points.
    if (!m_pagingEnabled) {
        return bounds.clamped(now + velocity * kFlingReach);
    }
    const QPointF low = bounds.minimum();
    const QPointF high = bounds.maximum();
    // A page is the view's size; an axis that cannot scroll is only clamped.
    const QSizeF page = bounds.viewSize;
    QPointF target = bounds.clamped(now);
    if (canScrollHorizontally()) {
        target.setX(ScrollLimits::pageStop(now.x(), velocity.x(), page.width(), low.x(), high.x()));
    }
    if (canScrollVertically()) {
        target.setY(
            ScrollLimits::pageStop(now.y(), velocity.y(), page.height(), low.y(), high.y()));
    }
    return target;
}

void ScrollView::endDrag(const Touch* releasing) {
    if (releasing) {
        // The release point is added as a sample, so the velocity includes the final motion.
        m_drag.tracker.addSample(releasing->timestampMs, ownDelta(releasing->windowPoint));
    }
    const bool wasDragging = m_drag.dragging;
    // Cancelled touches, and touches that never crossed the threshold, get zero velocity.
    const QPointF velocity =
        wasDragging && releasing ? releaseVelocity(releasing->timestampMs) : QPointF();
    m_drag = Drag{};
    if (!wasDragging) {
        // A touch that never dragged still settles, e.g. after it caught a deceleration while the
        // content was past an edge.
        settle();
        return;
    }
    const QPointF now = contentOffset();
    const QPointF target = restingOffset(velocity);
    // No deceleration when the content already rests at its target, e.g. after a slow release
    // inside the limits without paging.
    const bool decelerate = target != now;
    QPointer<ScrollView> self(this);
    if (delegate()) {
        delegate()->scrollViewDidEndDraggingWillDecelerate(this, decelerate);
    }
    if (!self) {
        return;
    }
    // The delegate may have started its own scroll (custom paging); that one wins.
    if (!decelerate || m_animationKind != AnimationKind::None) {
        hideIndicatorsSoon();
        return;
    }
    if (delegate()) {
        delegate()->scrollViewWillBeginDecelerating(this);
    }
    // The delegate may also start its own scroll in scrollViewWillBeginDecelerating.
    if (!self || m_animationKind != AnimationKind::None) {
        return;
    }
    const qreal speed = std::hypot(velocity.x(), velocity.y());
    const qreal distance = QLineF(now, target).length();
    // The ease-out curve starts at three times its mean speed; match the finger's speed.
    const double seconds =
        m_pagingEnabled || speed <= 0 ? kSnapSeconds : std::clamp(3 * distance / speed, 0.2, 1.5);
    animateOffset(AnimationKind::Decelerate, target, seconds, [this] {
        hideIndicatorsSoon();
        if (delegate()) {
            delegate()->scrollViewDidEndDecelerating(this);
        }
    });
}

void ScrollView::settle() {
    // When ScrollZoom reports a bounce back into the zoom limits, nothing more is done here.
    if (m_zoom->bounceBackIntoLimits()) {
        return;
    }
    // With paging and no speed, the target is the nearest page.
    const QPointF target = m_pagingEnabled ? restingOffset({}) : limits().clamped(contentOffset());
    if (target != contentOffset()) {
        animateOffset(AnimationKind::Scroll, target, kSnapSeconds,
                      [this] { hideIndicatorsSoon(); });
    } else {
        hideIndicatorsSoon();
    }
}

// Zooming ----------------------------------------------------------------------------------------

bool ScrollView::isZooming() const {
    return m_zoom->isPinching();
}

void ScrollView::setZoomScaleAnimated(qreal scale, bool animated) {
    m_zoom->setZoomScaleAnimated(scale, animated);
}

void ScrollView::zoomToRectAnimated(const QRectF& rect, bool animated) {
    m_zoom->zoomToRectAnimated(rect, animated);
}

// Animations -------------------------------------------------------------------------------------

void ScrollView::runAnimation(AnimationKind kind, double seconds,
                              const std::function<void(qreal)>& step, std::function<void()> done) {
    // Stopping first means the replaced animation's done never runs, so its delegate end call is
    // dropped.
    m_animator->stop();
    m_animationKind = kind;
    m_animator->run(seconds, step, [this, done = std::move(done)] {
        // The kind is cleared before done runs, so done's callbacks see no animation and may start
        // a new one.
        m_animationKind = AnimationKind::None;
        if (done) {
            done();
        }
    });
}

void ScrollView::stopAnimation() {
    m_animator->stop();
    m_animationKind = AnimationKind::None;
}

void ScrollView::animateOffset(AnimationKind kind, const QPointF& to, double seconds,
                               std::function<void()> done) {
    // Each step interpolates linearly in the eased t; e.g. from y 0 to 480, t 0.5 gives 240.
    const QPointF from = contentOffset();
    showIndicators();
    runAnimation(
        kind, seconds, [this, from, to](qreal t) { moveTo(from + (to - from) * t); },
        std::move(done));
}

bool ScrollView::scrollToTopInView(View* root) {
    QList<ScrollView*> found;
    collectScrollsToTop(root, found);
    // With no candidate, or with several, nothing scrolls.
    if (found.size() != 1) {
        return false;
    }
    ScrollView* view = found.first();
    if (view->delegate() && !view->delegate()->scrollViewShouldScrollToTop(view)) {
        return false;
    }
    // Only y goes to the top; x stays where it is.
    const QPointF top(view->contentOffset().x(), view->minimumContentOffset().y());
    view->animateOffset(AnimationKind::ScrollToTop, top, kScrollSeconds, [view] {
        view->hideIndicatorsSoon();
        if (view->delegate()) {
            view->delegate()->scrollViewDidScrollToTop(view);
        }
    });
    return true;
}

// Indicators -------------------------------------------------------------------------------------

void ScrollView::showIndicators() {
    // Stopping the linger timer keeps an earlier hide from cutting off this scroll's bars.
    m_indicatorTimer->stop();
    m_indicatorsShown = true;
    updateIndicators();
}

void ScrollView::hideIndicatorsSoon() {
    // With instant animations the bars hide at once instead of lingering.
    if (Animation::isInstant()) {
        m_indicatorTimer->stop();
        m_indicatorsShown = false;
        updateIndicators();
    } else {
        m_indicatorTimer->start(kIndicatorLingerMs);
    }
}

void ScrollView::updateIndicators() {
    const ScrollLimits bounds = limits();
    const QRectF visible = this->bounds();
    // Each bar needs the shown flag, its own setting and real overflow; alwaysBounce alone brings
    // no bar. Both flags are computed first so each bar knows whether the other shares the corner.
    const bool horizontal =
        m_indicatorsShown && m_showsHorizontalIndicator && bounds.overflowsHorizontally();
    const bool vertical =
        m_indicatorsShown && m_showsVerticalIndicator && bounds.overflowsVertically();
    const QPointF low = bounds.minimum();
    const QPointF high = bounds.maximum();
    const QMarginsF& inset = m_contentInset;
    m_verticalIndicator->setVisible(vertical);
    if (vertical) {
        m_verticalIndicator->setBar(ScrollIndicator::barFor(
            Qt::Vertical, visible, m_contentSize.height() + inset.top() + inset.bottom(), low.y(),
            high.y(), horizontal));
    }
    m_horizontalIndicator->setVisible(horizontal);
    if (horizontal) {
        m_horizontalIndicator->setBar(ScrollIndicator::barFor(
            Qt::Horizontal, visible, m_contentSize.width() + inset.left() + inset.right(), low.x(),
            high.x(), vertical));
    }
}

}  // namespace platform
