// ScrollZoom: a scroll view's zooming. It pinches with two fingers (resisting past the scale
// limits while bouncesZoom is on, springing back on release), zooms to a scale or a rectangle on
// request, and brings a scale left outside the limits back. It scales the delegate's
// viewForZoomingInScrollView about that view's frame's top-left corner, makes the content size
// the view's scaled size, and moves the content offset so that the point under the fingers (or
// the visible centre) stays where it shows.
//
// Owned by its ScrollView, which keeps the scale and its limits and hands over its touches; the
// animations run on the scroll view's animator. Main thread only.
#pragma once

#include <QHash>
#include <QPointF>

#include "platform/ui/ScrollView.h"

namespace platform {

class ScrollZoom {
public:
    explicit ScrollZoom(ScrollView* scrollView) : m_scrollView(scrollView) {}

    View* zoomingView() const;
    // Whether a pinch would zoom: the delegate names a view and the maximum exceeds the minimum.
    bool canZoom() const;

    // The pinch follows two of the scroll view's touches (window points by touch id).
    bool isPinching() const { return m_pinch.active; }
    bool pinchUsesTouch(int touchId) const;
    void beginPinch(int firstId, int secondId, const QHash<int, QPointF>& touches);
    void movePinch(const QHash<int, QPointF>& touches);
    void endPinch();

    // Both keep the visible centre, or the rectangle's centre, in the middle of the view.
    void setZoomScaleAnimated(qreal scale, bool animated);
    void zoomToRectAnimated(const QRectF& rect, bool animated);
    // Animates a scale outside the limits back into them; false when there is nothing to do.
    bool bounceBackIntoLimits();

private:
    struct Pinch {
        bool active = false;
        int firstId = 0;
        int secondId = 0;
        qreal startDistance = 1;
        qreal startScale = 1;
        QPointF anchor;    // the zooming view's point under the fingers' midpoint
        QPointF anchorAt;  // where it shows, relative to the visible top-left corner
    };

    qreal upperLimit() const;
    void applyZoomScale(qreal scale);
    // The content offset that shows `anchor` (the zooming view's point) at `anchorAt`.
    QPointF offsetKeeping(const QPointF& anchor, const QPointF& anchorAt, qreal scale) const;
    void zoomAbout(qreal scale, const QPointF& anchor, const QPointF& anchorAt, bool animated);
    void animateZoom(qreal toScale, const QPointF& anchor, const QPointF& anchorAt,
                     ScrollView::AnimationKind kind);

    ScrollView* m_scrollView;
    Pinch m_pinch;
};

}  // namespace platform
