// BarButtonView: the button a navigation bar or toolbar shows for one bar button item, or the
// navigation bar's back button. It draws the item the phone's way (a bevelled, bordered shape;
// plain toolbar items as bare icons or titles; the back button with its arrow point) and sends the
// item's action on a tap inside. Bars make these; screens use bar button items instead.
#pragma once

#include <QPointer>

#include "platform/ui/BarDrawing.h"
#include "platform/ui/Control.h"

namespace platform {

class BarButtonItem;

class BarButtonView : public Control {
    Q_OBJECT
public:
    enum class Placement { NavigationBar, Toolbar };

    BarButtonView(BarButtonItem* item, Placement placement, QObject* parent = nullptr);
    // A back button titled `title`; its owner adds the action.
    static BarButtonView* makeBackButton(const QString& title, QObject* parent = nullptr);

    void setBarAppearance(BarStyle style, const QColor& tint);
    BarButtonItem* item() const { return m_item.data(); }
    bool isBackButton() const { return m_back; }
    // Plain toolbar items have no border; navigation bars draw every item bordered.
    bool isBordered() const;

    QString displayedText() const override;
    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    BarButtonView(const QString& title, QObject* parent);

    QPointer<BarButtonItem> m_item;
    QString m_backTitle;
    bool m_back = false;
    Placement m_placement = Placement::NavigationBar;
    BarStyle m_barStyle = BarStyle::Default;
    QColor m_tint;
};

}  // namespace platform
