// ImageScrollView: a scroll view without scroll indicators that keeps one action for the control
// event value 1 and one for the value 2 (other values are ignored): the first runs while a touch
// moves over it, the second when a touch ends. No screen opens one. Main thread only.
#pragma once

#include <QPointer>

#include <functional>

#include "platform/ui/ScrollView.h"

class ImageScrollView : public platform::ScrollView {
    Q_OBJECT
public:
    static constexpr int kMoveEvent = 1;
    static constexpr int kEndEvent = 2;

    explicit ImageScrollView(const QRectF& frame = {}, QObject* parent = nullptr);

    // Replaces the action kept for that event value; a target that is gone is not called.
    void addTargetActionForControlEvents(QObject* target, std::function<void()> action,
                                         int controlEvent);

    void touchesMoved(const platform::TouchList& touches) override;
    void touchesEnded(const platform::TouchList& touches) override;

private:
    struct Pair {
        QPointer<QObject> target;
        std::function<void()> action;
        void run() const {
            if (target && action) {
                action();
            }
        }
    };
    Pair m_moved;
    Pair m_ended;
};
