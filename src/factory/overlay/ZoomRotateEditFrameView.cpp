/*
 * Derives the overlay's handle geometry from the view's bounds, hit-tests touches against it in a
 * fixed priority and paints the outline and knobs. Every point depends on the bounds, so
 * resetFrame reruns initCornerPoints after each frame change. Each hit test resets the knob radii
 * and asks for a redraw before enlarging the knob it finds, so at most one knob is enlarged;
 * touchEnd restores the resting sizes.
 */
#include "factory/overlay/ZoomRotateEditFrameView.h"

#include <QPainter>

namespace {

// Left and top edges inside, right and bottom edges outside.
bool rectHolds(const QRectF& rect, const QPointF& point) {
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
           point.y() < rect.bottom();
}

QRectF squareAbout(const QPointF& centre, qreal side) {
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

}  // namespace

ZoomRotateEditFrameView::ZoomRotateEditFrameView(const QRectF& frame, QObject* parent)
    : View(frame, parent) {
    initCornerPoints();
    clearRadius();
}

void ZoomRotateEditFrameView::resetFrame(const QRectF& frame) {
    setFrame(frame);
    initCornerPoints();
    setNeedsDisplay();
}

void ZoomRotateEditFrameView::clearRadius() {
    m_cornerRadius.fill(kCornerRadius);
    m_rotateRadius.fill(kRotateRadius);
    m_deleteRadius = kDeleteRadius;
}

void ZoomRotateEditFrameView::initCornerPoints() {
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    const qreal m = kMargin;
    const qreal half = kKnobSquare / 2;
    // The element rectangle's corners, clockwise from top-left; in a 200 x 200 view (54,54),
    // (146,54), (146,146), (54,146).
    m_cornerPoint = {QPointF(m, m), QPointF(w - m, m), QPointF(w - m, h - m), QPointF(m, h - m)};
    // Each corner knob is a 36-point square diagonally outside its corner and touching it: in that
    // view the top-left spans 18 to 54 on both axes, centre (36,36).
    m_cornerPointBoundsRect = {QRectF(half, half, kKnobSquare, kKnobSquare),
                               QRectF(w - m, half, kKnobSquare, kKnobSquare),
                               QRectF(w - m, h - m, kKnobSquare, kKnobSquare),
                               QRectF(half, h - m, kKnobSquare, kKnobSquare)};
    for (int i = 0; i < 4; ++i) {
        m_middlePoint[i] = (m_cornerPoint[i] + m_cornerPoint[(i + 1) % 4]) / 2;
        m_middlePointBoundsRect[i] = squareAbout(m_middlePoint[i], kKnobSquare);
    }
    // Rotate knobs sit 18 points in from the view's edges at each side's centre, in the middle
    // points' side order: top, right, bottom, left.
    m_rotatePoint = {QPointF(w / 2, half), QPointF(w - half, h / 2), QPointF(w / 2, h - half),
                     QPointF(half, h / 2)};
    for (int i = 0; i < 4; ++i) {
        m_rotatePointBoundsRect[i] = squareAbout(m_rotatePoint[i], kKnobSquare);
    }
    // The delete knob shares the top-left corner square, which is why the stretch check leaves out
    // corner 0.
    m_deletePoint = m_cornerPointBoundsRect[0].center();
    m_deletePointBoundsRect = m_cornerPointBoundsRect[0];
    m_centerRect = QRectF(m, m, w - 2 * m, h - 2 * m);
}

int ZoomRotateEditFrameView::getZoomRotateEditTypeWithCurPoint(const QPointF& point) {
    clearRadius();
    setNeedsDisplay();
    // The element wins first, so the inner half of each middle square is a move, not a dead spot.
    if (rectHolds(m_centerRect, point)) {
        return kEditMove;
    }
    const std::array<std::pair<int, int>, 3> corners = {std::pair{1, int(kEditStretchTopRight)},
                                                        std::pair{2, int(kEditStretchBottomRight)},
                                                        std::pair{3, int(kEditStretchBottomLeft)}};
    for (const auto& [corner, code] : corners) {
        if (rectHolds(m_cornerPointBoundsRect[corner], point)) {
            m_cornerRadius[corner] = kCornerHighlightRadius;
            return code;
        }
    }
    // Only the middle squares' outer halves, between the element and the rotate knobs, reach here
    // and are dead zones.
    for (const QRectF& dead : m_middlePointBoundsRect) {
        if (rectHolds(dead, point)) {
            return kEditNone;
        }
    }
    // Corners are tried before rotate knobs and delete after them: below 144 points wide the top
    // and bottom rotate squares overlap the corner squares, so stretch beats rotate and rotate
    // beats delete.
    for (int i = 0; i < 4; ++i) {
        if (rectHolds(m_rotatePointBoundsRect[i], point)) {
            m_rotateRadius[i] = kRotateHighlightRadius;
            return kEditRotate;
        }
    }
    if (rectHolds(m_deletePointBoundsRect, point)) {
        m_deleteRadius = kDeleteHighlightRadius;
        return kEditDelete;
    }
    return kEditNone;
}

int ZoomRotateEditFrameView::getDeletingZoomRotateEditTypeWithCurPoint(const QPointF& point) {
    clearRadius();
    setNeedsDisplay();
    if (rectHolds(m_deletePointBoundsRect, point)) {
        m_deleteRadius = kDeleteHighlightRadius;
        return kEditDelete;
    }
    return kEditNone;
}

void ZoomRotateEditFrameView::touchEnd() {
    clearRadius();
    setNeedsDisplay();
}

QRectF ZoomRotateEditFrameView::getClipBounds() const {
    return {m_cornerPoint[0].x(), m_cornerPoint[0].y(), m_cornerPoint[1].x() - m_cornerPoint[0].x(),
            m_cornerPoint[3].y() - m_cornerPoint[0].y()};
}

void ZoomRotateEditFrameView::drawBlackWhiteLine(QPainter& painter, const QPointF& from,
                                                 const QPointF& to) {
    // A white and a black 1-pixel line, half a pixel apart on opposite diagonals, so the line
    // shows over both light and dark pixels.
    const QPointF white(-0.5, 0.5);
    const QPointF black(0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.8f), 1));
    painter.drawLine(from + white, to + white);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.8f), 1));
    painter.drawLine(from + black, to + black);
}

