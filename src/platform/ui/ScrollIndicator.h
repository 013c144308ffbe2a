// ScrollIndicator: the thin bar a scroll view shows along its right or bottom edge while it
// moves. It is a bare graphics item (not a View), so it never joins the scroll view's subviews
// nor answers hit tests; its stacking value keeps it above the content.
#pragma once

#include <QGraphicsItem>

namespace platform {

class ScrollIndicator : public QGraphicsItem {
public:
    static constexpr qreal kThickness = 3;
    static constexpr qreal kMargin = 2;
    static constexpr qreal kMinimumLength = 8;

    explicit ScrollIndicator(QGraphicsItem* parent);

    // Places the bar, in the parent's (bounds) coordinates.
    void setBar(const QRectF& bar);
    QRectF bar() const { return m_bar; }

    // Where the bar goes along one edge of `visible` (the scroll view's bounds): its length is
    // the visible share of `contentLength` and shrinks while the offset is past [low, high].
    // `sharesCorner` leaves room for the other bar.
    static QRectF barFor(Qt::Orientation orientation, const QRectF& visible, qreal contentLength,
                         qreal low, qreal high, bool sharesCorner);

    QRectF boundingRect() const override { return m_bar; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF m_bar;
};

}  // namespace platform
