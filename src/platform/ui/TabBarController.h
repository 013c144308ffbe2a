// TabBarController: stands in for the phone framework's tab bar controller, screens side by side
// behind a tab bar at the bottom; the chosen one fills the space above the bar.
//
// Each tab shows its screen's tab bar item; a navigation controller shows its root screen's item
// unless its own was made. Choosing another tab (a touch on the bar or in code) swaps the screens
// at once: while the tab screen is shown, the old one gets its disappear callbacks and the new one
// its appear callbacks (viewWillAppear after the switch), so each tab refreshes when chosen.
// Appearance of the tab screen itself is passed on to the chosen tab only.
//
// Ownership: the tabs are this controller's QObject children; a tab left out by a new list is
// deleted once nobody claimed it (as with the navigation controller).
// Not reproduced: the "More" tab, badges, a delegate, animated tab changes.
#pragma once

#include <QList>
#include <QPointer>

#include "platform/ui/ViewController.h"

namespace platform {

class TabBar;
class TabBarItem;

class TabBarController : public ViewController {
    Q_OBJECT
public:
    explicit TabBarController(QObject* parent = nullptr);
    ~TabBarController() override;

    QList<ViewController*> viewControllers() const;
    // The first tab is chosen when the chosen one is not in the new list.
    void setViewControllersAnimated(const QList<ViewController*>& controllers, bool animated);
    void setViewControllers(const QList<ViewController*>& controllers) {
        setViewControllersAnimated(controllers, false);
    }
    ViewController* selectedViewController() const;
    // A controller that is not a tab changes nothing.
    void setSelectedViewController(ViewController* controller);
    int selectedIndex() const;
    void setSelectedIndex(int index);

    TabBar* tabBar() const { return m_bar; }
    // The chosen screen's frame in this controller's view.
    QRectF contentFrame() const;
    // What the bar shows for a tab.
    static TabBarItem* tabBarItemFor(ViewController* controller);

protected:
    void loadView() override;
    QList<ViewController*> appearanceChildren() const override;

private:
    void select(ViewController* to);
    void refreshBar();

    QList<QPointer<ViewController>> m_tabs;
    QPointer<ViewController> m_selected;
    TabBar* m_bar = nullptr;
    QPointer<View> m_container;
};

}  // namespace platform
