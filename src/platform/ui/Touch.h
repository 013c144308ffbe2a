// One finger on the screen, as the phone framework reports it to views.
//
// Touches come from the window's mouse and touch events (see TouchDispatcher). Positions are
// kept in window coordinates; views ask for them in their own coordinates.
#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>

namespace platform {

class View;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    QPointF windowPoint;
    QPointF previousWindowPoint;
    int tapCount = 1;
    qint64 timestampMs = 0;
    // The view the touch began in.
    QPointer<View> view;

    QPointF locationInView(const View* view) const;
    QPointF previousLocationInView(const View* view) const;
};

using TouchList = QList<Touch>;

}  // namespace platform
