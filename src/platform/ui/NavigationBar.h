// NavigationBar: stands in for the phone framework's navigation bar, the 44-point bar at the top
// of a screen that shows a stack of navigation items.
//
// The top item's title (or title view) is centred between its left and right buttons; a title too
// wide for the room between them is drawn smaller, down to kMinimumTitleFontSize, before it is
// cut, as the phone's bar does. Without a left button the bar shows a back button titled with the
// previous item's title ("Back" when it has none; the previous item's back bar button item's title
// when it has one); tapping it pops the top item, unless the delegate says no. A navigation
// controller is its bar's delegate and pops a screen instead. Drawn in the bar styles default
// (blue-grey), black and black translucent, or in a tint colour, or over a background picture.
//
// Ownership: the bar owns items pushed on it that had no parent. Not reproduced: prompts, the
// sliding title animation (a fade stands in for it).
#pragma once

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/BarButtonView.h"
#include "platform/ui/BarDrawing.h"
#include "platform/ui/View.h"

namespace platform {

class NavigationBar;
class NavigationItem;

class NavigationBarDelegate {
public:
    virtual ~NavigationBarDelegate() = default;
    // Asked when the back button is tapped; false leaves the items alone.
    virtual bool navigationBarShouldPopItem(NavigationBar* bar, NavigationItem* item) {
        return true;
    }
    virtual void navigationBarDidPopItem(NavigationBar* bar, NavigationItem* item) {}
};

class NavigationBar : public View {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 44;
    static constexpr double kFadeSeconds = 0.25;
    static constexpr qreal kTitleFontSize = 20;
    static constexpr qreal kMinimumTitleFontSize = 14;

    explicit NavigationBar(const QRectF& frame = QRectF(0, 0, 320, kHeight),
                           QObject* parent = nullptr);

    BarStyle barStyle() const { return m_style; }
    void setBarStyle(BarStyle style);
    // An invalid colour (the default) draws the bar style's own colours.
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);
    // Drawn stretched over the bar instead of the gradient; a null image removes it.
    QImage backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QImage& image);

    QList<NavigationItem*> items() const;
    void setItems(const QList<NavigationItem*>& items) { setItemsAnimated(items, false); }
    void setItemsAnimated(const QList<NavigationItem*>& items, bool animated);
    void pushNavigationItemAnimated(NavigationItem* item, bool animated);
    // The popped item, or nullptr when there was none.
    NavigationItem* popNavigationItemAnimated(bool animated);
    NavigationItem* topItem() const;
    NavigationItem* backItem() const;

    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    NavigationBarDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(NavigationBarDelegate* delegate) { m_delegate.reset(delegate); }

    // The shown back button, or nullptr.
    BarButtonView* backButton() const { return m_backButton.data(); }

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void rebuild(bool animated);
    void watchShownItems();
    void backButtonTapped();
    void pruneItems();

    BarStyle m_style = BarStyle::Default;
    QColor m_tint;
    QImage m_backgroundImage;
    QList<QPointer<NavigationItem>> m_items;
    DelegatePointer<NavigationBarDelegate> m_delegate;
    // The views of the top item: a layer that fades as a whole when the items change.
    QPointer<View> m_content;
    QPointer<BarButtonView> m_backButton;
    QPointer<View> m_left;
    QPointer<View> m_right;
    QPointer<View> m_title;
    QList<QMetaObject::Connection> m_watches;
};

}  // namespace platform
