// FingerCircleView: the ring that previews a brush's radius while its size slider is held: a
// circle with a small cross at its centre, in the brush colour over a black shadow. 80 x 80
// points, clear, takes no touches, hidden until shown.
#pragma once

#include <QColor>

#include "platform/ui/View.h"

class FingerCircleView : public platform::View {
    Q_OBJECT
public:
    static constexpr qreal kSide = 80;

    explicit FingerCircleView(const QRectF& frame = QRectF(0, 0, kSide, kSide),
                              QObject* parent = nullptr);

    float fingerRadius() const { return m_fingerRadius; }
    void setFingerRadius(float radius);
    QColor fingerColor() const { return m_fingerColor; }
    void setFingerColor(const QColor& color);
    // Moves the ring's centre.
    void setTouchPoint(const QPointF& point) { setCenter(point); }
    QPointF touchPoint() const { return center(); }

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    float m_fingerRadius = float(kSide / 4);
    QColor m_fingerColor = Qt::yellow;
};
