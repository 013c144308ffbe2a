/*
 * Turns desktop wheel, touchpad and modifier-key input into the steps of a pinch or into drags on
 * a TouchDispatcher. Alt with the wheel rotates, Control with the wheel zooms, and a plain wheel
 * ends any pinch and drags. A pinch ends when Control or Alt is released, when a touchpad gesture
 * begins or ends, or kIdleMs after the last step, through the single-shot timer.
 */
#include "platform/ui/DesktopGestures.h"

#include <cmath>
#include <numbers>

#include "platform/ui/TouchDispatcher.h"

namespace platform {
namespace {

// The turn along the axis that moved most: some desktops hand a turn with Alt held over as a
// sideways one.
qreal notches(const QPoint& angleDelta) {
    // A delta of (-120, 30) uses -120.
    const int along =
        std::abs(angleDelta.y()) >= std::abs(angleDelta.x()) ? angleDelta.y() : angleDelta.x();
    return qreal(along) / DesktopGestures::kNotch;
}

qreal radiansOf(qreal degrees) {
    return degrees * std::numbers::pi / 180;
}

}  // namespace

DesktopGestures::DesktopGestures(TouchDispatcher* touches, QObject* parent)
    : QObject(parent), m_touches(touches) {
    m_idle.setSingleShot(true);
    m_idle.setInterval(kIdleMs);
    connect(&m_idle, &QTimer::timeout, this, &DesktopGestures::endPinch);
}

void DesktopGestures::wheelTurned(const QPointF& point, const QPoint& angleDelta,
                                  Qt::KeyboardModifiers modifiers) {
    if (modifiers.testFlag(Qt::AltModifier)) {
        step(point, 1, radiansOf(notches(angleDelta) * kDegreesPerNotch));
    } else if (modifiers.testFlag(Qt::ControlModifier)) {
        // Notches compound: two notches scale by kZoomPerNotch squared, and a negative turn
        // shrinks.
        step(point, std::pow(kZoomPerNotch, notches(angleDelta)), 0);
    } else {
        endPinch();
        // A quarter of the wheel's angle delta becomes the drag distance in points.
        drag(point, QPointF(angleDelta.x() / 4.0, angleDelta.y() / 4.0));
    }
}

void DesktopGestures::touchpadGesture(Qt::NativeGestureType type, const QPointF& point,
                                      qreal value) {
    switch (type) {
        case Qt::BeginNativeGesture:
        case Qt::EndNativeGesture:
            endPinch();
            break;
        case Qt::ZoomNativeGesture:
            // The scale must stay positive; a value of -1 or less would give zero or a flip.
            if (1 + value > 0) {
                step(point, 1 + value, 0);
            }
            break;
        case Qt::RotateNativeGesture:
            step(point, 1, radiansOf(value));
            break;
        default:
            break;
    }
}

void DesktopGestures::keyReleased(int key) {
    if (key == Qt::Key_Control || key == Qt::Key_Alt) {
        endPinch();
    }
}

void DesktopGestures::endPinch() {
    m_idle.stop();
    if (m_touches) {
        m_touches->liftPinchSteps();
    }
}

void DesktopGestures::step(const QPointF& point, qreal scale, qreal radians) {
    // A step discards any wheel drag still pending, so a later scroll starts afresh.
    m_wheelPending = {};
    if (!m_touches) {
        return;
    }
    m_touches->pinchStep(point, scale, radians);
    if (m_touches && m_touches->isPinchingInSteps()) {
        // Restarted on each step, so the pinch ends kIdleMs after the last one.
        m_idle.start();
    }
}

void DesktopGestures::drag(const QPointF& point, const QPointF& delta) {
    // A wheel turn drags the view under the pointer: press, move by the turn's distance, release.
    constexpr qreal kSmallestDrag = 10;
    m_wheelPending += delta;
    // No drag while a finger is down; the collected distance is dropped.
    if (!m_touches || m_touches->activeTouchCount() > 0) {
        m_wheelPending = {};
        return;
    }
    // Small turns add up: with 7.5 point deltas, the second turn reaches 15 and drags.
    if (std::abs(m_wheelPending.x()) < kSmallestDrag &&
        std::abs(m_wheelPending.y()) < kSmallestDrag) {
        return;
    }
    const QPointF moved = m_wheelPending;
    m_wheelPending = {};
    m_touches->pointerPressed(point, false);
    // Moves through the midpoint before the end, so the drag arrives as two moves.
    m_touches->pointerMoved(point + moved / 2);
    m_touches->pointerMoved(point + moved);
    m_touches->pointerReleased(point + moved);
}

}  // namespace platform
