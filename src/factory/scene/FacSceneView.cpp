/*
 * Turns finger moves on the scene canvas into pan, zoom and turn. Both handlers keep their
 * per-gesture state in the base's gesture machine: start flags, the last midpoint and the last
 * finger distance. Pan and zoom go through the base's zoomAndMoveWithMiddlePointWithTimes. The
 * turn is applied to the view transform, and this class keeps the start points and the summed
 * angle.
 */
#include "factory/scene/FacSceneView.h"

#include <QTransform>

#include <cmath>
#include <numbers>

#include "platform/ui/ImageView.h"

FacSceneView::FacSceneView(const QRectF& frame, QObject* parent)
    : TapDetectingView(frame, parent) {}

double FacSceneView::lineAngle(const QPointF& p0, const QPointF& p1) {
    // With p0 = (0, 1) and p1 = (0, 0), the result is atan2(1, 0) = pi/2.
    return std::atan2(p0.y() - p1.y(), p0.x() - p1.x());
}

double FacSceneView::wrappedAngle(double angle) {
    constexpr double kTurn = 2 * std::numbers::pi;
    // fmod keeps the sign of its input. For example, 3pi/2 stays 3pi/2 and is then shifted to
    // -pi/2, while -pi is shifted to pi, so the result lies in (-pi, pi].
    angle = std::fmod(angle, kTurn);
    if (angle > std::numbers::pi) {
        angle -= kTurn;
    } else if (angle <= -std::numbers::pi) {
        angle += kTurn;
    }
    return angle;
}

void FacSceneView::oneFingerMoveWithEvent(const TapTouchList& touches, const TapTouchEvent&) {
    if (touches.isEmpty()) {
        return;
    }
    TapGestureMachine& state = gesture();
    state.setMouseSwiped(true);
    const QPointF location = touches.first().location;
    // The first move only records where the finger is; each later move is passed on at scale 1
    // against the midpoint recorded the move before.
    if (state.oneFingerTouchStart()) {
        state.setOneFingerTouchStart(false);
    } else {
        zoomAndMoveWithMiddlePointWithTimes(location, 1.0);
    }
    state.setCurrentMiddlePoint(location);
}

void FacSceneView::twoFingersMoveWithEvent(const TapTouchList&, const TapTouchEvent& event) {
    TapGestureMachine& state = gesture();
    state.setIsMoving(true);
    // Only a move with exactly two touches, each a single tap, zooms or turns; any other move only
    // marks the gesture as moving.
    if (event.viewTouches.size() != 2) {
        return;
    }
    for (const TapTouch& touch : event.viewTouches) {
        if (touch.tapCount != 1) {
            return;
        }
    }
    const QPointF p0 = event.viewTouches[0].location;
    const QPointF p1 = event.viewTouches[1].location;
    const double distance = distanceBetweenPointAndPoint(p0, p1);
    const QPointF mid = midpointBetweenPoints(p0, p1);
    if (state.twoFingerTouchStart()) {
        // Fingers that came down at one point give no length to scale by and no line to turn
        // with: the gesture starts at the first move that parts them.
        if (distance <= 0) {
            return;
        }
        state.setTwoFingerTouchStart(false);
        state.setCurrentMiddlePoint(mid);
        state.setCurrentDistance(distance);
        m_currentPoint0 = p0;
        m_currentPoint1 = p1;
        m_prevAng = static_cast<float>(lineAngle(p0, p1));
        return;
    }
    if (distance <= 0 || state.currentDistance() <= 0) {
        return;
    }
    // The scale is the change in finger distance since the previous move; fingers going from 100
    // to 120 points apart give 1.2.
    const double times = distance / state.currentDistance();
    state.setCurrentDistance(distance);
    zoomAndMoveWithMiddlePointWithTimes(mid, times);

    m_prevAng = static_cast<float>(lineAngle(m_currentPoint0, m_currentPoint1));
    // Wrapping keeps a step across atan2's jump at plus or minus pi small. For example, going from
    // 179 degrees to -179 degrees is a raw -358 degrees, wrapped to +2 degrees.
    const double step = wrappedAngle(lineAngle(p0, p1) - m_prevAng);
    setViewTransform(QTransform(viewTransform()).rotateRadians(step));
    m_currentAng += static_cast<float>(step);
    state.setCurrentMiddlePoint(mid);
}
