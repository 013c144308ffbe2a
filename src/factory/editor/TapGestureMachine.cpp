/*
 * Implements the gesture rules. The touches on the canvas are kept in m_touches by id; each event
 * updates them and builds the full event, and touchesEnded decides from the flags and finger
 * counts which tap, if any, to report. Single taps are only scheduled here and are reported later
 * by advanceTo. Cancelling clears every touch, so later events of that gesture find no known id
 * and are dropped. The pan, pinch and double-tap zoom all work through the host's zoom hook and
 * the current middle point, and each updates that point only after the hook has run.
 */
#include "factory/editor/TapGestureMachine.h"

#include <QLineF>

#include <algorithm>

QPointF midpointBetweenPoints(const QPointF& a, const QPointF& b) {
    return QPointF((a.x() + b.x()) * 0.5, (a.y() + b.y()) * 0.5);
}

TapTouchEvent TapGestureMachine::eventWith(const TapTouchList& changed) {
    // The changed touches carry the new positions; the resting ones keep theirs.
    for (const TapTouch& touch : changed) {
        // Changed touches whose id is not known are left out of the event.
        for (TapTouch& known : m_touches) {
            if (known.id == touch.id) {
                known = touch;
            }
        }
    }
    return TapTouchEvent{m_touches};
}

void TapGestureMachine::touchesBegan(const TapTouchList& touches) {
    // Any touch coming down drops a pending single tap, which is how a double tap reports no
    // single tap.
    m_singleTapDue.reset();
    for (const TapTouch& touch : touches) {
        bool known = false;
        for (const TapTouch& other : std::as_const(m_touches)) {
            // Ids that are already known are not added twice.
            known = known || other.id == touch.id;
        }
        if (!known) {
            m_touches.append(touch);
        }
    }
    const TapTouchEvent event = eventWith(touches);
    if (m_touches.size() == 1) {
        m_mouseSwiped = false;
        m_lastPoint = m_touches.first().location;
    }
    if (m_touches.size() > 1) {
        m_multipleTouches = true;
        if (m_touches.size() > 2) {
            m_twoFingerTapIsPossible = false;
        }
    }
    // The began hook runs for every began event, whatever the number of fingers.
    m_host.oneFingerTouchBeganWithEvent(touches, event);
}

void TapGestureMachine::touchesMoved(const TapTouchList& touches) {
    TapTouchList ours;
    for (const TapTouch& touch : touches) {
        for (const TapTouch& known : std::as_const(m_touches)) {
            if (known.id == touch.id) {
                ours.append(touch);
            }
        }
    }
    if (ours.isEmpty()) {
        return;  // fingers of a cancelled gesture
    }
    const TapTouchEvent event = eventWith(ours);
    // Once a second finger has come down, multipleTouches stays set until the gesture resets. A
    // finger left alone after its partner lifts therefore drives neither pan nor pinch.
    if (!m_multipleTouches) {
        m_host.oneFingerMoveWithEvent(ours, event);
    } else if (event.viewTouches.size() >= 2) {
        m_host.twoFingersMoveWithEvent(ours, event);
    }
}

void TapGestureMachine::touchesEnded(const TapTouchList& touches, double now) {
    TapTouchList ended;
    for (const TapTouch& touch : touches) {
        for (const TapTouch& known : std::as_const(m_touches)) {
            if (known.id == touch.id) {
                ended.append(touch);
            }
        }
    }
    if (ended.isEmpty()) {
        return;  // fingers of a cancelled gesture
    }
    // The event is built before the ended touches are removed, so viewCount counts the fingers
    // that were on the canvas, and allEnded means this event lifts all of them.
    const TapTouchEvent event = eventWith(ended);
    m_touches.removeIf([&ended](const TapTouch& touch) {
        return std::any_of(ended.cbegin(), ended.cend(),
                           [&touch](const TapTouch& end) { return end.id == touch.id; });
    });
    const qsizetype viewCount = event.viewTouches.size();
    const bool allEnded = ended.size() == viewCount;
    const auto reset = [this] {
        m_twoFingerTapIsPossible = true;
        m_multipleTouches = false;
    };

    if (!m_multipleTouches) {
        const TapTouch& touch = ended.first();
        m_tapLocation = touch.location;
        if (touch.tapCount == 1) {
            // For example, a finger lifted at now = 2.0 makes the tap due at 2.35, unless a touch
            // comes down first.
            m_singleTapDue = now + kSingleTapDelaySeconds;
        } else if (touch.tapCount == 2) {
            m_currentMiddlePoint = m_tapLocation;
            // The second tap is reported at once; the first tap's pending report was already
            // dropped by touchesBegan.
            m_host.handleDoubleTap();
        }
        m_host.oneFingerTouchEndedWithEvent(ended, event);
        if (allEnded) {
            reset();
        }
    } else if (!m_twoFingerTapIsPossible) {
        // Three or more fingers came down, so no tap is reported; the flags reset only when the
        // last finger leaves.
        if (allEnded) {
            reset();
        }
    } else if (viewCount == 2 && allEnded) {
        // Both fingers lifted together.
        const TapTouch& first = event.viewTouches[0];
        const TapTouch& second = event.viewTouches[1];
        if (first.tapCount == 1 && second.tapCount == 1) {
            m_tapLocation = midpointBetweenPoints(first.location, second.location);
            m_currentMiddlePoint = m_tapLocation;
            // A pinch sets isMoving, so lifting after a pinch reports no tap and only clears the
            // flag.
            if (m_isMoving) {
                m_isMoving = false;
            } else {
                m_host.handleTwoFingerTap();
            }
        }
        reset();
    } else if (ended.size() == 1 && !allEnded) {
        // The first of two fingers lifted.
        const TapTouch& touch = ended.first();
        if (touch.tapCount == 1) {
            m_tapLocation = touch.location;
            // Setting this makes a later pinch record its starting distance again.
            m_twoFingerTouchStart = true;
            if (!m_isMoving) {
                m_host.handleTwoFingerTap();
            }
            m_isMoving = false;
        } else {
            // A repeated tap by one of the fingers rules out a two-finger tap for the rest of the
            // gesture.
            m_twoFingerTapIsPossible = false;
        }
    } else if (ended.size() == 1 && allEnded) {
        // The last finger lifted.
        const TapTouch& touch = ended.first();
        if (touch.tapCount == 1) {
            if (m_isMoving) {
                m_isMoving = false;
            } else {
                // The tap lands between the two fingers' lift points; for example, (10,10) and
                // (30,50) give (20,30).
                m_tapLocation = midpointBetweenPoints(m_tapLocation, touch.location);
                m_host.handleTwoFingerTap();
            }
        }
        reset();
    } else if (allEnded) {
        reset();
    }
    // Every lift makes the next pan or pinch start by recording only, so the picture does not jump
    // by the distance the fingers moved between gestures.
    m_twoFingerTouchStart = true;
    m_oneFingerTouchStart = true;
}

