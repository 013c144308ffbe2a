/*
 * Slider keeps a float value inside the range [minimum, maximum], works out the track and thumb
 * rectangles from it, turns horizontal finger movement into value changes and paints either
 * per-state art or a built-in gradient track with a round thumb. The range setters pull the other
 * bound along and then re-clamp the value through setValue. Tracking records the starting value
 * and x in beginTrackingWithTouch, maps each later offset over the thumb's travel, and sends
 * ValueChanged during the drag when continuous, or once at the end otherwise. Drawing splits the
 * track at the thumb's centre.
 */
#include "platform/ui/Slider.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace platform {
namespace {

constexpr qreal kDefaultThumb = 23;
constexpr qreal kDefaultTrackHeight = 9;
// How far around the thumb a touch still grabs it.
constexpr qreal kThumbSlack = 10;

}  // namespace

Slider::Slider(const QRectF& frame, QObject* parent) : Control(frame, parent) {}

// NaN goes to the minimum; the upper bound is max(minimum, maximum), so std::clamp never gets a
// lower bound above its upper bound.
float Slider::clamped(float value) const {
    if (std::isnan(value)) {
        return m_minimum;
    }
    // For example, with range 0..1 a value of 1.5 becomes 1 and -3 becomes 0.
    return std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
}

void Slider::setValue(float value) {
    // No event is sent here; the tracking methods compare the value before and after to decide
    // whether to send one.
    m_value = clamped(value);
    update();
}

void Slider::setMinimumValue(float minimum) {
    m_minimum = minimum;
    // Raising the minimum above the maximum drags the maximum up with it: with range 0..1,
    // setMinimumValue(5) gives 5..5 and the value becomes 5.
    m_maximum = std::max(m_maximum, minimum);
    // Re-clamps the current value into the new range.
    setValue(m_value);
}

void Slider::setMaximumValue(float maximum) {
    m_maximum = maximum;
    m_minimum = std::min(m_minimum, maximum);
    setValue(m_value);
}

void Slider::setThumbImageForState(const QImage& image, ControlStates state) {
    // A null image removes the state's entry, so that state falls back to the Normal state's art
    // through StateValues::value.
    image.isNull() ? m_thumbs.remove(state) : m_thumbs.set(state, image);
    update();
}

void Slider::setMinimumTrackImageForState(const StretchableImage& image, ControlStates state) {
    image.isNull() ? m_minimumTracks.remove(state) : m_minimumTracks.set(state, image);
    update();
}

StretchableImage Slider::minimumTrackImageForState(ControlStates state) const {
    return m_minimumTracks.value(state);
}

StretchableImage Slider::currentMinimumTrackImage() const {
    return minimumTrackImageForState(state());
}

void Slider::setMaximumTrackImageForState(const StretchableImage& image, ControlStates state) {
    image.isNull() ? m_maximumTracks.remove(state) : m_maximumTracks.set(state, image);
    update();
}

StretchableImage Slider::maximumTrackImageForState(ControlStates state) const {
    return m_maximumTracks.value(state);
}

StretchableImage Slider::currentMaximumTrackImage() const {
    return maximumTrackImageForState(state());
}

QSizeF Slider::thumbSize() const {
    const QImage thumb = currentThumbImage();
    // Without thumb art the thumb is a 23 x 23 square; with art it takes the image's size in
    // device-independent points.
    return thumb.isNull() ? QSizeF(kDefaultThumb, kDefaultThumb) : thumb.deviceIndependentSize();
}

QRectF Slider::trackRect() const {
    const StretchableImage art = currentMinimumTrackImage();
    // Only the minimum-track art sets the height; the maximum-track art is stretched into the same
    // rectangle.
    const qreal height =
        art.isNull() ? kDefaultTrackHeight : art.image.deviceIndependentSize().height();
    const QRectF b = bounds();
    return QRectF(b.left(), b.center().y() - height / 2, b.width(), height);
}

QRectF Slider::thumbRect() const {
    const QSizeF size = thumbSize();
    const QRectF b = bounds();
    const float range = m_maximum - m_minimum;
    // A zero range puts the thumb at the left end. Example: range 0..10, value 2.5, width 123,
    // thumb 23 gives fraction 0.25, travel 100 and x = left + 25.
    const qreal fraction = range > 0 ? (m_value - m_minimum) / range : 0;
    // The max with 0 keeps a thumb wider than the bounds pinned at the left instead of moving it
    // leftwards.
    const qreal x = b.left() + fraction * std::max<qreal>(0, b.width() - size.width());
    return QRectF(QPointF(x, b.center().y() - size.height() / 2), size);
}

QSizeF Slider::sizeThatFits(const QSizeF& size) const {
    return QSizeF(size.width(), std::max(kDefaultHeight, thumbSize().height()));
}

bool Slider::beginTrackingWithTouch(const Touch& touch) {
    const QPointF at = touch.locationInView(this);
    // The touch must land within the thumb grown by 10 points on every side; otherwise it is
    // declined by returning false.
    if (!thumbRect().adjusted(-kThumbSlack, -kThumbSlack, kThumbSlack, kThumbSlack).contains(at)) {
        return false;
    }
    // Keeping the start lets each move be worked out from the total offset rather than by adding
    // up small steps.
    m_startValue = m_value;
    m_startX = at.x();
    return true;
}

