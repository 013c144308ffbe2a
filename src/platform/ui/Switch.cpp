/*
 * Switch keeps its value, m_on, apart from where the thumb is drawn, m_position from 0 to 1.
 * setOnAnimated sets the value first and then slideTo moves the position, either at once or
 * through a QVariantAnimation whose steps go through setPosition. Tracking stops any slide, moves
 * the position directly once the finger passes the tap slop, and at the end picks the value from
 * the drag or toggles on a tap, slides there and sends ValueChanged if it changed. drawRect paints
 * the strip, text and thumb offset by the position.
 */
#include "platform/ui/Switch.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"

namespace platform {
namespace {

constexpr qreal kThumbWidth = 40;
constexpr qreal kCornerRadius = 5;
constexpr int kSlideMs = 200;
// A finger that moves less than this is a tap, not a drag.
constexpr qreal kTapSlop = 4;

}  // namespace

Switch::Switch(const QRectF& frame, QObject* parent)
    : Control(QRectF(frame.topLeft(), QSizeF(kWidth, kHeight)), parent) {
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step goes through setPosition, so it is clamped and repainted.
    connect(m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPosition(value.toReal()); });
}

qreal Switch::travel() const {
    // At the fixed width this is 94 - 40 = 54 points.
    return bounds().width() - kThumbWidth;
}

void Switch::setPosition(qreal position) {
    m_position = std::clamp<qreal>(position, 0, 1);
    update();
}

void Switch::slideTo(qreal position, bool animated) {
    // Stopping first keeps an older slide from fighting the new position.
    m_slide->stop();
    // Jumps straight there when not animated, when animations are set to be instant, or when
    // already at the target.
    if (!animated || Animation::isInstant() || position == m_position) {
        setPosition(position);
        return;
    }
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(position);
    m_slide->start();
}

void Switch::setOnAnimated(bool on, bool animated) {
    m_on = on;
    // m_on changes at once, so isOn reports the new value while the thumb is still sliding.
    slideTo(on ? 1 : 0, animated);
}

QSizeF Switch::sizeThatFits(const QSizeF& size) const {
    Q_UNUSED(size);
    return QSizeF(kWidth, kHeight);
}

bool Switch::beginTrackingWithTouch(const Touch& touch) {
    // Stopping a slide lets the finger take over from wherever the thumb is drawn.
    m_slide->stop();
    m_startPosition = m_position;
    m_startX = touch.locationInView(this).x();
    m_dragged = false;
    return true;
}

bool Switch::continueTrackingWithTouch(const Touch& touch) {
    const qreal dx = touch.locationInView(this).x() - m_startX;
    // Once past the 4-point slop the touch stays a drag, even if the finger comes back to where it
    // started.
    m_dragged = m_dragged || std::abs(dx) >= kTapSlop;
    if (m_dragged && travel() > 0) {
        // Example: start 0, dx 27, travel 54 gives position 0.5; setPosition clamps to 0..1.
        setPosition(m_startPosition + dx / travel());
    }
    return true;
}

void Switch::endTrackingWithTouch(const Touch& touch) {
    Q_UNUSED(touch);
    bool on = m_on;
    if (m_dragged) {
        // A drag settles on the nearer side; exactly halfway counts as on.
        on = m_position >= 0.5;
    } else if (isTouchInside()) {
        on = !m_on;
    }
    const bool changed = on != m_on;
    // Always slides, so a partial drag that did not change the value snaps back to its side.
    setOnAnimated(on, true);
    if (changed) {
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
}

void Switch::cancelTracking() {
    // Cancelling returns the thumb to the side matching the current value and sends nothing.
    slideTo(m_on ? 1 : 0, true);
}

void Switch::drawRect(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(body, kCornerRadius, kCornerRadius);
    // The thumb's left edge runs from body.left() at 0 to body.width() - 40 further right at 1.
    const qreal thumbX = body.left() + m_position * (body.width() - kThumbWidth);
    // The blue side runs from one full travel left of the thumb to the thumb's centre, so at
    // position 0 it lies wholly outside the body and is clipped away.
    const QRectF onSide(thumbX - (body.width() - kThumbWidth), body.top(),
                        body.width() - kThumbWidth + kThumbWidth / 2, body.height());
    // The white side starts at the thumb's centre; the thumb covers the seam between the two
    // sides.
    const QRectF offSide(thumbX + kThumbWidth / 2, body.top(), body.width(), body.height());

    // Clipping to the rounded shape rounds the strip's corners.
    painter.setClipPath(shape);
    QLinearGradient blue(body.topLeft(), body.bottomLeft());
    blue.setColorAt(0, QColor(0, 100, 214));
    blue.setColorAt(0.5, QColor(33, 132, 243));
    blue.setColorAt(1, QColor(64, 158, 255));
    painter.fillRect(onSide, blue);
    QLinearGradient white(body.topLeft(), body.bottomLeft());
    white.setColorAt(0, QColor(222, 222, 222));
    white.setColorAt(0.5, QColor(245, 245, 245));
    white.setColorAt(1, Qt::white);
    painter.fillRect(offSide, white);

    QFont font = Font::boldSystemFontOfSize(16);
    painter.setFont(font);
    const qreal textTravel = body.width() - kThumbWidth;
    painter.setPen(Qt::white);
    // ON sits in a travel-wide box ending at the thumb's left edge and OFF in one starting at its
    // right edge, so both slide with the thumb.
    painter.drawText(QRectF(thumbX - textTravel, body.top(), textTravel, body.height()),
                     Qt::AlignCenter, QStringLiteral("ON"));
    painter.setPen(QColor(122, 122, 122));
    painter.drawText(QRectF(thumbX + kThumbWidth, body.top(), textTravel, body.height()),
                     Qt::AlignCenter, QStringLiteral("OFF"));
    // An inner shadow along the top edge gives the strip its sunken look.
    QLinearGradient shade(body.topLeft(), body.topLeft() + QPointF(0, 6));
    shade.setColorAt(0, QColor(0, 0, 0, 60));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(body, shade);
    // Clipping is turned off so the outline and the thumb are not cut by the shape.
    painter.setClipping(false);

    painter.setPen(QPen(QColor(150, 150, 150), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    // The thumb is drawn last so it lies over the strip and the outline.
    const QRectF thumb(thumbX, body.top(), kThumbWidth, body.height());
    QLinearGradient knob(thumb.topLeft(), thumb.bottomLeft());
    knob.setColorAt(0, isHighlighted() ? QColor(225, 225, 225) : QColor(252, 252, 252));
    knob.setColorAt(1, isHighlighted() ? QColor(185, 185, 185) : QColor(208, 208, 208));
    painter.setPen(QPen(QColor(140, 140, 140), 1));
    painter.setBrush(knob);
    painter.drawRoundedRect(thumb, kCornerRadius, kCornerRadius);
    painter.restore();
}

}  // namespace platform
