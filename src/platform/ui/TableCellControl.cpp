/*
 * Draws each part of a table cell with painter strokes centred in its bounds, and sizes it by
 * kind. Every kind has a fixed size except the Delete confirmation button, which widens to fit its
 * title. Touch events go to Control's handlers for the kinds that take taps and to View's for the
 * rest; the kind is set only by the constructor, so one touch is handled the same way from start
 * to end. Changing the title or the active state asks for a repaint.
 */
#include "platform/ui/TableCellControl.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/Font.h"

namespace platform {
namespace {

const QColor kCheckBlue(50, 79, 133);
const QColor kIndicatorGrey(128, 128, 128);

}  // namespace

TableCellControl::TableCellControl(Kind kind, QObject* parent)
    : Control(QRectF(QPointF(0, 0), sizeForKind(kind)), parent), m_kind(kind) {}

QSizeF TableCellControl::sizeForKind(Kind kind) {
    switch (kind) {
        case Kind::DisclosureIndicator:
            return {10, 14};
        case Kind::DetailDisclosureButton:
            return {29, 31};
        case Kind::Checkmark:
            return {14, 14};
        case Kind::DeleteCircle:
        case Kind::InsertCircle:
            return {31, 31};
        case Kind::ReorderHandle:
            return {38, 44};
        case Kind::DeleteConfirmation:
            return {64, 32};
    }
    // Reached only for a value outside the enum's members, which gets an empty size.
    return {};
}

bool TableCellControl::takesTaps() const {
    return m_kind == Kind::DetailDisclosureButton || m_kind == Kind::DeleteCircle ||
           m_kind == Kind::InsertCircle || m_kind == Kind::DeleteConfirmation;
}

void TableCellControl::setTitle(const QString& title) {
    m_title = title;
    update();
}

void TableCellControl::setActive(bool active) {
    m_active = active;
    update();
}

// The size offered is ignored. The button's width is the title's width in bold 14 plus 20, but
// never under 64: a 50-wide title gives 70 by 32, a 30-wide title gives 64 by 32.
QSizeF TableCellControl::sizeThatFits(const QSizeF&) const {
    if (m_kind != Kind::DeleteConfirmation) {
        return sizeForKind(m_kind);
    }
    const qreal textWidth = Font::sizeWithFont(m_title, Font::boldSystemFontOfSize(14)).width();
    return {std::max<qreal>(64, textWidth + 20), 32};
}

// Parts that take no taps behave as plain views: the touch goes on to the cell.
void TableCellControl::touchesBegan(const TouchList& touches) {
    takesTaps() ? Control::touchesBegan(touches) : View::touchesBegan(touches);
}

void TableCellControl::touchesMoved(const TouchList& touches) {
    takesTaps() ? Control::touchesMoved(touches) : View::touchesMoved(touches);
}

void TableCellControl::touchesEnded(const TouchList& touches) {
    takesTaps() ? Control::touchesEnded(touches) : View::touchesEnded(touches);
}

void TableCellControl::touchesCancelled(const TouchList& touches) {
    takesTaps() ? Control::touchesCancelled(touches) : View::touchesCancelled(touches);
}

void TableCellControl::drawCircle(QPainter& painter, const QColor& top,
                                  const QColor& bottom) const {
    const QRectF box = bounds();
    // The diameter is 22 at most, or else 2 less than the box's shorter side so the 2-wide white
    // ring stays inside: a 31 by 31 box gives 22, a 14 by 14 box gives 12.
    const qreal diameter = std::min<qreal>(22, std::min(box.width(), box.height()) - 2);
    const QRectF circle(box.center() - QPointF(diameter / 2, diameter / 2),
                        QSizeF(diameter, diameter));
    // The fill runs from the top colour at the circle's top to the bottom colour at its bottom.
    QLinearGradient fill(circle.topLeft(), circle.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(fill);
    painter.drawEllipse(circle);
}

void TableCellControl::drawRect(QPainter& painter, const QRectF&) {
    // Saved and restored around the drawing so the pens, brushes, font and antialiasing set below
    // do not carry over to later drawing with this painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = bounds();
    const QPointF c = box.center();
    switch (m_kind) {
        case Kind::DisclosureIndicator: {
            // A right-pointing chevron 5 wide and 10 tall, its point just right of the centre.
            painter.setPen(QPen(kIndicatorGrey, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.drawPolyline(
                QPolygonF{c + QPointF(-3, -5), c + QPointF(2, 0), c + QPointF(-3, 5)});
            break;
        }
        case Kind::DetailDisclosureButton: {
            // Highlighting darkens only the bottom of the blue gradient.
            drawCircle(painter, QColor(76, 145, 241),
                       isHighlighted() ? QColor(10, 60, 160) : QColor(22, 94, 219));
            painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.drawPolyline(
                QPolygonF{c + QPointF(-2, -5), c + QPointF(3, 0), c + QPointF(-2, 5)});
            break;
        }
        case Kind::Checkmark: {
            painter.setPen(QPen(kCheckBlue, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(
                QPolygonF{c + QPointF(-6, 0), c + QPointF(-2, 5), c + QPointF(6, -6)});
            break;
        }
        case Kind::DeleteCircle:
        case Kind::InsertCircle: {
            const bool remove = m_kind == Kind::DeleteCircle;
            drawCircle(painter, remove ? QColor(240, 90, 90) : QColor(110, 210, 90),
                       remove ? QColor(200, 20, 20) : QColor(40, 150, 30));
            painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::FlatCap));
            // A delete circle shows one horizontal bar, or one upright bar while active; an insert
            // circle adds the upright bar to the horizontal one, making a plus.
            if (remove && m_active) {
                painter.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
            } else {
                painter.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
                if (!remove) {
                    painter.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
                }
            }
            break;
        }
        case Kind::ReorderHandle: {
            painter.setPen(QPen(QColor(150, 150, 150), 2));
            // Three 18-wide lines at 5 above, at and 5 below the centre.
            for (int i = -1; i <= 1; ++i) {
                painter.drawLine(c + QPointF(-9, 5.0 * i), c + QPointF(9, 5.0 * i));
            }
            break;
        }
        case Kind::DeleteConfirmation: {
            QLinearGradient fill(box.topLeft(), box.bottomLeft());
            fill.setColorAt(0, isHighlighted() ? QColor(170, 20, 20) : QColor(235, 90, 90));
            fill.setColorAt(1, isHighlighted() ? QColor(120, 0, 0) : QColor(190, 10, 10));
            painter.setPen(QPen(QColor(110, 0, 0), 1));
            painter.setBrush(fill);
            // Inset by half a point so the 1-wide outline falls wholly inside the bounds instead
            // of being cut at the edges.
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            painter.setPen(Qt::white);
            painter.setFont(Font::boldSystemFontOfSize(14));
            painter.drawText(box, Qt::AlignCenter, m_title);
            break;
        }
    }
    painter.restore();
}

}  // namespace platform