bool Slider::continueTrackingWithTouch(const Touch& touch) {
    const qreal travel = bounds().width() - thumbSize().width();
    // With no room to move, the value stays put, and the division below is never by zero.
    if (travel <= 0) {
        return true;
    }
    const qreal dx = touch.locationInView(this).x() - m_startX;
    const float before = m_value;
    // Example: travel 100, range 0..1, start 0.2 and dx 30 give 0.2 + 0.3 = 0.5; setValue clamps
    // anything past the ends.
    setValue(m_startValue + float(dx / travel) * (m_maximum - m_minimum));
    // Only a real change is sent, so dragging on past an end does not send repeats.
    if (m_continuous && m_value != before) {
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
    return true;
}

void Slider::endTrackingWithTouch(const Touch& touch) {
    Q_UNUSED(touch);
    // A non-continuous slider sends once, and only if the value differs from the one at
    // touch-down.
    if (!m_continuous && m_value != m_startValue) {
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
}

void Slider::drawDefaultTrack(QPainter& painter, const QRectF& track, qreal split) const {
    const qreal radius = track.height() / 2;
    // The half-point inset puts the 1-point pen on whole pixels.
    const QRectF body = track.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient light(body.topLeft(), body.bottomLeft());
    light.setColorAt(0, QColor(200, 200, 200));
    light.setColorAt(0.4, QColor(240, 240, 240));
    light.setColorAt(1, Qt::white);
    painter.setPen(QPen(QColor(140, 140, 140), 1));
    painter.setBrush(light);
    painter.drawRoundedRect(body, radius, radius);

    QLinearGradient blue(body.topLeft(), body.bottomLeft());
    blue.setColorAt(0, QColor(20, 90, 200));
    blue.setColorAt(0.5, QColor(55, 135, 235));
    blue.setColorAt(1, QColor(95, 165, 250));
    painter.save();
    // The blue copy of the same rounded bar is clipped to end at the split, keeping its left cap
    // and stopping flat at the thumb's centre; the extra point around the edges keeps the outline
    // stroke from being cut.
    painter.setClipRect(
        QRectF(body.left() - 1, body.top() - 1, split - body.left() + 1, body.height() + 2));
    painter.setPen(QPen(QColor(30, 70, 150), 1));
    painter.setBrush(blue);
    painter.drawRoundedRect(body, radius, radius);
    painter.restore();
}

void Slider::drawDefaultThumb(QPainter& painter, const QRectF& thumb) const {
    const QRectF body = thumb.adjusted(1, 1, -1, -1);
    // A faint drop shadow under the knob.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    // The shadow is the knob's ellipse moved down one point.
    painter.drawEllipse(body.translated(0, 1));
    // The highlight's centre sits a quarter of the height above the middle; a highlighted thumb
    // ends on a darker grey.
    QRadialGradient knob(body.center() - QPointF(0, body.height() / 4), body.width() * 0.75);
    knob.setColorAt(0, Qt::white);
    knob.setColorAt(1, isHighlighted() ? QColor(190, 190, 190) : QColor(215, 215, 215));
    painter.setPen(QPen(QColor(130, 130, 130), 1));
    painter.setBrush(knob);
    painter.drawEllipse(body);
}

// The whole control is redrawn whatever rect is dirty, track first so that the thumb lands on top.
void Slider::drawRect(QPainter& painter, const QRectF& rect) {
    Q_UNUSED(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF track = trackRect();
    const QRectF thumb = thumbRect();
    const qreal split = thumb.center().x();
    const StretchableImage minimumArt = currentMinimumTrackImage();
    const StretchableImage maximumArt = currentMaximumTrackImage();
    // The built-in track is used only when neither art is set; with just one set, the other side
    // is left empty.
    if (minimumArt.isNull() && maximumArt.isNull()) {
        drawDefaultTrack(painter, track, split);
    } else {
        // Each side is drawn over the whole track and clipped at the thumb, so both ends keep
        // their rounded caps.
        if (!maximumArt.isNull()) {
            painter.save();
            // Maximum-track art fills the part right of the thumb's centre.
            painter.setClipRect(QRectF(QPointF(split, track.top()), track.bottomRight()));
            drawStretchable(painter, track, maximumArt);
            painter.restore();
        }
        if (!minimumArt.isNull()) {
            painter.save();
            painter.setClipRect(QRectF(track.topLeft(), QPointF(split, track.bottom())));
            drawStretchable(painter, track, minimumArt);
            painter.restore();
        }
    }
    const QImage thumbArt = currentThumbImage();
    if (thumbArt.isNull()) {
        drawDefaultThumb(painter, thumb);
    } else {
        // The thumb rectangle is already the art's own size, so the image is drawn unscaled.
        painter.drawImage(thumb, thumbArt);
    }
    // Restores the painter state saved at the start, undoing the render hints.
    painter.restore();
}

}  // namespace platform
