// PJShapeView: a view that draws one path, filled and stroked, over its bounds (the collage
// cells' outline frames). The stroke is centred on the path, so half of it lies outside; the
// view reports that area as drawn. It takes no touches.
#pragma once

#include <QColor>
#include <QPainterPath>

#include "platform/ui/View.h"

class PJShapeView : public platform::View {
    Q_OBJECT
public:
    explicit PJShapeView(const QRectF& frame = {}, QObject* parent = nullptr);

    QPainterPath path() const { return m_path; }
    void setPath(const QPainterPath& path);
    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor& color);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);

    void drawRect(QPainter& painter, const QRectF& rect) override;
    QRectF boundingRect() const override;

private:
    QPainterPath m_path;
    QColor m_strokeColor;  // invalid: no stroke
    QColor m_fillColor;    // invalid: no fill
    qreal m_lineWidth = 1;
};
