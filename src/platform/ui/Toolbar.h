// Toolbar: stands in for the phone framework's toolbar, the 44-point bar of bar button items at
// the bottom of a screen.
//
// Items are laid out left to right with `kItemGap` between them and `kEdgeMargin` at the ends;
// flexible spaces share whatever width is left over, fixed spaces take their own width. Plain
// items show bare icons or titles that glow when pressed; bordered and done items are bevelled
// buttons. Drawn in the bar styles or a tint colour, like the navigation bar.
//
// Ownership: the toolbar owns items set on it that had no parent.
// Not reproduced: the items' slide and fade animation (items change at once).
#pragma once

#include <QList>
#include <QPointer>

#include "platform/ui/BarDrawing.h"
#include "platform/ui/View.h"

namespace platform {

class BarButtonItem;

class Toolbar : public View {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 44;
    static constexpr qreal kEdgeMargin = 6;
    static constexpr qreal kItemGap = 10;

    explicit Toolbar(const QRectF& frame = QRectF(0, 0, 320, kHeight), QObject* parent = nullptr);

    BarStyle barStyle() const { return m_style; }
    void setBarStyle(BarStyle style);
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);

    QList<BarButtonItem*> items() const;
    void setItems(const QList<BarButtonItem*>& items) { setItemsAnimated(items, false); }
    void setItemsAnimated(const QList<BarButtonItem*>& items, bool animated);
    // The view standing for an item (a button, or the item's custom view); nullptr for spaces.
    View* viewForItem(const BarButtonItem* item) const;

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    struct Slot {
        QPointer<BarButtonItem> item;
        QPointer<View> view;
    };

    void rebuild();

    BarStyle m_style = BarStyle::Default;
    QColor m_tint;
    QList<Slot> m_slots;
    QList<QPointer<View>> m_placed;
    QList<QMetaObject::Connection> m_watches;
};

}  // namespace platform
