/*
 * TabBar keeps one slot per item, pairing a weakly held item with an ImageView and a Label it
 * creates as its own subviews. setItems drops old slots and signal connections, builds new ones,
 * watches each item's changed signal and keeps the selection in range. refresh recolours each
 * picture through a stencil and sets each title, layoutSubviews places them in equal-width
 * columns, and drawRect paints the bar and the chosen tab's plate. A finished touch only reports
 * the touched index through onSelect; the selection changes when setSelectedIndex is called.
 */
#include "platform/ui/TabBar.h"

#include <QPainter>

#include "platform/ui/BarDrawing.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarItem.h"

namespace platform {
namespace {

constexpr qreal kImageTop = 3;
constexpr qreal kTitleHeight = 13;
constexpr qreal kTitleBottom = 2;
constexpr qreal kPlateInset = 2;
const QColor kIdleColour(150, 150, 150);
const QColor kLitColour(255, 255, 255);

// The picture's shape filled with one colour.
QImage stencil(const QImage& image, const QColor& colour) {
    // A null picture gives a null image, so the slot shows nothing.
    if (image.isNull()) {
        return {};
    }
    // Converting to a premultiplied ARGB format gives the fill an alpha channel to keep.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // SourceIn keeps the picture's alpha and replaces every colour with the given one.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), colour);
    return out;
}

}  // namespace

TabBar::TabBar(const QRectF& frame, QObject* parent) : View(frame, parent) {}

QList<TabBarItem*> TabBar::items() const {
    QList<TabBarItem*> list;
    for (const Slot& slot : m_slots) {
        // Items that have been destroyed are skipped, so this list can be shorter than the number
        // of slots.
        if (slot.item) {
            list.append(slot.item.data());
        }
    }
    return list;
}

void TabBar::setItems(const QList<TabBarItem*>& items) {
    // Old connections go first so items being dropped no longer trigger refresh.
    for (const QMetaObject::Connection& watch : m_watches) {
        disconnect(watch);
    }
    m_watches.clear();
    for (const Slot& slot : m_slots) {
        slot.image->removeFromSuperview();
        // Old subviews are taken out of the bar at once and deleted later by the event loop.
        slot.image->deleteLater();
        slot.title->removeFromSuperview();
        slot.title->deleteLater();
    }
    m_slots.clear();
    for (TabBarItem* item : items) {
        Slot slot;
        slot.item = item;
        slot.image = new ImageView(QRectF(), this);
        slot.image->setUserInteractionEnabled(false);
        addSubview(slot.image);
        slot.title = new Label(QRectF(), this);
        slot.title->setUserInteractionEnabled(false);
        slot.title->setFont(Font::boldSystemFontOfSize(kTitleFontSize));
        slot.title->setTextAlignment(TextAlignment::Center);
        slot.title->setBackgroundColor(Qt::transparent);
        addSubview(slot.title);
        m_slots.append(slot);
        // A null item still gets an empty column but no connection.
        if (item) {
            m_watches.append(connect(item, &TabBarItem::changed, this, [this] { refresh(); }));
        }
    }
    // The selection is kept if still in range, otherwise moved to the first tab, or to -1 when
    // there are none.
    if (m_selected >= m_slots.size()) {
        m_selected = m_slots.isEmpty() ? -1 : 0;
    }
    refresh();
    setNeedsLayout();
}

void TabBar::setSelectedIndex(int index) {
    // Any out-of-range index clears the selection to -1; refresh runs only when the selection
    // changes.
    const int wanted = index >= 0 && index < m_slots.size() ? index : -1;
    if (wanted != m_selected) {
        m_selected = wanted;
        refresh();
    }
}

QRectF TabBar::rectForItemAtIndex(int index) const {
    if (index < 0 || index >= m_slots.size()) {
        return {};
    }
    // Example: a 320-point bar with 4 items gives 80-point columns, and index 2 starts at x = 160.
    const qreal width = bounds().width() / qreal(m_slots.size());
    return QRectF(width * index, 0, width, bounds().height());
}

Label* TabBar::titleLabelAtIndex(int index) const {
    return index >= 0 && index < m_slots.size() ? m_slots[index].title : nullptr;
}

void TabBar::refresh() {
    for (int i = 0; i < m_slots.size(); ++i) {
        const Slot& slot = m_slots[i];
        const QColor colour = i == m_selected ? kLitColour : kIdleColour;
        // The chosen tab is drawn in the lit colour and the others in the idle grey; a destroyed
        // item leaves its slot blank.
        slot.image->setImage(slot.item ? stencil(slot.item->image(), colour) : QImage());
        slot.title->setText(slot.item ? slot.item->title() : QString());
        slot.title->setTextColor(colour);
    }
    setNeedsDisplay();
}

void TabBar::layoutSubviews() {
    for (int i = 0; i < m_slots.size(); ++i) {
        const QRectF area = rectForItemAtIndex(i);
        m_slots[i].image->setFrame(
            QRectF(area.center().x() - kImageSide / 2, kImageTop, kImageSide, kImageSide));
        // The title is 13 points high with its bottom 2 points above the bar's; in a 49-point bar
        // it starts at y = 34.
        m_slots[i].title->setFrame(QRectF(area.left() + kPlateInset,
                                          area.bottom() - kTitleBottom - kTitleHeight,
                                          area.width() - 2 * kPlateInset, kTitleHeight));
    }
}

void TabBar::drawRect(QPainter& painter, const QRectF& rect) {
    // The dirty area is filled black, then the bar background is drawn over the whole bounds.
    painter.fillRect(rect, Qt::black);
    BarDrawing::drawBarBackground(painter, bounds(), BarStyle::Black, QColor(), false);
    if (m_selected >= 0) {
        const QRectF plate =
            rectForItemAtIndex(m_selected).adjusted(kPlateInset, kPlateInset, -kPlateInset, -1);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 40));
        painter.drawRoundedRect(plate, 3, 3);
    }
}

// Nothing happens on touch-down; a tab is chosen only when the touch ends.
void TabBar::touchesBegan(const TouchList&) {}

void TabBar::touchesEnded(const TouchList& touches) {
    if (touches.isEmpty()) {
        return;
    }
    // Only the first touch counts; a point outside every column, or no onSelect callback, does
    // nothing.
    const QPointF at = touches.first().locationInView(this);
    for (int i = 0; i < m_slots.size(); ++i) {
        if (rectForItemAtIndex(i).contains(at)) {
            if (m_onSelect) {
                m_onSelect(i);
            }
            return;
        }
    }
}

}  // namespace platform
