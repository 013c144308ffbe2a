/*
 * Adds a report of each one-finger touch start to the base class's pan and zoom handling.
 */
#include "factory/tools/TouchBeganTapView.h"

TouchBeganTapView::TouchBeganTapView(const QRectF& frame, QObject* parent)
    : TapDetectingView(frame, parent) {}

void TouchBeganTapView::oneFingerTouchBeganWithEvent(const TapTouchList& touches,
                                                     const TapTouchEvent& event) {
    TapDetectingView::oneFingerTouchBeganWithEvent(touches, event);
    // The base class handles the touch first. The delegate hears only when one is set and the list
    // is non-empty, and gets the first touch's location.
    if (TapDetectingViewDelegate* listener = delegate(); listener && !touches.isEmpty()) {
        listener->tapDetectingViewGotTouchBeganAtPoint(this, touches.first().location);
    }
}
