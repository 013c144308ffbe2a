// RoundedRectView: a plain view drawn as a rounded rectangle with a fill and a border, the look
// the phone gives a view through its layer's corner radius and border. The loading overlay's dark
// box is one, and the outline of its OK button is another laid over the button.
// An invalid fill or border colour, or a border width of 0, draws nothing of that part.
#pragma once

#include "platform/ui/View.h"

class RoundedRectView : public platform::View {
    Q_OBJECT
public:
    explicit RoundedRectView(const QRectF& frame = {}, QObject* parent = nullptr);

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& color);

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    qreal m_cornerRadius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
    QColor m_fillColor;
};
