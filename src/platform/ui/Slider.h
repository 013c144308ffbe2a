// Slider: the phone framework's horizontal value slider.
//
// A touch must start on the thumb (with a little slack); the thumb then follows the finger and
// the value moves with it, sending ValueChanged on each change while continuous, or once when the
// finger lifts otherwise. Thumb and track art can be set per control state (falling back to the
// Normal state's); without art a rounded blue-and-white track and a round thumb are drawn. Setting
// the value in code sends nothing.
//
// Not reproduced: minimum/maximum value images, animated value changes.
#pragma once

#include <QImage>

#include "platform/ui/Control.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/StateValues.h"

namespace platform {

class Slider : public Control {
    Q_OBJECT
public:
    static constexpr qreal kDefaultHeight = 23;

    explicit Slider(const QRectF& frame = {}, QObject* parent = nullptr);

    float value() const { return m_value; }
    // Clamped to the range.
    void setValue(float value);
    float minimumValue() const { return m_minimum; }
    void setMinimumValue(float minimum);
    float maximumValue() const { return m_maximum; }
    void setMaximumValue(float maximum);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    void setThumbImageForState(const QImage& image, ControlStates state);
    QImage thumbImageForState(ControlStates state) const { return m_thumbs.value(state); }
    QImage currentThumbImage() const { return thumbImageForState(state()); }
    void setMinimumTrackImageForState(const StretchableImage& image, ControlStates state);
    StretchableImage minimumTrackImageForState(ControlStates state) const;
    StretchableImage currentMinimumTrackImage() const;
    void setMaximumTrackImageForState(const StretchableImage& image, ControlStates state);
    StretchableImage maximumTrackImageForState(ControlStates state) const;
    StretchableImage currentMaximumTrackImage() const;

    // Geometry for the present value, in bounds coordinates.
    QRectF trackRect() const;
    QRectF thumbRect() const;

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    bool beginTrackingWithTouch(const Touch& touch) override;
    bool continueTrackingWithTouch(const Touch& touch) override;
    void endTrackingWithTouch(const Touch& touch) override;

private:
    QSizeF thumbSize() const;
    float clamped(float value) const;
    void drawDefaultTrack(QPainter& painter, const QRectF& track, qreal split) const;
    void drawDefaultThumb(QPainter& painter, const QRectF& thumb) const;

    float m_value = 0;
    float m_minimum = 0;
    float m_maximum = 1;
    bool m_continuous = true;
    float m_startValue = 0;
    qreal m_startX = 0;
    StateValues<QImage> m_thumbs;
    StateValues<StretchableImage> m_minimumTracks;
    StateValues<StretchableImage> m_maximumTracks;
};

}  // namespace platform
