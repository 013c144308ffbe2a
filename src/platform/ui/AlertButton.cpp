#include "platform/ui/AlertButton.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/Font.h"

namespace platform {
namespace {

constexpr qreal kAlertFontSize = 18;
constexpr qreal kSheetFontSize = 19;

void drawCentredTitle(QPainter& painter, const QRectF& rect, const QString& title,
                      const QFont& font, const QColor& color, const QColor& shadow,
                      qreal shadowDy) {
    painter.setFont(font);
    const QString shown = QFontMetricsF(font).elidedText(title, Qt::ElideRight,
                                                         std::max<qreal>(0, rect.width() - 16));
    painter.setPen(shadow);
    painter.drawText(rect.translated(0, shadowDy), Qt::AlignCenter, shown);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, shown);
}

}  // namespace

AlertButton::AlertButton(const QString& title, int buttonIndex, Look look, QObject* parent)
    : Control(QRectF(), parent), m_title(title), m_index(buttonIndex), m_look(look) {}

void AlertButton::drawRect(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = rect.adjusted(1, 1, -1, -1);
    const bool pressed = isHighlighted();
    QPainterPath shape;

    if (m_look == Look::Alert || m_look == Look::AlertCancel) {
        shape.addRoundedRect(body, 6, 6);
        // Glass over the box's blue: a brighter upper half, darker when pressed or for cancel.
        QColor base =
            m_look == Look::AlertCancel ? QColor(20, 30, 60, 150) : QColor(120, 135, 170, 120);
        if (pressed) {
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
        top.addRoundedRect(body.adjusted(1, 1, -1, -body.height() / 2), 5, 5);
        painter.drawPath(top);
        drawCentredTitle(painter, rect, m_title, Font::boldSystemFontOfSize(kAlertFontSize),
                         Qt::white, QColor(0, 0, 0, 140), -1);
        painter.restore();
        return;
    }

    shape.addRoundedRect(body, 8, 8);
    QColor top;
    QColor bottom;
    QColor text = Qt::white;
    QColor shadow(0, 0, 0, 140);
    qreal shadowDy = -1;
    switch (m_look) {
        case Look::SheetDestructive:
            top = QColor(236, 90, 90);
            bottom = QColor(200, 20, 20);
            break;
        case Look::SheetCancel:
            top = QColor(110, 110, 115);
            bottom = QColor(50, 50, 55);
            break;
        default:
            top = QColor(255, 255, 255);
            bottom = QColor(220, 222, 228);
            text = QColor(20, 20, 20);
            shadow = QColor(255, 255, 255, 200);
            shadowDy = 1;
            break;
    }
    if (pressed) {
        // The phone turns a pressed sheet button blue.
        top = QColor(90, 140, 240);
        bottom = QColor(30, 80, 210);
        text = Qt::white;
        shadow = QColor(0, 0, 0, 140);
        shadowDy = -1;
    }
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(0.5, top.darker(104));
    fill.setColorAt(0.51, bottom.lighter(104));
    fill.setColorAt(1, bottom);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 1));
    painter.setBrush(fill);
    painter.drawPath(shape);
    drawCentredTitle(painter, rect, m_title, Font::boldSystemFontOfSize(kSheetFontSize), text,
                     shadow, shadowDy);
    painter.restore();
}

}  // namespace platform
