// DesktopGestures: a mouse's and a touchpad's ways of gesturing turned into the phone's fingers,
// for one Window (which hands over the events, at window points).
//
// - The wheel alone drags the view under the pointer by the turn's distance; a touchpad's
//   two-finger scroll arrives as many small turns, added up until they make a drag worth the name.
// - Ctrl with the wheel pinches about the pointer: each notch away from the user spreads two
//   fingers kZoomPerNotch times further apart, each notch towards the user brings them closer.
// - Alt with the wheel turns two fingers about the pointer, kDegreesPerNotch a notch, clockwise
//   for a turn away from the user. (Some desktops hand a turn with Alt over as a sideways one; the
//   axis that moved most counts.)
// - A touchpad's pinch and turn (the desktop's zoom and rotate gestures) pinch and turn two
//   fingers about the pointer by as much as the fingers on the touchpad did.
//
// The steps of one gesture are one pinch (TouchDispatcher::pinchStep): its fingers stay down until
// the touchpad says the gesture ended, the modifier key is let go, the wheel turns without it, a
// button is pressed, the window loses the keyboard, or kIdleMs pass without a step. Main thread
// only.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>

namespace platform {

class TouchDispatcher;

class DesktopGestures : public QObject {
    Q_OBJECT
public:
    static constexpr qreal kZoomPerNotch = 1.25;
    static constexpr qreal kDegreesPerNotch = 15;
    static constexpr int kIdleMs = 400;
    // One notch of a mouse wheel, in the desktop's wheel units.
    static constexpr int kNotch = 120;

    explicit DesktopGestures(TouchDispatcher* touches, QObject* parent = nullptr);

    void wheelTurned(const QPointF& point, const QPoint& angleDelta,
                     Qt::KeyboardModifiers modifiers);
    // `value` as the desktop gives it: the scale's change for a zoom (0.1 is 10 % larger), the
    // turn in degrees for a rotation. Other gesture types are ignored.
    void touchpadGesture(Qt::NativeGestureType type, const QPointF& point, qreal value);
    void keyReleased(int key);
    // Lifts the fingers of a pinch in steps.
    void endPinch();

private:
    void step(const QPointF& point, qreal scale, qreal radians);
    void drag(const QPointF& point, const QPointF& delta);

    QPointer<TouchDispatcher> m_touches;
    QTimer m_idle;
    // Wheel turns too small to drag with, added up until they are not.
    QPointF m_wheelPending;
};

}  // namespace platform
