// NavigationController: stands in for the phone framework's navigation controller, a stack of
// screens under a navigation bar (and an optional toolbar, hidden by default).
//
// Pushing slides the new screen in from the right while the old one leaves to the left; popping
// does the reverse. The bar shows the navigation items of the stack; its back button pops. Hiding
// the bar (or showing the toolbar) changes the top screen's frame by 44 points.
//
// Ownership: the controllers on the stack are this controller's QObject children. A controller
// that leaves the stack (pop, pop-to, set) is handed back and deleted (deleteLater) once its
// slide-out ended, unless the caller re-parented it or put it on a stack again right away.
// Not reproduced: the interactive swipe back, translucent-bar layout under the bar, toolbar items
// taken from the top screen.
#pragma once

#include <QList>
#include <QPointer>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace platform {

class NavigationController;
class Toolbar;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewControllerAnimated(
        NavigationController* navigationController, ViewController* controller, bool animated) {}
    virtual void navigationControllerDidShowViewControllerAnimated(
        NavigationController* navigationController, ViewController* controller, bool animated) {}
};

class NavigationController : public ViewController, private NavigationBarDelegate {
    Q_OBJECT
public:
    static constexpr double kPushSeconds = 0.35;
    static constexpr double kBarSeconds = 0.2;

    explicit NavigationController(QObject* parent = nullptr);
    explicit NavigationController(ViewController* rootViewController, QObject* parent = nullptr);
    ~NavigationController() override;

    QList<ViewController*> viewControllers() const;
    void setViewControllers(const QList<ViewController*>& controllers) {
        setViewControllersAnimated(controllers, false);
    }
    void setViewControllersAnimated(const QList<ViewController*>& controllers, bool animated);
    ViewController* topViewController() const;
    // What the user sees: a controller presented over the top one, else the top one.
    ViewController* visibleViewController() const;

    void pushViewControllerAnimated(ViewController* controller, bool animated);
    // Nothing is popped from a stack of one; answers the popped controller or nullptr.
    ViewController* popViewControllerAnimated(bool animated);
    QList<ViewController*> popToRootViewControllerAnimated(bool animated);
    QList<ViewController*> popToViewControllerAnimated(ViewController* controller, bool animated);

    NavigationBar* navigationBar() const { return m_bar; }
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden) { setNavigationBarHiddenAnimated(hidden, false); }
    void setNavigationBarHiddenAnimated(bool hidden, bool animated);
    Toolbar* toolbar() const { return m_toolbar; }
    bool isToolbarHidden() const { return m_toolbarHidden; }
    void setToolbarHidden(bool hidden) { setToolbarHiddenAnimated(hidden, false); }
    void setToolbarHiddenAnimated(bool hidden, bool animated);
    // The top screen's frame in this controller's view.
    QRectF contentFrame() const;

    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    NavigationControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(NavigationControllerDelegate* delegate) { m_delegate.reset(delegate); }

protected:
    void loadView() override;
    QList<ViewController*> appearanceChildren() const override;

private:
    enum class Direction { Push, Pop };

    bool navigationBarShouldPopItem(NavigationBar* bar, NavigationItem* item) override;
    bool canTake(ViewController* controller) const;
    void adopt(ViewController* controller);
    void replaceStack(const QList<ViewController*>& controllers, Direction direction,
                      bool animated);
    void showTop(ViewController* from, Direction direction, bool animated,
                 const QList<QPointer<ViewController>>& released);
    void finishRemoval(ViewController* controller);
    void updateBarItems(bool animated);
    void layoutBars(bool animated);
    void fitTopView();
    void childDestroyed();

    QList<QPointer<ViewController>> m_stack;
    NavigationBar* m_bar = nullptr;
    Toolbar* m_toolbar = nullptr;
    QPointer<View> m_container;
    bool m_barHidden = false;
    bool m_toolbarHidden = true;
    DelegatePointer<NavigationControllerDelegate> m_delegate;
};

}  // namespace platform
