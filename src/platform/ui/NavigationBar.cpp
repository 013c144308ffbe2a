/*
 * Keeps the bar's navigation items as weak pointers and rebuilds every shown view from scratch
 * whenever the items, style or tint change. rebuild makes a fresh content layer with the top
 * item's left view or a back button, its right view and its title, lays them out, re-subscribes to
 * the change signals of the top and back items, and fades the previous layer out when animated.
 * Items destroyed elsewhere drop out because readers go through items(), which skips null
 * pointers. A back-button tap asks the delegate before popping.
 */
#include "platform/ui/NavigationBar.h"

#include <QPainter>

#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarButtonView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace platform {
namespace {

// Gap between the bar edges and the side buttons, and between those buttons and the title.
constexpr qreal kMargin = 5;
const QString kDefaultBackTitle = QStringLiteral("Back");

// Bar button views report their preferred size; any other view, such as a custom view, is laid out
// at its current frame size, so it must be sized before it is handed over.
QSizeF naturalSize(View* view) {
    if (auto* button = qobject_cast<BarButtonView*>(view)) {
        return button->sizeThatFits({});
    }
    return view->frame().size();
}

}  // namespace

// m_content is still null here, so this first rebuild only adds an empty layer and fades nothing.
NavigationBar::NavigationBar(const QRectF& frame, QObject* parent) : View(frame, parent) {
    rebuild(false);
}

// Button views get the style and tint only when they are made, so the whole layer is rebuilt,
// without animation.
void NavigationBar::setBarStyle(BarStyle style) {
    if (style != m_style) {
        m_style = style;
        rebuild(false);
        update();
    }
}

void NavigationBar::setTintColor(const QColor& color) {
    if (color != m_tint) {
        m_tint = color;
        rebuild(false);
        update();
    }
}

// Only painting depends on the image, so no rebuild is needed.
void NavigationBar::setBackgroundImage(const QImage& image) {
    m_backgroundImage = image;
    update();
}

void NavigationBar::pruneItems() {
    m_items.removeIf([](const QPointer<NavigationItem>& item) { return item.isNull(); });
}

QList<NavigationItem*> NavigationBar::items() const {
    QList<NavigationItem*> list;
    for (const QPointer<NavigationItem>& item : m_items) {
        if (item) {
            list.append(item.data());
        }
    }
    return list;
}

// Null entries are skipped and duplicates kept. An item with no parent is reparented to the bar
// and then lives as long as the bar; an item that has a parent keeps it.
void NavigationBar::setItemsAnimated(const QList<NavigationItem*>& items, bool animated) {
    m_items.clear();
    for (NavigationItem* item : items) {
        if (!item) {
            continue;
        }
        if (!item->parent()) {
            item->setParent(this);
        }
        m_items.append(item);
    }
    rebuild(animated);
}

void NavigationBar::pushNavigationItemAnimated(NavigationItem* item, bool animated) {
    if (!item) {
        return;
    }
    // Building on items() rather than m_items also drops entries whose item was destroyed.
    QList<NavigationItem*> list = items();
    list.append(item);
    setItemsAnimated(list, animated);
}

NavigationItem* NavigationBar::popNavigationItemAnimated(bool animated) {
    QList<NavigationItem*> list = items();
    if (list.isEmpty()) {
        return nullptr;
    }
    // The popped item is not deleted; if the bar adopted it, it stays the bar's child.
    NavigationItem* popped = list.takeLast();
    setItemsAnimated(list, animated);
    return popped;
}

NavigationItem* NavigationBar::topItem() const {
    const QList<NavigationItem*> list = items();
    return list.isEmpty() ? nullptr : list.last();
}

NavigationItem* NavigationBar::backItem() const {
    const QList<NavigationItem*> list = items();
    return list.size() < 2 ? nullptr : list[list.size() - 2];
}

void NavigationBar::rebuild(bool animated) {
    // Pruning first lets topItem and backItem see only live items; the old layer is held weakly so
    // it can still fade out.
    pruneItems();
    QPointer<View> old = m_content;
    auto* content = new View(bounds(), this);
    content->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(content);
    m_content = content;
    m_backButton = nullptr;
    m_left = nullptr;
    m_right = nullptr;
    m_title = nullptr;

    auto viewFor = [this, content](BarButtonItem* item) -> View* {
        // A custom view is moved into the new layer, so it leaves the old one and does not fade
        // with it.
        if (View* custom = item->customView()) {
            content->addSubview(custom);
            return custom;
        }
        auto* button = new BarButtonView(item, BarButtonView::Placement::NavigationBar, content);
        button->setBarAppearance(m_style, m_tint);
        content->addSubview(button);
        return button;
    };

    NavigationItem* top = topItem();
    NavigationItem* back = backItem();
    if (top) {
        if (BarButtonItem* left = top->leftBarButtonItem()) {
            m_left = viewFor(left);
        } else if (back && !top->hidesBackButton()) {
            QString title =
                back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
            // A back bar button item with an empty title also lands here, giving "Back" rather
            // than the back item's own title.
            if (title.isEmpty()) {
                title = kDefaultBackTitle;
            }
            BarButtonView* button = BarButtonView::makeBackButton(title, content);
            button->setBarAppearance(m_style, m_tint);
            button->addTarget(
                this, [this] { backButtonTapped(); }, ControlEvent::TouchUpInside);
            content->addSubview(button);
            m_backButton = button;
            m_left = button;
        }
        if (BarButtonItem* right = top->rightBarButtonItem()) {
            m_right = viewFor(right);
        }
        if (View* titleView = top->titleView()) {
            content->addSubview(titleView);
            m_title = titleView;
        } else {
            auto* label = new Label(QRectF(), content);
            // An invalid colour leaves the label background transparent over the bar.
            label->setBackgroundColor(QColor());
            label->setFont(Font::boldSystemFontOfSize(kTitleFontSize));
            label->setAdjustsFontSizeToFitWidth(true);
            label->setMinimumFontSize(kMinimumTitleFontSize);
            label->setTextColor(Qt::white);
            label->setShadowColor(QColor(0, 0, 0, 128));
            label->setShadowOffset(QPointF(0, -1));
            label->setTextAlignment(TextAlignment::Center);
            label->setText(top->title());
            content->addSubview(label);
            m_title = label;
        }
    }
    layoutSubviews();
    watchShownItems();

    // With no previous layer there is nothing to remove or fade.
    if (!old) {
        return;
    }
    if (!animated) {
        old->removeFromSuperview();
        old->deleteLater();
        return;
    }
    // The new layer starts transparent and both cross-fade over kFadeSeconds; the old layer is
    // removed afterwards only if nothing deleted it meanwhile.
    content->setAlpha(0);
    Animation::animate(
        kFadeSeconds,
        [old, content] {
            old->setAlpha(0);
            content->setAlpha(1);
        },
        [old](bool) {
            if (old) {
                old->removeFromSuperview();
                old->deleteLater();
            }
        });
}

