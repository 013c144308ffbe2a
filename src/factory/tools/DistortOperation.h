// DistortOperation: the distort tool's handle over the photo, a ring around the warp's centre
// with a move icon on the centre and a zoom knob on the rim. Dragging the centre moves the ring;
// dragging the knob turns it about the centre and sets the radius. Nothing limits the centre or
// the radius; a radius of zero or less draws no ring (the renderer then warps nothing).
//
// The canvas (DistortView) forwards its touches here: the handle itself takes none. Points are in
// this view's coordinates, y from the top. Main thread only.
#pragma once

#include <QImage>
#include <QPointF>

#include "platform/ui/View.h"

class DistortOperation : public platform::View {
    Q_OBJECT
public:
    enum OperatorState { Idle = 0, Moving = 1, Resizing = 2 };
    static constexpr float kStartRadius = 100;
    // Touches within a 44-point square about the centre or the knob take hold of it.
    static constexpr qreal kHitSide = 44;
    static constexpr qreal kMoveIconSide = 30;
    static constexpr qreal kZoomIconSide = 20;

    explicit DistortOperation(const QRectF& frame = {}, QObject* parent = nullptr);

    // Back to the start: centre in the middle, angle 0, radius 100, idle.
    void reloadData();

    QPointF operatorCenter() const { return m_operatorCenter; }
    float operatorAngle() const { return m_operatorAngle; }
    float operatorRadius() const { return m_operatorRadius; }
    int operatorState() const { return m_operatorState; }
    // Where the zoom knob sits: on the ring, an eighth turn past the angle.
    QPointF knobPoint() const;

    void touchesBegan(const platform::TouchList& touches) override;
    void touchesMoved(const platform::TouchList& touches) override;
    void touchesEnded(const platform::TouchList& touches) override;
    void touchesCancelled(const platform::TouchList& touches) override;

    void drawRect(QPainter& painter, const QRectF& rect) override;
    void drawCircularOperator(QPainter& painter);

private:
    QImage m_moveImage;
    QImage m_zoomImage;
    QPointF m_operatorCenter;
    float m_operatorAngle = 0;
    float m_operatorRadius = kStartRadius;
    float m_startOffsetX = 0;
    float m_startOffsetY = 0;
    float m_startOffsetAngle = 0;
    float m_startOffsetRadius = 0;
    int m_operatorState = Idle;
};
