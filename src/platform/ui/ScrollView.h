// ScrollView: a view whose bounds origin (the content offset) moves under the finger, standing in
// for the phone framework's scroll view. It drags, flings and decelerates, rubber-bands past the
// edges and bounces back, snaps to pages, pinch-zooms one subview and shows thin indicators
// while it moves.
//
// Touches: a touch on empty content reaches the scroll view through the views' default
// forwarding; it starts a drag once it moved more than kDragThreshold points in a direction the
// view can scroll. A touch that began on a control inside is taken over (shouldTakeOverTouch) on
// the same condition, unless a scroll view nearer the touch can scroll that way. The release
// speed (see VelocityTracker) decides the fling, so wheel turns, which arrive as quick drags,
// move a modest step.
//
// Animations are our own (ScrollAnimator: the offset moves every frame and scrollViewDidScroll
// follows); with Animation::isInstant() they jump to their end at once and the closing delegate
// call comes on the next pass of the event loop, as block-animation completions do.
//
// Zooming (see ScrollZoom) scales the delegate's viewForZoomingInScrollView about its frame's
// top-left corner and makes the content size the view's scaled size. Not reproduced:
// deceleration-rate choice, delaysContentTouches/canCancelContentTouches, overshooting bounces,
// indicator styles.
#pragma once

#include <QHash>
#include <QMarginsF>
#include <QPointer>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/ScrollLimits.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/VelocityTracker.h"
#include "platform/ui/View.h"

class QTimer;

namespace platform {

class ScrollAnimator;
class ScrollIndicator;
class ScrollZoom;

class ScrollView : public View {
    Q_OBJECT
public:
    static constexpr qreal kDragThreshold = 10;

    explicit ScrollView(const QRectF& frame = {}, QObject* parent = nullptr);
    ~ScrollView() override;

    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    ScrollViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate.reset(delegate); }

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF& size);
    QPointF contentOffset() const { return bounds().topLeft(); }
    void setContentOffset(const QPointF& offset);
    void setContentOffsetAnimated(const QPointF& offset, bool animated);
    QMarginsF contentInset() const { return m_contentInset; }
    void setContentInset(const QMarginsF& inset) { m_contentInset = inset; }
    // Scrolls as little as needed to show `rect` (content coordinates).
    void scrollRectToVisibleAnimated(const QRectF& rect, bool animated);

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool on) { m_alwaysBounceVertical = on; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool on) { m_alwaysBounceHorizontal = on; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalIndicator = shows; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalIndicator = shows; }
    bool isDirectionalLockEnabled() const { return m_directionalLock; }
    void setDirectionalLockEnabled(bool enabled) { m_directionalLock = enabled; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool on) { m_scrollsToTop = on; }

    // Zooming works while the delegate names a view and the maximum exceeds the minimum.
    qreal minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(qreal scale) { m_minimumZoomScale = scale; }
    qreal maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(qreal scale) { m_maximumZoomScale = scale; }
    qreal zoomScale() const { return m_zoomScale; }
    void setZoomScale(qreal scale) { setZoomScaleAnimated(scale, false); }
    void setZoomScaleAnimated(qreal scale, bool animated);
    // Zooms so that `rect` (in the zooming view's coordinates) fills the view, within the limits.
    void zoomToRectAnimated(const QRectF& rect, bool animated);
    bool bouncesZoom() const { return m_bouncesZoom; }
    void setBouncesZoom(bool bounces) { m_bouncesZoom = bounces; }

    bool isTracking() const { return !m_touches.isEmpty(); }
    bool isDragging() const { return m_drag.dragging; }
    bool isDecelerating() const { return m_animationKind == AnimationKind::Decelerate; }
    bool isZooming() const;
    bool isZoomBouncing() const { return m_animationKind == AnimationKind::ZoomBounce; }

    // The status-bar tap: scrolls the one shown scroll view under `root` whose scrollsToTop is on
    // (none when several are) to its top. True when one was scrolled.
    static bool scrollToTopInView(View* root);

    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;
    bool shouldTakeOverTouch(const Touch& touch) override;

protected:
    // Runs after the bounds changed (offset or size), before the delegate hears
    // scrollViewDidScroll.
    virtual void boundsDidChange() {}
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;
    // Whether a move of `delta` (own points) from a touch's start would start a drag.
    bool wouldDragForDelta(const QPointF& delta) const;

private:
    friend class ScrollZoom;
    // How long a snap back (to a page, into the edges, into the zoom limits) takes.
    static constexpr double kSnapSeconds = 0.3;
    enum class AnimationKind { None, Scroll, Decelerate, Zoom, ZoomBounce, ScrollToTop };
    struct Drag {
        std::optional<int> touchId;
        QPointF startWindowPoint;
        QPointF startOffset;
        QTransform windowToOwn;
        bool dragging = false;
        bool lockX = false;  // directional lock: this axis stays put
        bool lockY = false;
        VelocityTracker tracker;  // in own points from the start
    };
    struct Probe {  // a subview's touch watched for a take-over
        QPointF start;
        QPointF last;
    };

    void watchBounds();
    void moveTo(const QPointF& offset);
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    ScrollLimits limits() const;

    void finishTouches(const TouchList& touches, bool released);
    void beginDrag(const Touch& touch);
    void moveDrag(const Touch& touch);
    void endDrag(const Touch* releasing);
    QPointF ownDelta(const QPointF& windowPoint) const;
    QPointF releaseVelocity(qint64 releaseMs) const;
    QPointF restingOffset(const QPointF& velocity) const;
    void settle();

    void runAnimation(AnimationKind kind, double seconds, const std::function<void(qreal)>& step,
                      std::function<void()> done);
    void stopAnimation();
    void animateOffset(AnimationKind kind, const QPointF& to, double seconds,
                       std::function<void()> done);
    void showIndicators();
    void hideIndicatorsSoon();
    void updateIndicators();

    DelegatePointer<ScrollViewDelegate> m_delegate;
    QSizeF m_contentSize;
    QMarginsF m_contentInset;
    QRectF m_lastBounds;
    bool m_scrollEnabled = true;
    bool m_pagingEnabled = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_showsHorizontalIndicator = true;
    bool m_showsVerticalIndicator = true;
    bool m_directionalLock = false;
    bool m_scrollsToTop = true;
    qreal m_minimumZoomScale = 1;
    qreal m_maximumZoomScale = 1;
    qreal m_zoomScale = 1;
    bool m_bouncesZoom = true;

    QHash<int, QPointF> m_touches;  // the touches this view tracks, at their window points
    Drag m_drag;
    std::unique_ptr<ScrollZoom> m_zoom;
    QHash<int, Probe> m_probes;

    AnimationKind m_animationKind = AnimationKind::None;
    ScrollAnimator* m_animator = nullptr;

    bool m_indicatorsShown = false;
    ScrollIndicator* m_horizontalIndicator = nullptr;
    ScrollIndicator* m_verticalIndicator = nullptr;
    QTimer* m_indicatorTimer = nullptr;
};

}  // namespace platform
