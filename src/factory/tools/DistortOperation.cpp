/*
 * Draws the distort handle and turns single-finger drags into changes of its centre, angle and
 * radius. touchesBegan chooses what the drag holds and records the finger's offset from it,
 * touchesMoved applies that offset to each new point, and touchesEnded returns to Idle. Each step
 * asks for a repaint, which drawRect answers with the rings and icons.
 */
#include "factory/tools/DistortOperation.h"

#include <QPainter>

#include <cmath>
#include <numbers>

#include "shell/image/Geometry.h"
#include "shell/image/ImageFiles.h"

namespace {

constexpr qreal kRingAlpha = 0.75;
constexpr qreal kOuterRingWidth = 2;
constexpr qreal kInnerRingWidth = 1;

// Square of the given side centred on a point: about (100,100) with side 44, it spans 78 to 122 on
// both axes.
QRectF squareAbout(const QPointF& centre, qreal side) {
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

// An empty list yields the origin (0,0).
QPointF firstLocation(const platform::TouchList& touches, const platform::View* view) {
    return touches.isEmpty() ? QPointF() : touches.first().locationInView(view);
}

}  // namespace

DistortOperation::DistortOperation(const QRectF& frame, QObject* parent) : View(frame, parent) {
    setBackgroundColor(Qt::transparent);
    m_moveImage = loadImageFromResource(QStringLiteral("DistortRes/move.png"));
    m_zoomImage = loadImageFromResource(QStringLiteral("DistortRes/zoom.png"));
    reloadData();
}

void DistortOperation::reloadData() {
    m_operatorCenter = QPointF(bounds().width() / 2, bounds().height() / 2);
    m_operatorAngle = 0;
    m_operatorRadius = kStartRadius;
    m_startOffsetX = m_startOffsetY = 0;
    m_startOffsetAngle = m_startOffsetRadius = 0;
    m_operatorState = Idle;
    setNeedsDisplay();
}

QPointF DistortOperation::knobPoint() const {
    // For example, angle 0, radius 100 and centre (160,240) put the knob at about (230.7, 310.7),
    // below and to the right of the centre, since y grows downward.
    const qreal turn = m_operatorAngle + std::numbers::pi / 4;
    return m_operatorCenter +
           QPointF(m_operatorRadius * std::cos(turn), m_operatorRadius * std::sin(turn));
}

void DistortOperation::touchesBegan(const platform::TouchList& touches) {
    const QPointF p = firstLocation(touches, this);
    const QPointF c = m_operatorCenter;
    m_operatorState = Idle;
    // The centre is tested first, so where the two squares overlap, as with a small radius, the
    // touch moves the ring.
    if (squareAbout(c, kHitSide).contains(p)) {
        m_operatorState = Moving;
        m_startOffsetX = static_cast<float>(p.x() - c.x());
        m_startOffsetY = static_cast<float>(p.y() - c.y());
    } else if (squareAbout(knobPoint(), kHitSide).contains(p)) {
        m_operatorState = Resizing;
        const auto cx = static_cast<float>(c.x());
        const auto cy = static_cast<float>(c.y());
        const auto px = static_cast<float>(p.x());
        const auto py = static_cast<float>(p.y());
        // The offsets make the grab relative. On a move to the same point, touchesMoved subtracts
        // them again and gets back the current angle and radius, so the knob does not jump to the
        // finger.
        m_startOffsetAngle = PolarPosition(cx, cy, px, py) - m_operatorAngle;
        m_startOffsetRadius = distanceBetweenPoint(px, py, cx, cy) - m_operatorRadius;
    }
    setNeedsDisplay();
}

void DistortOperation::touchesMoved(const platform::TouchList& touches) {
    const QPointF p = firstLocation(touches, this);
    if (m_operatorState == Moving) {
        // The centre keeps the offset it had from the finger when the drag began.
        m_operatorCenter = p - QPointF(m_startOffsetX, m_startOffsetY);
    } else if (m_operatorState == Resizing) {
        const auto cx = static_cast<float>(m_operatorCenter.x());
        const auto cy = static_cast<float>(m_operatorCenter.y());
        const auto px = static_cast<float>(p.x());
        const auto py = static_cast<float>(p.y());
        m_operatorAngle = PolarPosition(cx, cy, px, py) - m_startOffsetAngle;
        m_operatorRadius = distanceBetweenPoint(px, py, cx, cy) - m_startOffsetRadius;
    }
    setNeedsDisplay();
}

void DistortOperation::touchesEnded(const platform::TouchList& touches) {
    m_operatorState = Idle;
    setNeedsDisplay();
}

void DistortOperation::touchesCancelled(const platform::TouchList& touches) {
    touchesEnded(touches);
}

void DistortOperation::drawRect(QPainter& painter, const QRectF& rect) {
    drawCircularOperator(painter);
}

void DistortOperation::drawCircularOperator(QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_operatorRadius > 0) {
        const qreal r = m_operatorRadius;
        painter.setBrush(Qt::NoBrush);
        // The white 1-wide ring is drawn over the black 2-wide one, giving a white line with black
        // borders, both 75% opaque.
        for (const auto& [colour, width] : {std::pair{QColor(0, 0, 0), kOuterRingWidth},
                                            std::pair{QColor(255, 255, 255), kInnerRingWidth}}) {
            QColor ink = colour;
            ink.setAlphaF(kRingAlpha);
            painter.setPen(QPen(ink, width));
            painter.drawEllipse(m_operatorCenter, r, r);
        }
    }
    // The icons are drawn after the rings so they sit on top. save and restore keep the
    // antialiasing and smoothing hints from reaching later painting.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_moveImage.isNull()) {
        painter.drawImage(squareAbout(m_operatorCenter, kMoveIconSide), m_moveImage);
    }
    if (!m_zoomImage.isNull()) {
        painter.drawImage(squareAbout(knobPoint(), kZoomIconSide), m_zoomImage);
    }
    painter.restore();
}
