/*
 * TabBarController holds its tabs as weak pointers, owns a TabBar whose touches come back through
 * setSelectedIndex, and shows the chosen tab's view in a clipping container above the bar.
 * setViewControllersAnimated filters and adopts the new tabs, chooses which to show, lets go of
 * removed ones and refreshes the bar. select swaps the chosen tab's view into the container,
 * calling appearance transitions only while the controller is on screen. loadView builds the
 * container and bar, and appearanceChildren names just the shown tab.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace platform {
namespace {

// Appearing counts as on screen as well as Appeared.
bool isOnScreen(ViewController::AppearanceState state) {
    return state == ViewController::AppearanceState::Appeared ||
           state == ViewController::AppearanceState::Appearing;
}

}  // namespace

TabBarController::TabBarController(QObject* parent) : ViewController(parent) {
    m_bar = new TabBar(QRectF(0, 0, 320, TabBar::kHeight), this);
    m_bar->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
    // A touched tab goes through the same setSelectedIndex used from code.
    m_bar->setOnSelect([this](int index) { setSelectedIndex(index); });
}

TabBarController::~TabBarController() {
    // The bar is our child but a subview of our view: take it out before either goes.
    m_bar->removeFromSuperview();
}

QList<ViewController*> TabBarController::viewControllers() const {
    QList<ViewController*> list;
    // Tabs that have been destroyed are skipped.
    for (const QPointer<ViewController>& tab : m_tabs) {
        if (tab) {
            list.append(tab.data());
        }
    }
    return list;
}

TabBarItem* TabBarController::tabBarItemFor(ViewController* controller) {
    // A navigation controller without its own item (hasTabBarItem() false) borrows its first
    // controller's item; with its own item or an empty stack it uses its own.
    if (auto* navigation = qobject_cast<NavigationController*>(controller)) {
        const QList<ViewController*> stack = navigation->viewControllers();
        if (!navigation->hasTabBarItem() && !stack.isEmpty()) {
            return stack.first()->tabBarItem();
        }
    }
    return controller->tabBarItem();
}

void TabBarController::setViewControllersAnimated(const QList<ViewController*>& controllers, bool) {
    const QList<ViewController*> old = viewControllers();
    QList<ViewController*> wanted;
    for (ViewController* controller : controllers) {
        const bool mine = old.contains(controller);
        // Null entries, repeats and controllers that are not already tabs but have a parent or are
        // presenting are left out; existing tabs pass even though their parent is this controller.
        if (!controller || wanted.contains(controller) ||
            (!mine && (controller->m_parent || controller->m_presenting))) {
            log(
                QStringLiteral("TabBarController: a tab given twice or shown elsewhere was left "
                               "out"));
            continue;
        }
        wanted.append(controller);
    }
    m_tabs.clear();
    for (ViewController* controller : wanted) {
        // Each tab is given this controller as both its QObject parent and its m_parent.
        controller->setParent(this);
        controller->m_parent = this;
        m_tabs.append(controller);
    }
    // The shown tab stays if still listed, otherwise the first tab is shown, or none when the list
    // is empty.
    ViewController* keep = wanted.contains(m_selected.data()) ? m_selected.data() : nullptr;
    if (!keep && !wanted.isEmpty()) {
        keep = wanted.first();
    }
    select(keep);
    // Removed tabs are let go after select, so a removed shown tab's view has already been taken
    // out; m_parent is cleared only if it still points here.
    for (ViewController* gone : old) {
        if (!wanted.contains(gone)) {
            if (gone->m_parent == this) {
                gone->m_parent = nullptr;
            }
            gone->releaseIfUnclaimed(this);
        }
    }
    refreshBar();
}

ViewController* TabBarController::selectedViewController() const {
    return m_selected.data();
}

void TabBarController::setSelectedViewController(ViewController* controller) {
    // Null and controllers that are not tabs are ignored.
    if (controller && viewControllers().contains(controller)) {
        select(controller);
    }
}

int TabBarController::selectedIndex() const {
    return m_selected ? int(viewControllers().indexOf(m_selected.data())) : -1;
}

void TabBarController::setSelectedIndex(int index) {
    const QList<ViewController*> tabs = viewControllers();
    // An out-of-range index is ignored here and the current tab stays, unlike
    // TabBar::setSelectedIndex, which clears it.
    if (index >= 0 && index < tabs.size()) {
        select(tabs[index]);
    }
}

void TabBarController::select(ViewController* to) {
    ViewController* from = m_selected.data();
    // Choosing the shown tab again only refreshes the bar, which still picks up changes to the tab
    // list.
    if (from == to) {
        refreshBar();
        return;
    }
    m_selected = to;
    refreshBar();
    // Before the view is loaded only the pointer changes; loadView adds the chosen view later.
    if (!isViewLoaded() || !m_container) {
        return;  // the view shows the chosen tab when it is made
    }
    const bool onScreen = isOnScreen(appearanceState());
    if (from) {
        if (onScreen) {
            from->beginAppearanceTransition(false, false);
        }
        // The old view is taken out only if it sits in the container; the disappear calls surround
        // this only while on screen.
        if (from->isViewLoaded() && from->view()->superview() == m_container) {
            from->view()->removeFromSuperview();
        }
        if (onScreen) {
            from->endAppearanceTransition();
        }
    }
    if (to) {
        // The new view is sized to the container and added; its appear transition begins and ends
        // at once.
        to->view()->setFrame(m_container->bounds());
        m_container->addSubview(to->view());
        if (onScreen) {
            to->beginAppearanceTransition(true, false);
            to->endAppearanceTransition();
        }
    }
}

void TabBarController::refreshBar() {
    QList<TabBarItem*> items;
    for (ViewController* tab : viewControllers()) {
        items.append(tabBarItemFor(tab));
    }
    // setItems rebuilds every subview of the bar, so it runs only when the list of items differs.
    if (items != m_bar->items()) {
        m_bar->setItems(items);
    }
    m_bar->setSelectedIndex(selectedIndex());
}

QRectF TabBarController::contentFrame() const {
    // Before the view is loaded a 320 x 460 size is assumed; view() is reached through a
    // const_cast.
    const QRectF b = isViewLoaded() ? const_cast<TabBarController*>(this)->view()->bounds()
                                    : QRectF(0, 0, 320, 460);
    // Example: a 460-point-high view leaves 460 - 49 = 411 for content, never below 0.
    return QRectF(0, 0, b.width(), std::max<qreal>(0, b.height() - TabBar::kHeight));
}

void TabBarController::loadView() {
    ViewController::loadView();
    View* root = view();
    m_container = new View(contentFrame(), root);
    m_container->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // Clipping keeps a tab's view from drawing over the bar.
    m_container->setClipsToBounds(true);
    root->addSubview(m_container);
    const QRectF b = root->bounds();
    // The bar spans the full width along the bottom edge.
    m_bar->setFrame(QRectF(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
    root->addSubview(m_bar);
    // A tab chosen before the view existed is shown now.
    if (ViewController* shown = m_selected.data()) {
        shown->view()->setFrame(m_container->bounds());
        m_container->addSubview(shown->view());
    }
}

QList<ViewController*> TabBarController::appearanceChildren() const {
    // Appearance calls are passed only to the shown tab.
    return m_selected ? QList<ViewController*>{m_selected.data()} : QList<ViewController*>{};
}

}  // namespace platform
