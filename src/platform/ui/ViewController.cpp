/*
 * Gives a screen's controller its lazily loaded view, finds the navigation and tab controllers
 * above it, presents and dismisses modal controllers, and drives the will/did appear callbacks.
 * Presentation links a host and the controller it shows through m_presented and m_presenting, and
 * the presented controller becomes the host's QObject child. Its view goes into the window view as
 * a key layer. Once the transition ends, the covered host view leaves its superview, which is
 * remembered in m_coveredSuperview. Dismissal unlinks the chain, puts that view back, and later
 * deletes controllers nobody took back. Appearance transitions carry a serial so that a late
 * completion cannot end a newer transition.
 */
#include "platform/ui/ViewController.h"

#include <QTimer>

#include "platform/core/Log.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ModalTransition.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/StatusBarView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Uses the key window's application frame when there is one; otherwise a screen-wide rect from the
// status bar's bottom edge down to the screen's bottom.
QRectF defaultApplicationFrame() {
    if (Window* window = Window::keyWindow()) {
        return window->applicationFrame();
    }
    return QRectF(0, Window::kStatusBarHeight, Window::kScreenWidth,
                  Window::kScreenHeight - Window::kStatusBarHeight);
}

// Gives the class name of the most derived class with Q_OBJECT, used only in log messages.
QString nameOf(const QObject* object) {
    return QString::fromLatin1(object->metaObject()->className());
}

}  // namespace

ViewController::ViewController(QObject* parent) : QObject(parent) {}

// Clearing the back link first keeps the presented child, which is deleted later as this QObject's
// child, from calling restorePresenterAfterLoss on this controller. If this controller was itself
// presented, its host is put back on screen.
ViewController::~ViewController() {
    // What this controller presents is its QObject child and goes with it: it must not try to
    // bring this controller's view back.
    if (m_presented) {
        m_presented->m_presenting = nullptr;
    }
    if (m_presenting) {
        restorePresenterAfterLoss();
    }
    if (m_view) {
        m_view->removeFromSuperview();
    }
}

// m_loadingView stops recursion: a call to view() from inside loadView returns null. viewDidLoad
// runs once per load; if the view is later deleted, the QPointer turns null and the next call
// loads it again.
View* ViewController::view() {
    if (!m_view && !m_loadingView) {
        m_loadingView = true;
        loadView();
        m_loadingView = false;
        if (!m_view) {
            log(QStringLiteral("%1: loadView made no view; using a plain one").arg(nameOf(this)));
            // The qualified call skips a subclass override that failed, so a plain view is always
            // made here.
            ViewController::loadView();
        }
        viewDidLoad();
    }
    return m_view.data();
}

bool ViewController::isViewLoaded() const {
    return !m_view.isNull();
}

// The controller becomes the new view's QObject owner. The old view is removed at once but deleted
// later, and only when this controller owned it. Passing nullptr drops the view, so the next
// view() loads a fresh one.
void ViewController::setView(View* view) {
    if (view == m_view) {
        return;
    }
    View* old = m_view.data();
    m_view = view;
    if (view) {
        view->setParent(this);
    }
    if (old && old->QObject::parent() == this) {
        old->removeFromSuperview();
        old->deleteLater();
    }
}

// The plain view fills the application frame and follows its superview's width and height.
void ViewController::loadView() {
    auto* view = new View(defaultApplicationFrame());
    view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    setView(view);
}

// Items not yet created are left alone; when created later they start from m_title.
void ViewController::setTitle(const QString& title) {
    m_title = title;
    if (m_navigationItem) {
        m_navigationItem->setTitle(title);
    }
    if (m_tabBarItem) {
        m_tabBarItem->setTitle(title);
    }
}

NavigationItem* ViewController::navigationItem() {
    if (!m_navigationItem) {
        m_navigationItem = new NavigationItem(m_title, this);
    }
    return m_navigationItem;
}

TabBarItem* ViewController::tabBarItem() {
    if (!m_tabBarItem) {
        m_tabBarItem = new TabBarItem(m_title, {}, this);
    }
    return m_tabBarItem;
}

