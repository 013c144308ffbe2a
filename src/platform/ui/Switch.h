// Switch: the phone framework's on/off switch (the older, 94 x 27 point look with ON and OFF
// written on a sliding strip).
//
// A tap toggles it; a drag moves the thumb and the switch settles on the side the thumb is nearer
// when the finger lifts. Either sends ValueChanged when the value changed. Setting the value in
// code sends nothing. The switch keeps its own size whatever frame it is made with.
//
// Not reproduced: tint colours, custom on/off images.
#pragma once

#include "platform/ui/Control.h"

class QVariantAnimation;

namespace platform {

class Switch : public Control {
    Q_OBJECT
public:
    static constexpr qreal kWidth = 94;
    static constexpr qreal kHeight = 27;

    explicit Switch(const QRectF& frame = {}, QObject* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on) { setOnAnimated(on, false); }
    void setOnAnimated(bool on, bool animated);
    // Where the thumb is drawn: 0 at the off side, 1 at the on side.
    qreal thumbPosition() const { return m_position; }

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    bool beginTrackingWithTouch(const Touch& touch) override;
    bool continueTrackingWithTouch(const Touch& touch) override;
    void endTrackingWithTouch(const Touch& touch) override;
    void cancelTracking() override;

private:
    qreal travel() const;
    void setPosition(qreal position);
    void slideTo(qreal position, bool animated);

    bool m_on = false;
    qreal m_position = 0;
    qreal m_startPosition = 0;
    qreal m_startX = 0;
    bool m_dragged = false;
    QVariantAnimation* m_slide = nullptr;
};

}  // namespace platform
