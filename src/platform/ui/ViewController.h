// ViewController: stands in for the phone framework's view controller, the owner of one screen.
//
// The view is made on first use (loadView, then viewDidLoad) and owned by the controller (QObject
// child). Appearance callbacks come exactly once per transition and in order: will-appear, then
// did-appear when the transition's animation ended (the same for disappearing); containers pass
// them on to the children they show.
//
// Modal presentation: the controller that presents is the outermost container of the caller (or,
// when that already presents, the top of its stack of presented controllers). The presented
// controller becomes its QObject child and covers the window's application frame above it; the
// covered view leaves the window until the dismissal brings it back. A dismissed controller that
// is still the presenter's child is deleted (deleteLater) after its did-disappear: re-parent it
// right after the dismissal to keep it. Controllers must be heap objects. A presented view is a
// key layer (View::setKeyLayer) until its dismissal ends: the keys go to it, not beneath it.
//
// Not reproduced: view unloading on memory warnings, rotation (always portrait), page sheets and
// form sheets, toolbar items, editing mode, storyboards.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace platform {

class View;
class NavigationItem;
class NavigationController;
class TabBarItem;
class TabBarController;

class ViewController : public QObject {
    Q_OBJECT
public:
    enum class ModalTransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2 };
    enum class InterfaceOrientation { Portrait = 1 };
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };
    using Completion = std::function<void()>;

    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    View* view();
    // Takes ownership of `view`; a view made earlier by this controller is deleted.
    void setView(View* view);
    bool isViewLoaded() const;

    QString title() const { return m_title; }
    // Also the navigation item's title.
    void setTitle(const QString& title);
    // Made on first use; owned by this controller.
    NavigationItem* navigationItem();
    // What a tab bar shows for this screen; made on first use with the title, owned by this
    // controller, its title following the controller's.
    TabBarItem* tabBarItem();
    bool hasTabBarItem() const { return m_tabBarItem != nullptr; }

    // The container holding this controller (a navigation controller), or nullptr.
    ViewController* parentViewController() const { return m_parent.data(); }
    NavigationController* navigationController() const;
    // The tab screen holding this controller (directly or through a navigation controller).
    TabBarController* tabBarController() const;

    // What this controller or one of its containers presents / was presented by.
    ViewController* presentedViewController() const;
    ViewController* modalViewController() const { return presentedViewController(); }
    ViewController* presentingViewController() const;
    void presentModalViewControllerAnimated(ViewController* controller, bool animated);
    void presentViewControllerAnimatedCompletion(ViewController* controller, bool animated,
                                                 Completion completion);
    // From a presented controller (or its children): dismisses it. From a presenter: dismisses
    // what it presents, with everything presented above that.
    void dismissModalViewControllerAnimated(bool animated);
    void dismissViewControllerAnimatedCompletion(bool animated, Completion completion);
    ModalTransitionStyle modalTransitionStyle() const { return m_transitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_transitionStyle = style; }

    // Kept for screens that set them; nothing here acts on them.
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBar = hides; }
    bool wantsFullScreenLayout() const { return m_wantsFullScreen; }
    void setWantsFullScreenLayout(bool wants) { m_wantsFullScreen = wants; }
    InterfaceOrientation interfaceOrientation() const { return InterfaceOrientation::Portrait; }

    // Appearance transitions, for whoever shows or hides this controller's view. A begin that
    // does not change the state (appearing twice) and an end without a begin are ignored.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    AppearanceState appearanceState() const { return m_appearance; }

    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    // Memory warnings change nothing here: views are never unloaded.
    virtual void didReceiveMemoryWarning() {}

protected:
    // Makes the view; the default is a plain view filling the application frame that follows
    // its superview's size.
    virtual void loadView();
    virtual void viewDidLoad() {}
    // The children that appear and disappear with this container.
    virtual QList<ViewController*> appearanceChildren() const { return {}; }

private:
    friend class NavigationController;
    friend class TabBarController;

    ViewController* outermostContainer();
    ViewController* presentedAncestor();
    void restorePresenterAfterLoss();
    void releaseIfUnclaimed(QObject* formerOwner);
    void endAppearanceTransitionIfCurrent(int serial);

    QPointer<View> m_view;
    bool m_loadingView = false;
    QString m_title;
    NavigationItem* m_navigationItem = nullptr;
    TabBarItem* m_tabBarItem = nullptr;
    QPointer<ViewController> m_parent;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    // Where this controller's view was taken from while something covered it.
    QPointer<View> m_coveredSuperview;
    ModalTransitionStyle m_transitionStyle = ModalTransitionStyle::CoverVertical;
    AppearanceState m_appearance = AppearanceState::Disappeared;
    bool m_appearanceAnimated = false;
    int m_appearanceSerial = 0;
    bool m_hidesBottomBar = false;
    bool m_wantsFullScreen = false;
};

}  // namespace platform
