/*
 * Paints a fixed-look status bar: a dark gradient, the current time in the middle, a fixed text at
 * the left and a battery glyph at the right. Only the end of a touch acts, handing the superview
 * to ScrollView::scrollToTopInView.
 */
#include "platform/ui/StatusBarView.h"

#include "platform/ui/ScrollView.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QTime>

namespace platform {

StatusBarView::StatusBarView(const QRectF& frame, QObject* parent) : View(frame, parent) {}

void StatusBarView::touchesEnded(const TouchList& touches) {
    // With no superview the tap does nothing.
    if (View* top = superview()) {
        ScrollView::scrollToTopInView(top);
    }
}

void StatusBarView::drawRect(QPainter& painter, const QRectF& rect) {
    QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
    shade.setColorAt(0, QColor(48, 48, 48));
    shade.setColorAt(1, QColor(12, 12, 12));
    painter.fillRect(rect, shade);

    painter.setPen(QColor(235, 235, 235));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    // The time is read at each repaint; nothing here schedules one, so it changes only when the
    // bar is redrawn.
    painter.drawText(rect, Qt::AlignCenter, QTime::currentTime().toString(QStringLiteral("h:mm")));
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(rect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Pelmora"));

    // Battery: outline, tip and a three-quarter charge.
    const QRectF body(rect.right() - 30, rect.center().y() - 4.5, 22, 9);
    // The battery body is 22 x 9 points, 30 points in from the right edge and centred vertically.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(235, 235, 235), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body, 1.5, 1.5);
    painter.fillRect(QRectF(body.right() + 1, body.center().y() - 2, 2, 4), QColor(235, 235, 235));
    // The charge is inset 2 points on three sides and 7 on the right, leaving part of the body
    // empty.
    painter.fillRect(body.adjusted(2, 2, -7, -2), QColor(235, 235, 235));
}

}  // namespace platform
