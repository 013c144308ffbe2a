/*
 * Draws one alert or sheet button and keeps its title label in step with its frame and its pressed
 * state. The label is a centred subview inset from both sides and is laid out again on every frame
 * change. refreshTitle picks the text and shadow colours from the look and the highlight, and runs
 * again on each state change. drawRect paints the body one of two ways: a translucent glossy box
 * for the alert looks, or an opaque two-tone gradient for the sheet looks.
 */
#include "platform/ui/AlertButton.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace platform {
namespace {

constexpr qreal kAlertFontSize = 18;
constexpr qreal kSheetFontSize = 19;

// The title keeps this much room from either side of the button.
constexpr qreal kTitleInset = 8;

bool isAlertLook(AlertButton::Look look) {
    return look == AlertButton::Look::Alert || look == AlertButton::Look::AlertCancel;
}

}  // namespace

AlertButton::AlertButton(const QString& title, int buttonIndex, Look look, QObject* parent)
    : Control(QRectF(), parent), m_title(title), m_index(buttonIndex), m_look(look) {
    // Made with an empty frame; the frameChanged connection below sizes it once the button gets a
    // frame.
    m_titleLabel = new Label(QRectF(), this);
    m_titleLabel->setBackgroundColor(QColor());
    m_titleLabel->setText(title);
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setFont(
        Font::boldSystemFontOfSize(isAlertLook(look) ? kAlertFontSize : kSheetFontSize));
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setMinimumFontSize(kMinimumTitleSize);
    addSubview(m_titleLabel);
    connect(this, &View::frameChanged, this, &AlertButton::layoutSubviews);
    refreshTitle();
}

void AlertButton::layoutSubviews() {
    // A 280-wide button gives a label 264 wide, spanning the button's full height.
    m_titleLabel->setFrame(bounds().adjusted(kTitleInset, 0, -kTitleInset, 0));
}

void AlertButton::stateDidChange() {
    // Highlight changes arrive here, so the text colours follow a press.
    refreshTitle();
    Control::stateDidChange();
}

void AlertButton::refreshTitle() {
    // Light text with a dark shadow above it, except on an unpressed plain sheet button.
    const bool darkText = m_look == Look::Sheet && !isHighlighted();
    m_titleLabel->setTextColor(darkText ? QColor(20, 20, 20) : QColor(Qt::white));
    m_titleLabel->setShadowColor(darkText ? QColor(255, 255, 255, 200) : QColor(0, 0, 0, 140));
    // Dark text gets a white shadow one point below it; light text gets a dark shadow one point
    // above it.
    m_titleLabel->setShadowOffset(QPointF(0, darkText ? 1 : -1));
}

void AlertButton::drawRect(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The body is inset by 1 so the one-wide outline stays inside rect.
    const QRectF body = rect.adjusted(1, 1, -1, -1);
    const bool pressed = isHighlighted();
    QPainterPath shape;

    if (isAlertLook(m_look)) {
        shape.addRoundedRect(body, 6, 6);
        // Glass over the box's blue: a brighter upper half, darker when pressed or for cancel.
        QColor base =
            m_look == Look::AlertCancel ? QColor(20, 30, 60, 150) : QColor(120, 135, 170, 120);
        if (pressed) {
            // A pressed alert button takes the same dark colour, cancel or not.
            base = QColor(10, 15, 35, 200);
        }
        painter.setPen(QPen(QColor(255, 255, 255, 150), 1));
        painter.setBrush(base);
        painter.drawPath(shape);
        QLinearGradient gloss(body.topLeft(), QPointF(body.left(), body.center().y()));
        gloss.setColorAt(0, QColor(255, 255, 255, pressed ? 40 : 110));
        gloss.setColorAt(1, QColor(255, 255, 255, pressed ? 10 : 35));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gloss);
        QPainterPath top;
        // The gloss covers the top half, less a point on each side and at the top: for a 42-high
        // body it is 20 high.
        top.addRoundedRect(body.adjusted(1, 1, -1, -body.height() / 2), 5, 5);
        painter.drawPath(top);
        // Restores before the early return so the caller's painter state is kept.
        painter.restore();
        return;
    }

    shape.addRoundedRect(body, 8, 8);
    QColor top;
    QColor bottom;
    switch (m_look) {
        case Look::SheetDestructive:
            top = QColor(236, 90, 90);
            bottom = QColor(200, 20, 20);
            break;
        case Look::SheetCancel:
            top = QColor(110, 110, 115);
            bottom = QColor(50, 50, 55);
            break;
        // Default covers Sheet, since the alert looks returned above.
        default:
            top = QColor(255, 255, 255);
            bottom = QColor(220, 222, 228);
            break;
    }
    if (pressed) {
        // The phone turns a pressed sheet button blue.
        top = QColor(90, 140, 240);
        // Pressed overrides every sheet look, destructive and cancel included.
        bottom = QColor(30, 80, 210);
    }
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, top);
    // The stops at 0.5 and 0.51 make a near-hard edge mid-height between the slightly darkened top
    // colour and the slightly lightened bottom one.
    fill.setColorAt(0.5, top.darker(104));
    fill.setColorAt(0.51, bottom.lighter(104));
    fill.setColorAt(1, bottom);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 1));
    painter.setBrush(fill);
    painter.drawPath(shape);
    painter.restore();
}

}  // namespace platform