void TapGestureMachine::touchesCancelled(const TapTouchList& touches) {
    (void)touches;
    endGesture();
}

void TapGestureMachine::endGesture() {
    // Clearing the touches is what makes the remaining events of a cancelled gesture ignored.
    m_touches.clear();
    m_singleTapDue.reset();
    m_twoFingerTapIsPossible = true;
    m_multipleTouches = false;
    m_isMoving = false;
    m_twoFingerTouchStart = true;
    m_oneFingerTouchStart = true;
}

void TapGestureMachine::advanceTo(double now) {
    if (m_singleTapDue && now >= *m_singleTapDue) {
        // The due time is cleared before the hook runs, so the tap is reported once even if the
        // hook reenters.
        m_singleTapDue.reset();
        m_host.handleSingleTap();
    }
}

void TapGestureMachine::panWithTouches(const TapTouchList& touches) {
    if (touches.isEmpty()) {
        return;
    }
    const QPointF location = touches.first().location;
    if (m_oneFingerTouchStart) {
        // The first move only records the finger: the picture follows from the next one.
        m_currentMiddlePoint = location;
        m_oneFingerTouchStart = false;
        return;
    }
    // With times 1 the picture only shifts by the finger's move. For example, middle (100,100),
    // finger at (110,95) and frame x 0 give a new x of 110 - 100 = 10.
    m_host.zoomAndMoveWithMiddlePointWithTimes(location, 1.0);
    m_currentMiddlePoint = location;
}

void TapGestureMachine::pinchWithEvent(const TapTouchEvent& event) {
    // The flag is set before any check, so a pinch move with unusable fingers still suppresses the
    // two-finger tap on lift.
    m_isMoving = true;
    if (event.viewTouches.size() < 2) {
        return;
    }
    // Further fingers are ignored: the first two pinch.
    const TapTouch& first = event.viewTouches[0];
    const TapTouch& second = event.viewTouches[1];
    if (first.tapCount != 1 || second.tapCount != 1) {
        return;
    }
    const double distance = QLineF(first.location, second.location).length();
    const QPointF middle = midpointBetweenPoints(first.location, second.location);
    if (m_twoFingerTouchStart) {
        m_twoFingerTouchStart = false;
        m_currentMiddlePoint = middle;
        m_currentDistance = distance;
        return;
    }
    // The factor is the ratio of distances since the last move; for example, 100 to 120 gives 1.2.
    // A zero previous distance gives 1, which avoids a division by zero.
    const double factor = m_currentDistance > 0 ? distance / m_currentDistance : 1.0;
    m_currentDistance = distance;
    m_host.zoomAndMoveWithMiddlePointWithTimes(middle, factor);
    m_currentMiddlePoint = middle;
}

void TapGestureMachine::zoomAboutTapLocation() {
    // With the previous middle point equal to the tap, zoomedFrame scales about the tap: frame
    // (0,0,200,200) and tap (50,50) give (-25,-25,300,300).
    m_currentMiddlePoint = m_tapLocation;
    m_host.zoomAndMoveWithMiddlePointWithTimes(m_tapLocation, kDoubleTapZoom);
}

QRectF TapGestureMachine::zoomedFrame(const QRectF& frame, const QPointF& middlePoint,
                                      const QPointF& previousMiddlePoint, double times) {
    const double width = frame.width() * times;
    const double height = frame.height() * times;
    // The frame is kept only when both sides would be that small: 150×150 at 0.5 stays put, while
    // 300×80 at 1 still moves.
    if (width <= kMinimumSide && height <= kMinimumSide) {
        return frame;
    }
    // The offset of the previous middle point inside the frame scales by times. For example, frame
    // (0,0,200,100), previous (50,50), middle (60,50) and times 2 give (-40,-50,400,200).
    const double x = middlePoint.x() - (previousMiddlePoint.x() - frame.x()) * times;
    const double y = middlePoint.y() - (previousMiddlePoint.y() - frame.y()) * times;
    return QRectF(x, y, width, height);
}
