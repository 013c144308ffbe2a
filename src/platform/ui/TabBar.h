// TabBar: the phone framework's 49-point bar of tabs at the bottom of a tab screen. The items
// share the width equally; each shows its picture (as a stencil) above its title, the chosen one
// lit on a lighter plate. Touching a tab chooses it and tells `onSelect` (the tab screen), which
// decides; choosing in code tells nobody.
//
// Not reproduced: badges, the "More" tab, customising the order.
#pragma once

#include <QList>
#include <QPointer>

#include <functional>

#include "platform/ui/View.h"

namespace platform {

class ImageView;
class Label;
class TabBarItem;

class TabBar : public View {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 49;
    static constexpr qreal kImageSide = 30;
    static constexpr qreal kTitleFontSize = 10;

    explicit TabBar(const QRectF& frame = QRectF(0, 0, 320, kHeight), QObject* parent = nullptr);

    QList<TabBarItem*> items() const;
    // The items are not owned; their changes are shown at once.
    void setItems(const QList<TabBarItem*>& items);
    // -1 when none is chosen.
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    void setOnSelect(std::function<void(int)> onSelect) { m_onSelect = std::move(onSelect); }

    // The area of one tab, in the bar's coordinates.
    QRectF rectForItemAtIndex(int index) const;
    // The label showing a tab's title (for tests and the text check).
    Label* titleLabelAtIndex(int index) const;

    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList&) override {}
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList&) override {}

private:
    struct Slot {
        QPointer<TabBarItem> item;
        ImageView* image = nullptr;
        Label* title = nullptr;
    };

    void rebuild();
    void refresh();

    QList<Slot> m_slots;
    QList<QMetaObject::Connection> m_watches;
    int m_selected = -1;
    std::function<void(int)> m_onSelect;
};

}  // namespace platform
