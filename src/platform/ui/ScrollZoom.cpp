/*
 * Carries out a scroll view's zooming by scaling the delegate's zooming view and moving the
 * content offset so that an anchor point of that view stays where it shows. Requests, pinches and
 * bounce-backs all funnel into either zoomAbout, which applies the scale at once, or animateZoom,
 * which runs it on the scroll view's animator. Each step sets the scale through applyZoomScale,
 * recomputes the offset with offsetKeeping, moves the scroll view and tells the delegate
 * scrollViewDidZoom. A pinch must be started with beginPinch before movePinch and endPinch use its
 * stored anchor and starting distance.
 */
#include "platform/ui/ScrollZoom.h"

#include <QLineF>
#include <cmath>

namespace platform {

View* ScrollZoom::zoomingView() const {
    ScrollViewDelegate* delegate = m_scrollView->delegate();
    return delegate ? delegate->viewForZoomingInScrollView(m_scrollView) : nullptr;
}

bool ScrollZoom::canZoom() const {
    return m_scrollView->maximumZoomScale() > m_scrollView->minimumZoomScale() &&
           zoomingView() != nullptr;
}

// Taking the larger of the two limits keeps std::clamp's low bound from exceeding its high bound
// when the maximum is set below the minimum.
qreal ScrollZoom::upperLimit() const {
    return std::max(m_scrollView->minimumZoomScale(), m_scrollView->maximumZoomScale());
}

// The scale is recorded even without a zooming view. With bounds of 300x200 and scale 1.5, the
// content size becomes 450x300 and the centre is placed at origin + (225, 150).
void ScrollZoom::applyZoomScale(qreal scale) {
    m_scrollView->m_zoomScale = scale;
    View* view = zoomingView();
    if (!view) {
        return;
    }
    // Scale about the frame's top-left corner, which stays put.
    const QPointF origin = view->frame().topLeft();
    view->setViewTransform(QTransform::fromScale(scale, scale));
    const QSizeF size = view->bounds().size() * scale;
    view->setCenter(origin + QPointF(size.width() / 2, size.height() / 2));
    m_scrollView->setContentSize(size);
}

QPointF ScrollZoom::offsetKeeping(const QPointF& anchor, const QPointF& anchorAt,
                                  qreal scale) const {
    View* view = zoomingView();
    if (!view) {
        return m_scrollView->contentOffset();
    }
    const QPointF origin = view->frame().topLeft();
    // Worked example: origin (0,0), bounds top-left (0,0), anchor (100,50), scale 2 and anchorAt
    // (160,240) give (200,100) - (160,240) = (40,-140); callers clamp it to the limits when
    // needed.
    return origin + (anchor - view->bounds().topLeft()) * scale - anchorAt;
}

void ScrollZoom::setZoomScaleAnimated(qreal scale, bool animated) {
    ScrollView* sv = m_scrollView;
    // Without a zooming view only the stored scale changes, and no offset moves and no delegate
    // call is made.
    scale = std::clamp(scale, sv->minimumZoomScale(), upperLimit());
    View* view = zoomingView();
    if (!view) {
        sv->m_zoomScale = scale;
        return;
    }
    const QRectF bounds = sv->bounds();
    const QPointF anchorAt(bounds.width() / 2, bounds.height() / 2);
    // The anchor is the zooming view's point at the visible centre, and anchorAt is that centre
    // relative to the visible top-left, so the zoom keeps the middle of the screen fixed.
    const QPointF anchor = view->convertPointFromView(bounds.center(), sv);
    zoomAbout(scale, anchor, anchorAt, animated);
}

void ScrollZoom::zoomToRectAnimated(const QRectF& rect, bool animated) {
    View* view = zoomingView();
    // An empty rectangle would divide by zero below.
    if (!view || rect.isEmpty()) {
        return;
    }
    const QRectF bounds = m_scrollView->bounds();
    // The smaller ratio makes the whole rectangle fit: bounds of 320x480 and a rectangle of
    // 160x120 give min(2, 4) = 2.
    const qreal wanted = std::min(bounds.width() / rect.width(), bounds.height() / rect.height());
    const qreal scale = std::clamp(wanted, m_scrollView->minimumZoomScale(), upperLimit());
    zoomAbout(scale, rect.center(), QPointF(bounds.width() / 2, bounds.height() / 2), animated);
}

bool ScrollZoom::bounceBackIntoLimits() {
    ScrollView* sv = m_scrollView;
    const qreal scale = sv->zoomScale();
    const qreal low = sv->minimumZoomScale();
    const qreal high = sv->maximumZoomScale();
    if (!(scale < low || scale > high)) {
        return false;
    }
    View* view = zoomingView();
    if (!view) {
        return false;
    }
    const QRectF bounds = sv->bounds();
    const QPointF anchorAt(bounds.width() / 2, bounds.height() / 2);
    const QPointF anchor = view->convertPointFromView(bounds.center(), sv);
    animateZoom(std::clamp(scale, low, high), anchor, anchorAt,
                ScrollView::AnimationKind::ZoomBounce);
    return true;
}

void ScrollZoom::zoomAbout(qreal scale, const QPointF& anchor, const QPointF& anchorAt,
                           bool animated) {
    ScrollView* sv = m_scrollView;
    if (animated) {
        animateZoom(scale, anchor, anchorAt, ScrollView::AnimationKind::Zoom);
        return;
    }
    // A running scroll or zoom animation is stopped first so that its later frames do not
    // overwrite the jump.
    if (sv->m_animationKind != ScrollView::AnimationKind::None) {
        sv->stopAnimation();
    }
    applyZoomScale(scale);
    sv->moveTo(sv->limits().clamped(offsetKeeping(anchor, anchorAt, scale)));
    if (sv->delegate()) {
        sv->delegate()->scrollViewDidZoom(sv);
    }
}

// Pinching ---------------------------------------------------------------------------------------

bool ScrollZoom::pinchUsesTouch(int touchId) const {
    return m_pinch.active && (touchId == m_pinch.firstId || touchId == m_pinch.secondId);
}

void ScrollZoom::beginPinch(int firstId, int secondId, const QHash<int, QPointF>& touches) {
    ScrollView* sv = m_scrollView;
    View* view = zoomingView();
    const QPointF a = touches.value(firstId);
    const QPointF b = touches.value(secondId);
    m_pinch = Pinch{};
    m_pinch.active = true;
    m_pinch.firstId = firstId;
    m_pinch.secondId = secondId;
    // The distance is floored at 1 so that movePinch never divides by zero when both touches start
    // at the same point.
    m_pinch.startDistance = std::max<qreal>(1, QLineF(a, b).length());
    m_pinch.startScale = sv->zoomScale();
    const QPointF middle = sv->convertPointFromView((a + b) / 2, nullptr);
    // Touches are window points; after conversion into the scroll view, subtracting the content
    // offset makes the midpoint relative to the visible top-left corner.
    m_pinch.anchorAt = middle - sv->contentOffset();
    m_pinch.anchor = view->convertPointFromView(middle, sv);
    sv->showIndicators();
}

void ScrollZoom::movePinch(const QHash<int, QPointF>& touches) {
    ScrollView* sv = m_scrollView;
    const QPointF a = touches.value(m_pinch.firstId);
    const QPointF b = touches.value(m_pinch.secondId);
    // Scale follows the ratio of finger distances: starting at scale 1 with fingers 100 apart,
    // moving them to 150 apart gives 1.5.
    qreal scale = m_pinch.startScale * QLineF(a, b).length() / m_pinch.startDistance;
    const qreal low = sv->minimumZoomScale();
    const qreal high = upperLimit();
    if (!sv->bouncesZoom()) {
        scale = std::clamp(scale, low, high);
    } else if (scale > high) {
        // Resistance example: with a limit of 2, a raw scale of 8 becomes 2 * sqrt(4) = 4; below a
        // minimum of 1, a raw 0.25 becomes 0.5. The 1e-3 floor keeps the ratio positive.
        scale = high * std::sqrt(scale / high);  // resists past the limits, springs back later
    } else if (scale < low) {
        scale = low * std::sqrt(std::max<qreal>(scale, 1e-3) / low);
    }
    // The anchor stays fixed while anchorAt follows the fingers, so moving both fingers together
    // also pans the content.
    m_pinch.anchorAt = sv->convertPointFromView((a + b) / 2, nullptr) - sv->contentOffset();
    applyZoomScale(scale);
    const QPointF offset = offsetKeeping(m_pinch.anchor, m_pinch.anchorAt, scale);
    sv->moveTo(sv->bounces() ? offset : sv->limits().clamped(offset));
    if (sv->delegate()) {
        sv->delegate()->scrollViewDidZoom(sv);
    }
}

void ScrollZoom::endPinch() {
    // The pinch is copied and cleared before animating so that isPinching is already false, while
    // its anchor still drives the spring back; even an in-limits scale runs this animation and
    // ends with the zoom-ended callback.
    const Pinch pinch = m_pinch;
    m_pinch = Pinch{};
    animateZoom(
        std::clamp(m_scrollView->zoomScale(), m_scrollView->minimumZoomScale(), upperLimit()),
        pinch.anchor, pinch.anchorAt, ScrollView::AnimationKind::ZoomBounce);
}

void ScrollZoom::animateZoom(qreal toScale, const QPointF& anchor, const QPointF& anchorAt,
                             ScrollView::AnimationKind kind) {
    ScrollView* sv = m_scrollView;
    View* view = zoomingView();
    if (!view) {
        return;
    }
    const qreal fromScale = sv->zoomScale();
    const QPointF fromOffset = sv->contentOffset();
    ScrollLimits zoomed = sv->limits();
    // The target offset is clamped against the content size after the zoom, since the current
    // content size still reflects the starting scale.
    zoomed.contentSize = view->bounds().size() * toScale;
    const QPointF toOffset = zoomed.clamped(offsetKeeping(anchor, anchorAt, toScale));
    sv->showIndicators();
    auto done = [this, sv] {
        sv->hideIndicatorsSoon();
        if (sv->delegate()) {
            sv->delegate()->scrollViewDidEndZoomingWithViewAtScale(sv, zoomingView(),
                                                                   sv->zoomScale());
        }
    };
    sv->runAnimation(
        kind, ScrollView::kSnapSeconds,
        [this, sv, fromScale, toScale, fromOffset, toOffset](qreal t) {
            // Scale and offset are interpolated linearly by the same animation fraction t, so the
            // anchor lands in place only at the end.
            applyZoomScale(fromScale + (toScale - fromScale) * t);
            sv->moveTo(fromOffset + (toOffset - fromOffset) * t);
            if (sv->delegate()) {
                sv->delegate()->scrollViewDidZoom(sv);
            }
        },
        std::move(done));
}

}  // namespace platform
