// TapDetectingViewDelegate: what a canvas tells its tool screen. Every method is optional; the
// defaults do nothing, which is what a screen that does not answer a message gets. The canvas
// base sends the three taps (at the tap's location); the canvases send the rest.
#pragma once

#include <QPointF>

class TapDetectingView;

class TapDetectingViewDelegate {
public:
    virtual ~TapDetectingViewDelegate() = default;

    virtual void tapDetectingViewGotSingleTapAtPoint(TapDetectingView* view,
                                                     const QPointF& tapPoint) {}
    virtual void tapDetectingViewGotDoubleTapAtPoint(TapDetectingView* view,
                                                     const QPointF& tapPoint) {}
    virtual void tapDetectingViewGotTwoFingerTapAtPoint(TapDetectingView* view,
                                                        const QPointF& tapPoint) {}
    virtual void tapDetectingViewGotTouchBeganAtPoint(TapDetectingView* view,
                                                      const QPointF& point) {}
    virtual void tapDetectingViewGotTouchEndAtPoint(TapDetectingView* view, const QPointF& point) {}
    virtual void tapDetectingViewGotImageChanged(TapDetectingView* view, const QPointF& point) {}
    virtual void setHasEdited() {}

protected:
    TapDetectingViewDelegate() = default;
    TapDetectingViewDelegate(const TapDetectingViewDelegate&) = default;
    TapDetectingViewDelegate& operator=(const TapDetectingViewDelegate&) = default;
};
