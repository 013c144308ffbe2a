// StatusBarView: the 20-point bar at the top of the screen, drawn as the phone draws it: a dark
// bar with the time in the middle and a battery on the right. It shows nothing real. A tap on it
// scrolls the screen's scroll view to the top, as on the phone.
#pragma once

#include "platform/ui/View.h"

namespace platform {

class StatusBarView : public View {
    Q_OBJECT
public:
    explicit StatusBarView(const QRectF& frame, QObject* parent = nullptr);
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void touchesBegan(const TouchList& touches) override {}
    void touchesMoved(const TouchList& touches) override {}
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override {}
};

}  // namespace platform
