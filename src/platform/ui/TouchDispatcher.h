// TouchDispatcher: turns the desktop's pointer and touch events into the phone's touches.
//
// A touch goes to the view hit-tested where it began and stays with it until it ends; while it
// moves, ancestors of that view may take it over (a scroll view starting to drag), and the view
// then gets touchesCancelled. Taps at the same spot in quick succession count up `tapCount`.
//
// Desktop stand-ins for two fingers: a drag with Alt held makes a second touch mirrored about the
// centre of the nearest view that accepts several touches (else the touched view), so moving the
// mouse pinches and rotates about that centre. A pinch in steps (the wheel with a modifier, a
// touchpad's pinch; see DesktopGestures) puts two fingers down close either side of a point and
// spreads and turns them about it step by step until they are lifted.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <optional>

#include "platform/ui/Touch.h"

namespace platform {

class View;

class TouchDispatcher : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMultiTapIntervalMs = 350;
    static constexpr qreal kMultiTapDistance = 25;

    explicit TouchDispatcher(View* windowView, QObject* parent = nullptr);

    // Pointer input, in window points.
    void pointerPressed(const QPointF& point, bool twoFingers);
    // The second press of a desktop double click: a repeated tap at that spot even when it came
    // later than kMultiTapIntervalMs (the desktop's double-click time may be longer).
    void pointerPressedAgain(const QPointF& point, bool twoFingers);
    void pointerMoved(const QPointF& point);
    void pointerReleased(const QPointF& point);

    // Several touch points at once (a real touch screen). Each id is a finger.
    void touchBegan(int id, const QPointF& point);
    void touchMoved(int id, const QPointF& point);
    void touchEnded(int id, const QPointF& point);

    // A pinch in steps about `center`: the first step puts two fingers down there, kStepSpread
    // points apart, on the nearest view under `center` that accepts several touches (nothing
    // happens where there is none); every step moves them so that, since they came down, their
    // distance has grown by the product of the steps' `scale` and their line has turned by the
    // sum of the steps' `radians` (clockwise on the screen). These fingers have a tap count of 1
    // and their lift is no tap. A step more than kMultiTapDistance from where they came down
    // lifts them and starts anew there; a press lifts them too.
    static constexpr qreal kStepSpread = 10;
    void pinchStep(const QPointF& center, qreal scale, qreal radians);
    void liftPinchSteps();
    bool isPinchingInSteps() const { return m_steps.has_value(); }

    // Ends every touch with touchesCancelled (the window lost the pointer).
    void cancelAll();
    int activeTouchCount() const { return int(m_active.size()); }

private:
    struct Active {
        Touch touch;
        QPointF startPoint;
        QPointer<View> target;
        bool countsAsTap = true;  // its lift may be the first of a double tap
    };

    struct PinchSteps {
        QPointF center;
        qreal scale = 1;
        qreal radians = 0;
    };
    // Whether beginning fingers count taps (the pointer's and Alt's mirror do, a pinch in steps'
    // do not); whether a move delivers points that did not move (a pinch's first move sets some
    // views' reference).
    enum class Taps { Counted, None };
    enum class Unmoved { Skip, Deliver };

    void begin(const QList<int>& ids, const QList<QPointF>& points, View* forcedTarget = nullptr,
               Taps taps = Taps::Counted);
    void move(const QList<int>& ids, const QList<QPointF>& points, Unmoved unmoved = Unmoved::Skip);
    void end(const QList<int>& ids, const QList<QPointF>& points);
    void checkTakeOver(Active& active);
    int nextTapCount(const QPointF& point) const;
    QList<QPointF> stepFingerPoints() const;
    qint64 now() const { return m_clock.elapsed(); }

    QPointer<View> m_windowView;
    QHash<int, Active> m_active;
    QElapsedTimer m_clock;
    qint64 m_lastTapTime = -1;
    QPointF m_lastTapPoint;
    int m_lastTapCount = 0;
    bool m_pressRepeats = false;  // during pointerPressedAgain
    // Alt-drag stand-in: the centre the second finger mirrors about.
    bool m_mirroring = false;
    QPointF m_mirrorCenter;
    // The pinch in steps while its fingers are down.
    std::optional<PinchSteps> m_steps;
};

}  // namespace platform