// Walks the container chain (m_parent), not QObject parents, and returns the nearest navigation
// controller.
NavigationController* ViewController::navigationController() const {
    for (ViewController* up = m_parent.data(); up; up = up->m_parent.data()) {
        if (auto* navigation = qobject_cast<NavigationController*>(up)) {
            return navigation;
        }
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* up = m_parent.data(); up; up = up->m_parent.data()) {
        if (auto* tabs = qobject_cast<TabBarController*>(up)) {
            return tabs;
        }
    }
    return nullptr;
}

// Returns what this controller presents, else what its nearest container presents.
ViewController* ViewController::presentedViewController() const {
    for (const ViewController* c = this; c; c = c->m_parent.data()) {
        if (c->m_presented) {
            return c->m_presented.data();
        }
    }
    return nullptr;
}

ViewController* ViewController::presentingViewController() const {
    for (const ViewController* c = this; c; c = c->m_parent.data()) {
        if (c->m_presenting) {
            return c->m_presenting.data();
        }
    }
    return nullptr;
}

// Follows m_parent to the controller with no container.
ViewController* ViewController::outermostContainer() {
    ViewController* top = this;
    while (top->m_parent) {
        top = top->m_parent.data();
    }
    return top;
}

// Returns the controller in this chain that was itself presented; dismissing from inside a
// presented screen targets it.
ViewController* ViewController::presentedAncestor() {
    for (ViewController* c = this; c; c = c->m_parent.data()) {
        if (c->m_presenting) {
            return c;
        }
    }
    return nullptr;
}

void ViewController::presentModalViewControllerAnimated(ViewController* controller, bool animated) {
    presentViewControllerAnimatedCompletion(controller, animated, {});
}

// Rejects null, this controller or any of its containers, and a controller already presented or
// contained. The host is the outermost container, then its presented chain followed to the front.
// So presenting from a covered controller stacks the new screen on top.
void ViewController::presentViewControllerAnimatedCompletion(ViewController* controller,
                                                             bool animated, Completion completion) {
    if (!controller) {
        log(QStringLiteral("%1: asked to present no controller").arg(nameOf(this)));
        return;
    }
    for (ViewController* c = this; c; c = c->m_parent.data()) {
        if (c == controller) {
            log(QStringLiteral("%1: cannot present itself or its container").arg(nameOf(this)));
            return;
        }
    }
    if (controller->m_presenting || controller->m_parent) {
        log(QStringLiteral("%1: %2 is already shown elsewhere; not presented")
                .arg(nameOf(this), nameOf(controller)));
        return;
    }
    ViewController* host = outermostContainer();
    while (host->m_presented) {
        host = host->m_presented.data();
    }
    View* hostView = host->m_view.data();
    Window* window = hostView && hostView->window() ? hostView->window() : Window::keyWindow();
    if (!window) {
        log(QStringLiteral("%1: no window to present %2 in").arg(nameOf(this), nameOf(controller)));
        return;
    }

    // The links exist before the view loads, so viewDidLoad already sees presentingViewController.
    host->m_presented = controller;
    controller->m_presenting = host;
    controller->setParent(host);

    View* incoming = controller->view();
    // A presented screen is the one in front for the keys, as the phone's own window of it was:
    // no input beneath it edits any more.
    Keyboard::endEditing(window->windowView(), true);
    // Inserted below the status bar so the bar stays drawn above the presented screen.
    incoming->setKeyLayer(true);
    incoming->setFrame(window->applicationFrame());
    window->windowView()->insertSubviewBelowSubview(incoming, window->statusBarView());

    // The host gets disappear callbacks only when its view is in this same window.
    const bool hostShown = hostView && hostView->window() == window;
    if (hostShown) {
        host->beginAppearanceTransition(false, animated);
    }
    controller->beginAppearanceTransition(true, animated);

    // The serials are captured now; if another transition begins before the animation ends, the
    // completion leaves the newer one alone.
    const int hostSerial = host->m_appearanceSerial;
    const int incomingSerial = controller->m_appearanceSerial;
    QPointer<ViewController> hostGuard(host);
    QPointer<ViewController> incomingGuard(controller);
    ModalTransition::present(
        controller->m_transitionStyle, hostShown ? hostView : nullptr, incoming, animated,
        [hostGuard, incomingGuard, hostShown, hostSerial, incomingSerial, completion] {
            // The covered view leaves the window, unless the presentation was undone meanwhile.
            if (hostGuard && incomingGuard && hostGuard->m_presented == incomingGuard) {
                // Only the first superview is kept, so a repeated completion cannot overwrite it
                // with a later one.
                View* covered = hostGuard->m_view.data();
                if (covered && covered->superview() && !hostGuard->m_coveredSuperview) {
                    hostGuard->m_coveredSuperview = covered->superview();
                    covered->removeFromSuperview();
                }
            }
            if (hostGuard && hostShown) {
                hostGuard->endAppearanceTransitionIfCurrent(hostSerial);
            }
            if (incomingGuard) {
                incomingGuard->endAppearanceTransitionIfCurrent(incomingSerial);
            }
            if (completion) {
                completion();
            }
        });
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
    dismissViewControllerAnimatedCompletion(animated, {});
}

