/*
 * Keeps the toolbar's items as slots, each pairing an item with the view that shows it, and
 * rebuilds those views whenever the items, bar style or tint change or an item emits `changed`.
 * rebuild drops the previous connections and placed views, deleting only the buttons it created
 * itself. It then creates a button for each ordinary item, places custom views as they are, and
 * gives spaces no view, before laying out. layoutSubviews measures fixed widths, shares what is
 * left among flexible spaces, and centres the group when there are none. Slots hold guarded
 * pointers, so items or views deleted elsewhere read as null instead of dangling.
 */
#include "platform/ui/Toolbar.h"

#include <QPainter>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarButtonView.h"

namespace platform {

Toolbar::Toolbar(const QRectF& frame, QObject* parent) : View(frame, parent) {}

// Buttons take the style and tint only when rebuild creates them, so a change has to rebuild them.
void Toolbar::setBarStyle(BarStyle style) {
    if (style != m_style) {
        m_style = style;
        rebuild();
        update();
    }
}

void Toolbar::setTintColor(const QColor& color) {
    if (color != m_tint) {
        m_tint = color;
        rebuild();
        update();
    }
}

QList<BarButtonItem*> Toolbar::items() const {
    QList<BarButtonItem*> list;
    for (const Slot& slot : m_slots) {
        if (slot.item) {
            list.append(slot.item.data());
        }
    }
    return list;
}

// Every old slot is replaced and null entries are skipped. Slots start with no view, because views
// are made only by rebuild.
void Toolbar::setItemsAnimated(const QList<BarButtonItem*>& items, bool animated) {
    m_slots.clear();
    for (BarButtonItem* item : items) {
        if (!item) {
            continue;
        }
        // An item with no parent becomes owned by the toolbar. An item that already has one is
        // only referenced.
        if (!item->parent()) {
            item->setParent(this);
        }
        m_slots.append(Slot{item, nullptr});
    }
    rebuild();
}

View* Toolbar::viewForItem(const BarButtonItem* item) const {
    for (const Slot& slot : m_slots) {
        if (slot.item == item) {
            return slot.view.data();
        }
    }
    return nullptr;
}

void Toolbar::rebuild() {
    // Connections from the previous rebuild go first, so each item keeps exactly one `changed`
    // connection and one change causes one rebuild.
    for (const QMetaObject::Connection& connection : std::as_const(m_watches)) {
        disconnect(connection);
    }
    m_watches.clear();
    // Our buttons go; custom views stay with their items. Other subviews are left alone.
    for (const QPointer<View>& view : std::as_const(m_placed)) {
        if (!view || view->superview() != this) {
            continue;
        }
        view->removeFromSuperview();
        // Only buttons this toolbar created and parents are deleted. deleteLater keeps the object
        // valid until control returns to the event loop.
        if (qobject_cast<BarButtonView*>(view.data()) && view->QObject::parent() == this) {
            view->deleteLater();
        }
    }
    m_placed.clear();
    // Drops slots whose item was deleted since the last rebuild. After this, every slot's item is
    // non-null, which the loop below relies on.
    m_slots.removeIf([](const Slot& slot) { return slot.item.isNull(); });
    for (Slot& slot : m_slots) {
        BarButtonItem* item = slot.item.data();
        // Any change to an item rebuilds the whole bar.
        m_watches.append(connect(item, &BarButtonItem::changed, this, [this] { rebuild(); }));
        if (item->isFlexibleSpace() || item->isFixedSpace()) {
            slot.view = nullptr;
        } else if (View* custom = item->customView()) {
            slot.view = custom;
            addSubview(custom);
            m_placed.append(custom);
        } else {
            auto* button = new BarButtonView(item, BarButtonView::Placement::Toolbar, this);
            button->setBarAppearance(m_style, m_tint);
            addSubview(button);
            slot.view = button;
            m_placed.append(button);
        }
    }
    layoutSubviews();
}

void Toolbar::layoutSubviews() {
    const QRectF b = bounds();
    QList<qreal> widths;
    qreal fixedTotal = 0;
    int flexibleCount = 0;
    // Measuring pass. Flexible spaces record 0 here and get their share in the placing pass.
    for (const Slot& slot : m_slots) {
        qreal width = 0;
        if (!slot.item) {
            // deleted meanwhile: takes no room
        } else if (slot.item->isFlexibleSpace()) {
            ++flexibleCount;
        } else if (slot.item->isFixedSpace()) {
            width = slot.item->width();
        } else if (auto* button = qobject_cast<BarButtonView*>(slot.view.data())) {
            width = button->sizeThatFits({}).width();
        } else if (slot.view) {
            width = slot.view->frame().width();
        }
        widths.append(width);
        fixedTotal += width;
    }
    // There is one gap fewer than there are slots. Example: a 320-wide bar with three 60-wide
    // buttons has gaps 20 and free = 320 − 12 − 20 − 180 = 108, so x starts at 6 + 54 = 60.
    const qreal gaps = m_slots.isEmpty() ? 0 : kItemGap * (m_slots.size() - 1);
    const qreal free = b.width() - 2 * kEdgeMargin - gaps - fixedTotal;
    // With two 60-wide buttons around one flexible space, free = 320 − 12 − 20 − 120 = 168, all of
    // which goes to that space. A negative free is clamped to 0, so the items run past the right
    // edge.
    const qreal flexibleWidth = flexibleCount > 0 ? std::max<qreal>(0, free / flexibleCount) : 0;
    // Without flexible spaces the items are centred as a group.
    qreal x = kEdgeMargin + (flexibleCount == 0 ? std::max<qreal>(0, free / 2) : 0);
    for (int i = 0; i < m_slots.size(); ++i) {
        const Slot& slot = m_slots[i];
        const qreal width = slot.item && slot.item->isFlexibleSpace() ? flexibleWidth : widths[i];
        if (View* view = slot.view.data()) {
            // Buttons get the standard bar button height, and other views keep their own height.
            // Both are centred vertically.
            const qreal height = qobject_cast<BarButtonView*>(view) ? BarDrawing::kButtonHeight
                                                                    : view->frame().height();
            view->setFrame(QRectF(x, (b.height() - height) / 2, width, height));
        }
        // Spaces advance x even though they have no view.
        x += width + kItemGap;
    }
}

QSizeF Toolbar::sizeThatFits(const QSizeF& size) const {
    // A width of 0 or less means the current width. The height is always kHeight.
    return {size.width() > 0 ? size.width() : bounds().width(), kHeight};
}

void Toolbar::drawRect(QPainter& painter, const QRectF& rect) {
    BarDrawing::drawBarBackground(painter, rect, m_style, m_tint, false);
}

}  // namespace platform
