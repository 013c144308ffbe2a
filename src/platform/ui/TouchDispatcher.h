// TouchDispatcher: turns the desktop's pointer and touch events into the phone's touches.
//
// A touch goes to the view hit-tested where it began and stays with it until it ends; while it
// moves, ancestors of that view may take it over (a scroll view starting to drag), and the view
// then gets touchesCancelled. Taps at the same spot in quick succession count up `tapCount`.
//
// Desktop stand-in for two fingers: a drag with Alt held makes a second touch mirrored about the
// centre of the nearest view that accepts several touches (else the touched view), so moving the
// mouse pinches and rotates about that centre.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>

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
    void pointerMoved(const QPointF& point);
    void pointerReleased(const QPointF& point);

    // Several touch points at once (a real touch screen). Each id is a finger.
    void touchBegan(int id, const QPointF& point);
    void touchMoved(int id, const QPointF& point);
    void touchEnded(int id, const QPointF& point);

    // Ends every touch with touchesCancelled (the window lost the pointer).
    void cancelAll();
    int activeTouchCount() const { return int(m_active.size()); }

private:
    struct Active {
        Touch touch;
        QPointF startPoint;
        QPointer<View> target;
    };

    void begin(const QList<int>& ids, const QList<QPointF>& points, View* forcedTarget = nullptr);
    void move(const QList<int>& ids, const QList<QPointF>& points);
    void end(const QList<int>& ids, const QList<QPointF>& points);
    void checkTakeOver(Active& active);
    int nextTapCount(const QPointF& point);
    qint64 now() const { return m_clock.elapsed(); }

    QPointer<View> m_windowView;
    QHash<int, Active> m_active;
    QElapsedTimer m_clock;
    qint64 m_lastTapTime = -1;
    QPointF m_lastTapPoint;
    int m_lastTapCount = 0;
    // Alt-drag stand-in: the centre the second finger mirrors about.
    bool m_mirroring = false;
    QPointF m_mirrorCenter;
};

}  // namespace platform