// The target is what this controller or its container presents; if there is none, it is the
// presented controller this one sits inside, which then dismisses itself.
void ViewController::dismissViewControllerAnimatedCompletion(bool animated, Completion completion) {
    ViewController* target = presentedViewController();
    if (!target) {
        target = presentedAncestor();
    }
    if (!target) {
        log(QStringLiteral("%1: nothing to dismiss").arg(nameOf(this)));
        return;
    }
    ViewController* host = target->m_presenting.data();

    // The stack from `target` up, each with the controller that presented it.
    QList<QPointer<ViewController>> chain;
    QList<QPointer<QObject>> presenters;
    ViewController* presenter = host;
    // Example: A presented B and B presented C; dismissing from A gives chain [B, C], presenters
    // [A, B], and C as top.
    for (ViewController* c = target; c; c = c->m_presented.data()) {
        chain.append(c);
        presenters.append(presenter);
        presenter = c;
    }
    ViewController* top = chain.last().data();
    View* outgoing = top->m_view.data();
    // The screen that goes owns the keyboard no more from the start, not once it has slid away:
    // its inputs stop editing, and while it leaves it takes no keys or taps (a second Return must
    // not send its form again).
    const bool leavingTouchable = outgoing && outgoing->isUserInteractionEnabled();
    if (outgoing) {
        Keyboard::endEditing(outgoing, true);
        outgoing->setUserInteractionEnabled(false);
    }

    // All links are cut at once, so presentedViewController reports nothing during the animation.
    host->m_presented = nullptr;
    for (const QPointer<ViewController>& c : chain) {
        c->m_presenting = nullptr;
        c->m_presented = nullptr;
    }
    // The controllers between `target` and the top are covered already: they leave quietly.
    for (int i = 0; i + 1 < chain.size(); ++i) {
        ViewController* c = chain[i].data();
        c->m_coveredSuperview = nullptr;
        if (c->m_view) {
            c->m_view->removeFromSuperview();
            c->m_view->setKeyLayer(false);
        }
        c->beginAppearanceTransition(false, false);
        c->endAppearanceTransition();
    }

    // The host view goes back below the outgoing view when both share a superview, so the leaving
    // screen animates over it.
    View* uncovered = nullptr;
    if (View* hostView = host->m_view.data()) {
        if (View* up = host->m_coveredSuperview.data()) {
            if (outgoing && outgoing->superview() == up) {
                up->insertSubviewBelowSubview(hostView, outgoing);
            } else {
                up->addSubview(hostView);
            }
            uncovered = hostView;
        } else if (hostView->window()) {
            uncovered = hostView;  // the presentation had not finished covering it
        }
        host->m_coveredSuperview = nullptr;
    }

    top->beginAppearanceTransition(false, animated);
    if (uncovered) {
        host->beginAppearanceTransition(true, animated);
    }
    // Serials are captured as in presenting: a newer transition begun meanwhile is not ended here.
    const int topSerial = top->m_appearanceSerial;
    const int hostSerial = host->m_appearanceSerial;
    QPointer<ViewController> topGuard(top);
    QPointer<ViewController> hostGuard(host);
    const bool hostAppears = uncovered != nullptr;
    // Once off screen, the screen that went takes keys and taps again.
    const QPointer<View> retouch(leavingTouchable ? outgoing : nullptr);
    auto finish = [chain, presenters, topGuard, hostGuard, hostAppears, topSerial, hostSerial,
                   completion, retouch] {
        // If the top controller was presented again before this ran, its view is left in place.
        if (topGuard && topGuard->m_view && !topGuard->m_presenting) {
            topGuard->m_view->removeFromSuperview();
            topGuard->m_view->setKeyLayer(false);
        }
        if (retouch) {
            retouch->setUserInteractionEnabled(true);
        }
        if (topGuard) {
            topGuard->endAppearanceTransitionIfCurrent(topSerial);
        }
        if (hostGuard && hostAppears) {
            hostGuard->endAppearanceTransitionIfCurrent(hostSerial);
        }
        // Each controller in the chain is deleted later unless something took it back from the
        // controller that presented it.
        for (int i = 0; i < chain.size(); ++i) {
            if (chain[i]) {
                chain[i]->releaseIfUnclaimed(presenters[i].data());
            }
        }
        if (completion) {
            completion();
        }
    };
    ModalTransition::dismiss(top->m_transitionStyle, outgoing, uncovered, animated, finish);
}