void ZoomRotateEditFrameView::drawRect(QPainter& painter, const QRectF& rect) {
    Q_UNUSED(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 4; ++i) {
        drawBlackWhiteLine(painter, m_cornerPoint[i], m_cornerPoint[(i + 1) % 4]);
    }
    for (int i = 0; i < 4; ++i) {
        drawBlackWhiteLine(painter, m_middlePoint[i], m_rotatePoint[i]);
        drawBlackWhiteLine(painter, m_cornerPoint[i], m_cornerPointBoundsRect[i].center());
    }
    const auto disc = [&painter](const QPointF& centre, qreal radius, const QColor& colour) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(centre, radius, radius);
    };
    for (int i = 0; i < 4; ++i) {
        const QPointF corner = m_cornerPointBoundsRect[i].center();
        // Each knob is a white disc 2 points wider under a coloured one; the top-left corner disc
        // stays at its resting radius and is covered by the larger delete disc drawn later.
        disc(corner, m_cornerRadius[i] + 2, Qt::white);
        disc(corner, m_cornerRadius[i], QColor::fromRgbF(0, 0, 1, 0.8f));
        disc(m_rotatePoint[i], m_rotateRadius[i] + 2, Qt::white);
        disc(m_rotatePoint[i], m_rotateRadius[i], QColor::fromRgbF(0, 1, 0, 0.8f));
    }
    disc(m_deletePoint, m_deleteRadius + 2, QColor::fromRgbF(1, 1, 1, 0.8f));
    disc(m_deletePoint, m_deleteRadius, QColor::fromRgbF(1, 0, 0, 0.9f));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(m_deletePoint + QPointF(-6, -6), m_deletePoint + QPointF(6, 6));
    painter.drawLine(m_deletePoint + QPointF(6, -6), m_deletePoint + QPointF(-6, 6));
    painter.restore();
}
