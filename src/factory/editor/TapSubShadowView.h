// TapSubShadowView: a dark, shaded panel drawn over the part of a rectangle that lies on the
// screen. resetFrame takes the rectangle to shade (in window coordinates), cuts it to the
// application frame and sizes the view to that part plus the width of its shadow; the shadow
// width then follows the rectangle (10 points, less for narrow ones) and shows from the next
// reset. Drawing: a black fill at 0.8 alpha with a soft black shadow below and to the right.
// Main thread only.
#pragma once

#include "platform/ui/View.h"

class TapSubShadowView : public platform::View {
    Q_OBJECT
public:
    static constexpr qreal kMaxShadowWidth = 10;

    explicit TapSubShadowView(const QRectF& frame, QObject* parent = nullptr);

    void resetFrame(const QRectF& rect);
    qreal shadowWidth() const { return m_shadowWidth; }
    QRectF imageFrame() const { return m_imageFrame; }

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    qreal m_shadowWidth = 0;
    QRectF m_imageFrame;
};