// Puts the host view back with no animation. If the host view had not left its superview yet, only
// the links are cleared and no appearance callbacks run.
void ViewController::restorePresenterAfterLoss() {
    ViewController* host = m_presenting.data();
    m_presenting = nullptr;
    host->m_presented = nullptr;
    log(QStringLiteral("%1 was deleted while presented; %2 shows again")
            .arg(nameOf(this), nameOf(host)));
    View* hostView = host->m_view.data();
    View* up = host->m_coveredSuperview.data();
    host->m_coveredSuperview = nullptr;
    if (!hostView || !up) {
        return;
    }
    if (m_view && m_view->superview() == up) {
        up->insertSubviewBelowSubview(hostView, m_view.data());
    } else {
        up->addSubview(hostView);
    }
    host->beginAppearanceTransition(true, false);
    host->endAppearanceTransition();
}

void ViewController::releaseIfUnclaimed(QObject* formerOwner) {
    // Checked from a zero timer, so that whoever got the controller back from a pop or a
    // dismissal can still re-parent it (or show it again) first.
    QPointer<QObject> owner(formerOwner);
    // The timer is bound to this controller, so it never fires after the controller is deleted.
    // The check needs the former owner still to be its parent, with no container and no presenter.
    QTimer::singleShot(0, this, [this, owner] {
        if (owner && parent() == owner && !m_parent && !m_presenting) {
            deleteLater();
        }
    });
}

// Appearing and Appeared both count as appearing, so a repeated begin in the same direction does
// nothing and keeps the serial. Example: begin(true) while Appeared is ignored.
void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    const bool appearingNow =
        m_appearance == AppearanceState::Appearing || m_appearance == AppearanceState::Appeared;
    if (isAppearing == appearingNow) {
        return;
    }
    if (isAppearing) {
        view();  // a controller's view is loaded before it appears
    }
    m_appearance = isAppearing ? AppearanceState::Appearing : AppearanceState::Disappearing;
    m_appearanceAnimated = animated;
    ++m_appearanceSerial;
    QPointer<ViewController> self(this);
    if (isAppearing) {
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    // A will-callback may delete this controller; the guard stops the loop over children in that
    // case.
    if (!self) {
        return;
    }
    for (ViewController* child : appearanceChildren()) {
        child->beginAppearanceTransition(isAppearing, animated);
    }
}

// Only Appearing or Disappearing move on. In any other state the call does nothing, and children
// are not touched.
void ViewController::endAppearanceTransition() {
    QPointer<ViewController> self(this);
    if (m_appearance == AppearanceState::Appearing) {
        m_appearance = AppearanceState::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == AppearanceState::Disappearing) {
        m_appearance = AppearanceState::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    if (!self) {
        return;
    }
    for (ViewController* child : appearanceChildren()) {
        child->endAppearanceTransition();
    }
}

void ViewController::endAppearanceTransitionIfCurrent(int serial) {
    // A newer transition took over; its own end will come.
    if (serial == m_appearanceSerial) {
        endAppearanceTransition();
    }
}

}  // namespace platform
