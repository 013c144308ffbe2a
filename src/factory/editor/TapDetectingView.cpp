/*
 * Adapts platform touches to TapGestureMachine. Each touch handler converts the touches into this
 * view's coordinates, feeds them to the machine, and then rearms a single-shot timer to the
 * machine's pending single-tap time, so a tap is reported from the timer on this view's own clock.
 * The machine calls back into the hooks below. By default these pan, pinch and double-tap-zoom the
 * tap subview through zoomedFrame, and pass the taps to the delegate when one is set.
 */
#include "factory/editor/TapDetectingView.h"

#include <QLineF>

#include <cmath>

#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"

using namespace platform;

TapDetectingView::TapDetectingView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(true);
    // The clock starts with the view, so now() gives seconds since construction, which is the
    // scale singleTapDueAt is kept in.
    m_clock.start();
    m_singleTapTimer.setSingleShot(true);
    m_singleTapTimer.setTimerType(Qt::PreciseTimer);
    // Advancing first reports a due tap, which clears the due time, so the following call stops
    // the timer. If the timer fired early, the tap stays pending and the timer is rearmed for the
    // rest.
    connect(&m_singleTapTimer, &QTimer::timeout, this, [this] {
        m_gesture.advanceTo(now());
        followSingleTapDue();
    });
}

TapDetectingView::~TapDetectingView() {
    if (m_tapSubview) {
        m_tapSubview->setImage(QImage());
    }
}

void TapDetectingView::setTapSubview(ImageView* tapSubview) {
    // Returning on the same view keeps it from being deleted as if it were the old one.
    if (tapSubview == m_tapSubview) {
        return;
    }
    if (ImageView* old = m_tapSubview) {
        old->removeFromSuperview();
        old->deleteLater();
    }
    m_tapSubview = tapSubview;
    if (tapSubview) {
        tapSubview->setParent(this);
    }
}

double TapDetectingView::distanceBetweenPointAndPoint(const QPointF& a, const QPointF& b) {
    return QLineF(a, b).length();
}

double TapDetectingView::now() const {
    return double(m_clock.elapsed()) / 1000.0;
}

void TapDetectingView::followSingleTapDue() {
    const std::optional<double> due = m_gesture.singleTapDueAt();
    if (!due) {
        m_singleTapTimer.stop();
        return;
    }
    // Rounding up to whole milliseconds keeps the timer from firing before the due time; for
    // example, 0.3504 s left gives a 351 ms timer. Clamping at zero fires at once when the due
    // time has already passed.
    const double remaining = std::max(0.0, *due - now());
    m_singleTapTimer.start(int(std::ceil(remaining * 1000.0)));
}

TapTouchList TapDetectingView::tapTouches(const TouchList& touches) const {
    TapTouchList list;
    list.reserve(touches.size());
    for (const Touch& touch : touches) {
        list.append(TapTouch{touch.id, touch.locationInView(this),
                             touch.previousLocationInView(this), touch.tapCount});
    }
    return list;
}

void TapDetectingView::touchesBegan(const TouchList& touches) {
    // touchesBegan clears any pending single tap, so rearming here stops the timer when a second
    // touch comes down.
    m_gesture.touchesBegan(tapTouches(touches));
    followSingleTapDue();
}

void TapDetectingView::touchesMoved(const TouchList& touches) {
    // There is no rearm here because moving never changes the due time.
    m_gesture.touchesMoved(tapTouches(touches));
}

void TapDetectingView::touchesEnded(const TouchList& touches) {
    m_gesture.touchesEnded(tapTouches(touches), now());
    followSingleTapDue();
}

void TapDetectingView::touchesCancelled(const TouchList& touches) {
    m_gesture.touchesCancelled(tapTouches(touches));
    followSingleTapDue();
}

void TapDetectingView::oneFingerMoveWithEvent(const TapTouchList& touches,
                                              const TapTouchEvent& event) {
    // Only the changed touches are passed, and the pan follows the first of them.
    m_gesture.panWithTouches(touches);
}

void TapDetectingView::twoFingersMoveWithEvent(const TapTouchList& touches,
                                               const TapTouchEvent& event) {
    // The pinch reads the whole event, resting fingers included, because the distance needs both
    // fingers.
    m_gesture.pinchWithEvent(event);
}

void TapDetectingView::zoomAndMoveWithMiddlePointWithTimes(const QPointF& middlePoint,
                                                           double times) {
    if (!m_tapSubview) {
        return;
    }
    // The picture moves so that the point under the machine's current middle point lands under
    // middlePoint; callers update the middle point after this returns.
    m_tapSubview->setFrame(TapGestureMachine::zoomedFrame(m_tapSubview->frame(), middlePoint,
                                                          m_gesture.currentMiddlePoint(), times));
}

void TapDetectingView::handleSingleTap() {
    if (TapDetectingViewDelegate* delegate = m_delegate.get()) {
        delegate->tapDetectingViewGotSingleTapAtPoint(this, m_gesture.tapLocation());
    }
}

void TapDetectingView::handleDoubleTap() {
    // The zoom runs inside an animation of kDoubleTapZoomSeconds; the delegate is told right after
    // the animation is started.
    Animation::animate(kDoubleTapZoomSeconds, [this] { m_gesture.zoomAboutTapLocation(); });
    if (TapDetectingViewDelegate* delegate = m_delegate.get()) {
        delegate->tapDetectingViewGotDoubleTapAtPoint(this, m_gesture.tapLocation());
    }
}

void TapDetectingView::handleTwoFingerTap() {
    if (TapDetectingViewDelegate* delegate = m_delegate.get()) {
        delegate->tapDetectingViewGotTwoFingerTapAtPoint(this, m_gesture.tapLocation());
    }
}
