// FacSceneView: the scene tool's canvas. Its image subview (tapSubview) is the photo; one finger
// moves it, two fingers zoom it about their midpoint, move it with the midpoint and turn the whole
// canvas with the fingers. A double tap zooms 1.5 times (the base's). Layout does nothing: the
// tool places the photo itself.
//
// The turn is measured as the four-quadrant angle of the line from the second touch to the first,
// and each step is wrapped into a half turn either way, so a finger line passing the vertical
// turns the photo smoothly instead of flipping it. Two touches at one point give no distance and
// no angle: such a move changes nothing. Main thread only.
#pragma once

#include <QPointF>

#include "factory/editor/TapDetectingView.h"

class FacSceneView : public TapDetectingView {
    Q_OBJECT
public:
    explicit FacSceneView(const QRectF& frame = {}, QObject* parent = nullptr);

    // The sum of every turn applied since the view was made, in radians.
    float currentAng() const { return m_currentAng; }
    void setCurrentAng(float angle) { m_currentAng = angle; }
    float prevAng() const { return m_prevAng; }
    void setPrevAng(float angle) { m_prevAng = angle; }
    QPointF currentPoint0() const { return m_currentPoint0; }
    QPointF currentPoint1() const { return m_currentPoint1; }

    // The angle of the line from p1 to p0 in (-pi, pi].
    static double lineAngle(const QPointF& p0, const QPointF& p1);
    // The angle brought into (-pi, pi].
    static double wrappedAngle(double angle);

    void layoutSubviews() override {}
    void oneFingerMoveWithEvent(const TapTouchList& touches, const TapTouchEvent& event) override;
    void twoFingersMoveWithEvent(const TapTouchList& touches, const TapTouchEvent& event) override;

private:
    QPointF m_currentPoint0;
    QPointF m_currentPoint1;
    float m_prevAng = 0;
    float m_currentAng = 0;
};