void NavigationBar::watchShownItems() {
    // Earlier connections are dropped first so repeated rebuilds do not stack up handlers.
    for (const QMetaObject::Connection& connection : std::as_const(m_watches)) {
        disconnect(connection);
    }
    m_watches.clear();
    auto watchItem = [this](NavigationItem* item) {
        if (!item) {
            return;
        }
        m_watches.append(connect(item, &NavigationItem::changed, this,
                                 [this](bool animated) { rebuild(animated); }));
        for (BarButtonItem* button :
             {item->leftBarButtonItem(), item->rightBarButtonItem(), item->backBarButtonItem()}) {
            if (button) {
                m_watches.append(
                    connect(button, &BarButtonItem::changed, this, [this] { rebuild(false); }));
            }
        }
    };
    watchItem(topItem());
    // The back item is watched as well because its title and back bar button item feed the back
    // button.
    watchItem(backItem());
}

void NavigationBar::layoutSubviews() {
    const QRectF b = bounds();
    qreal leftEdge = kMargin;
    qreal rightEdge = b.width() - kMargin;
    if (m_left) {
        QSizeF size = naturalSize(m_left);
        // Example on a 320-wide bar: a 150-wide back button is cut to about 106.67 at x 5, so
        // leftEdge becomes about 116.67.
        if (m_left == m_backButton) {
            size.setWidth(std::min(size.width(), b.width() / 3));  // long titles are cut
        }
        m_left->setFrame(
            QRectF(kMargin, (b.height() - size.height()) / 2, size.width(), size.height()));
        leftEdge = kMargin + size.width() + kMargin;
    }
    if (m_right) {
        const QSizeF size = naturalSize(m_right);
        const qreal x = b.width() - kMargin - size.width();
        m_right->setFrame(QRectF(x, (b.height() - size.height()) / 2, size.width(), size.height()));
        // A 60-wide right button goes to x 255, leaving rightEdge at 250.
        rightEdge = x - kMargin;
    }
    if (m_title) {
        const qreal room = std::max<qreal>(0, rightEdge - leftEdge);
        // A Label title fills the bar's height at its fitted width; any other title view keeps its
        // frame size.
        QSizeF size = qobject_cast<Label*>(m_title)
                          ? QSizeF(m_title->sizeThatFits({}).width(), b.height())
                          : m_title->frame().size();
        // With the widths above a 200-wide title shrinks to the 133.33 of room; its centred x of
        // 93.33 is below leftEdge, so it is placed at about 116.67.
        size.setWidth(std::min(size.width(), room));
        // Centred on the bar when there is room, else pushed aside by the buttons.
        const qreal x = std::max(
            leftEdge, std::min(b.center().x() - size.width() / 2, rightEdge - size.width()));
        m_title->setFrame(QRectF(x, (b.height() - size.height()) / 2, size.width(), size.height()));
    }
}

void NavigationBar::backButtonTapped() {
    NavigationItem* top = topItem();
    if (!top) {
        return;
    }
    // A delegate returning false stops the pop here; a navigation controller as delegate pops its
    // own stack inside this call.
    if (m_delegate && !m_delegate->navigationBarShouldPopItem(this, top)) {
        return;
    }
    popNavigationItemAnimated(true);
    if (m_delegate) {
        // The item that was on top before the pop is reported.
        m_delegate->navigationBarDidPopItem(this, top);
    }
}

QSizeF NavigationBar::sizeThatFits(const QSizeF& size) const {
    // A positive width is kept, otherwise the current width; the height is always kHeight.
    return {size.width() > 0 ? size.width() : bounds().width(), kHeight};
}

void NavigationBar::drawRect(QPainter& painter, const QRectF& rect) {
    // A background image replaces the drawn style and tint entirely.
    if (!m_backgroundImage.isNull()) {
        painter.drawImage(rect, m_backgroundImage);
        return;
    }
    BarDrawing::drawBarBackground(painter, rect, m_style, m_tint, true);
}

}  // namespace platform
