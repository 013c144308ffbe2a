/*
 * Keeps a stack of child view controllers as weak pointers and mirrors it into the navigation bar
 * as their navigation items. Pushes, pops and whole-stack replacements change the stack, then call
 * updateBarItems and showTop, which slides the new top view into m_container, brackets the move
 * with appearance transitions while on screen, informs the delegate and only then hands released
 * controllers to finishRemoval. The controller is its bar's delegate, so back-button taps come
 * back as stack pops. layoutBars places the navigation bar and toolbar and resizes the container
 * to the space between them.
 */
#include "platform/ui/NavigationController.h"

#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

namespace platform {
namespace {

QString nameOf(const QObject* object) {
    return QString::fromLatin1(object->metaObject()->className());
}

// Appearing counts as on screen, so a push made while this controller appears is animated.
bool isOnScreen(ViewController::AppearanceState state) {
    return state == ViewController::AppearanceState::Appeared ||
           state == ViewController::AppearanceState::Appearing;
}

}  // namespace

// The bars exist before the view does; layoutBars replaces these placeholder frames once the view
// is loaded.
NavigationController::NavigationController(QObject* parent) : ViewController(parent) {
    m_bar = new NavigationBar(QRectF(0, 0, 320, NavigationBar::kHeight), this);
    m_bar->setDelegate(this);
    m_bar->setAutoresizingMask(View::FlexibleWidth | View::FlexibleBottomMargin);
    m_toolbar = new Toolbar(QRectF(0, 0, 320, Toolbar::kHeight), this);
    m_toolbar->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
    m_toolbar->setHidden(true);
}

NavigationController::NavigationController(ViewController* rootViewController, QObject* parent)
    : NavigationController(parent) {
    // A null root leaves the stack empty.
    if (rootViewController) {
        setViewControllers({rootViewController});
    }
}

NavigationController::~NavigationController() {
    // The bars are our children but subviews of our view: take them out before either goes.
    m_bar->removeFromSuperview();
    m_toolbar->removeFromSuperview();
}

QList<ViewController*> NavigationController::viewControllers() const {
    QList<ViewController*> list;
    for (const QPointer<ViewController>& controller : m_stack) {
        if (controller) {
            list.append(controller.data());
        }
    }
    return list;
}

ViewController* NavigationController::topViewController() const {
    const QList<ViewController*> list = viewControllers();
    return list.isEmpty() ? nullptr : list.last();
}

ViewController* NavigationController::visibleViewController() const {
    // With presented controllers, the last one in the presentation chain is reported.
    ViewController* shown = presentedViewController();
    if (!shown) {
        return topViewController();
    }
    while (ViewController* above = shown->presentedViewController()) {
        shown = above;
    }
    return shown;
}

// Rejects null, this controller, controllers that are presenting, and controllers with another
// parent, except a navigation controller that no longer has them on its stack. A controller
// already on this stack is also rejected, so callers test m_stack themselves.
bool NavigationController::canTake(ViewController* controller) const {
    if (!controller || controller == this) {
        return false;
    }
    if (controller->m_presenting) {
        return false;
    }
    // A controller still sliding off another stack may move here; one on a stack may not.
    if (auto* other = qobject_cast<NavigationController*>(controller->m_parent.data())) {
        return !other->m_stack.contains(controller);
    }
    return !controller->m_parent;
}

void NavigationController::adopt(ViewController* controller) {
    controller->setParent(this);
    controller->m_parent = this;
    // UniqueConnection keeps replaceStack, which re-adopts every kept controller, from connecting
    // destroyed more than once.
    connect(controller, &QObject::destroyed, this, &NavigationController::childDestroyed,
            Qt::UniqueConnection);
}

void NavigationController::pushViewControllerAnimated(ViewController* controller, bool animated) {
    if (!canTake(controller) || m_stack.contains(controller)) {
        log(QStringLiteral("%1: cannot push %2: it is shown elsewhere")
                .arg(nameOf(this), controller ? nameOf(controller) : QStringLiteral("nothing")));
        return;
    }
    // Taken before the append so showTop knows which screen leaves.
    ViewController* from = topViewController();
    adopt(controller);
    m_stack.append(controller);
    updateBarItems(animated);
    showTop(from, Direction::Push, animated, {});
}

ViewController* NavigationController::popViewControllerAnimated(bool animated) {
    const QList<ViewController*> list = viewControllers();
    // A stack of one or none cannot be popped.
    if (list.size() < 2) {
        return nullptr;
    }
    const QList<ViewController*> popped =
        popToViewControllerAnimated(list[list.size() - 2], animated);
    // The last popped controller is the former top.
    return popped.isEmpty() ? nullptr : popped.last();
}

// Returns every controller above the first; empty when only the root is left.
QList<ViewController*> NavigationController::popToRootViewControllerAnimated(bool animated) {
    const QList<ViewController*> list = viewControllers();
    return list.isEmpty() ? QList<ViewController*>{}
                          : popToViewControllerAnimated(list.first(), animated);
}

// Example: stack A B C D, popping to B gives index 1, popped C and D, new stack A B. Popping to
// the current top returns empty and changes nothing.
QList<ViewController*> NavigationController::popToViewControllerAnimated(ViewController* controller,
                                                                         bool animated) {
    QList<ViewController*> list = viewControllers();
    const int index = list.indexOf(controller);
    if (index < 0) {
        log(QStringLiteral("%1: cannot pop to a controller that is not on the stack")
                .arg(nameOf(this)));
        return {};
    }
    const QList<ViewController*> popped = list.mid(index + 1);
    if (popped.isEmpty()) {
        return {};
    }
    replaceStack(list.mid(0, index + 1), Direction::Pop, animated);
    return popped;
}

void NavigationController::setViewControllersAnimated(const QList<ViewController*>& controllers,
                                                      bool animated) {
    // Duplicates and controllers held elsewhere are dropped, while ones already on this stack are
    // kept.
    QList<ViewController*> wanted;
    for (ViewController* controller : controllers) {
        if (wanted.contains(controller) ||
            (!m_stack.contains(controller) && !canTake(controller))) {
            log(QStringLiteral("%1: a controller given twice or shown elsewhere was left out")
                    .arg(nameOf(this)));
            continue;
        }
        wanted.append(controller);
    }
    // A new top that was already on the stack comes back as after a pop.
    ViewController* newTop = wanted.isEmpty() ? nullptr : wanted.last();
    const Direction direction = m_stack.contains(newTop) ? Direction::Pop : Direction::Push;
    replaceStack(wanted, direction, animated);
}

void NavigationController::replaceStack(const QList<ViewController*>& controllers,
                                        Direction direction, bool animated) {
    ViewController* from = topViewController();
    // Weak pointers let controllers deleted before the slide ends be skipped.
    QList<QPointer<ViewController>> released;
    for (ViewController* old : viewControllers()) {
        if (!controllers.contains(old)) {
            released.append(old);
        }
    }
    m_stack.clear();
    for (ViewController* controller : controllers) {
        adopt(controller);
        m_stack.append(controller);
    }
    // Bar items are set before showTop so the bar and the screen change together.
    updateBarItems(animated);
    showTop(from, direction, animated, released);
}

void NavigationController::showTop(ViewController* from, Direction direction, bool animated,
                                   const QList<QPointer<ViewController>>& released) {
    ViewController* to = topViewController();
    // Without a view, a container or a change of top, released controllers are let go at once;
    // loadView places the top view later.
    if (!isViewLoaded() || !m_container || from == to) {
        // The view shows the top screen when it is made.
        for (const QPointer<ViewController>& controller : released) {
            if (controller) {
                finishRemoval(controller.data());
            }
        }
        return;
    }
    const bool onScreen = isOnScreen(appearanceState());
    // Off screen nothing animates even when asked.
    animated = animated && onScreen;
    if (m_delegate && to) {
        m_delegate->navigationControllerWillShowViewControllerAnimated(this, to, animated);
    }
    const QRectF bounds = m_container->bounds();
    // Example with a 320-wide container: a push starts the incoming view at x 320 and ends the
    // outgoing one at x -320; a pop uses the opposite signs.
    const qreal shift = direction == Direction::Push ? bounds.width() : -bounds.width();
    View* toView = to ? to->view() : nullptr;
    View* fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    // The screen coming in owns the keyboard from the start, not once the slide ends: the one
    // going stops editing and, while it slides, takes no keys or taps (Tab would reach its inputs).
    const QPointer<View> retouch(
        fromView && to && animated && fromView->isUserInteractionEnabled() ? fromView : nullptr);
    if (fromView && to) {
        Keyboard::endEditing(fromView, true);
    }
    if (retouch) {
        retouch->setUserInteractionEnabled(false);
    }
    if (toView) {
        toView->setFrame(animated ? bounds.translated(shift, 0) : bounds);
        m_container->addSubview(toView);
    }
    // Appearance transitions start only while on screen, and finish ends only those it started.
    if (onScreen) {
        if (from) {
            from->beginAppearanceTransition(false, animated);
        }
        if (to) {
            to->beginAppearanceTransition(true, animated);
        }
    }
    // The serials taken now are passed on when the slide ends.
    const int fromSerial = from ? from->m_appearanceSerial : 0;
    const int toSerial = to ? to->m_appearanceSerial : 0;
    QPointer<ViewController> fromGuard(from);
    QPointer<ViewController> toGuard(to);
    QPointer<NavigationController> self(this);
    auto finish = [self, fromGuard, toGuard, fromSerial, toSerial, onScreen, animated, released,
                   retouch] {
        // Interaction comes back even if this controller is gone, since the view can outlive it.
        if (retouch) {
            retouch->setUserInteractionEnabled(true);
        }
        if (!self) {
            return;
        }
        if (fromGuard && fromGuard != self->topViewController() && fromGuard->m_view &&
            fromGuard->m_view->superview() == self->m_container) {
            fromGuard->m_view->removeFromSuperview();
        }
        if (onScreen) {
            if (fromGuard) {
                fromGuard->endAppearanceTransitionIfCurrent(fromSerial);
            }
            if (toGuard) {
                toGuard->endAppearanceTransitionIfCurrent(toSerial);
            }
        }
        if (self->m_delegate && toGuard) {
            self->m_delegate->navigationControllerDidShowViewControllerAnimated(
                self.data(), toGuard.data(), animated);
        }
        // Released controllers go last, after the delegate has been told.
        for (const QPointer<ViewController>& controller : released) {
            if (controller) {
                self->finishRemoval(controller.data());
            }
        }
    };
    // Without animation everything finishes before this returns.
    if (!animated) {
        finish();
        return;
    }
    // Weak views let the animation skip a view deleted during the slide.
    QPointer<View> in(toView);
    QPointer<View> out(fromView);
    Animation::animate(
        kPushSeconds,
        [in, out, bounds, shift] {
            if (in) {
                in->setFrame(bounds);
            }
            if (out) {
                out->setFrame(bounds.translated(-shift, 0));
            }
        },
        [finish](bool) { finish(); });
}

void NavigationController::finishRemoval(ViewController* controller) {
    if (m_stack.contains(controller)) {
        // A controller pushed again during the slide keeps its view and parent.
        return;  // back on the stack meanwhile
    }
    // Only a view still in our container is taken out.
    if (controller->m_view && controller->m_view->superview() == m_container) {
        controller->m_view->removeFromSuperview();
    }
    // The parent is cleared only if it is still this controller, since another navigation
    // controller may have adopted it in the meantime.
    if (controller->m_parent == this) {
        controller->m_parent = nullptr;
    }
    controller->releaseIfUnclaimed(this);
}

void NavigationController::updateBarItems(bool animated) {
    QList<NavigationItem*> items;
    for (ViewController* controller : viewControllers()) {
        items.append(controller->navigationItem());
    }
    // The bar animates only while this controller is on screen.
    m_bar->setItemsAnimated(items, animated && isOnScreen(appearanceState()));
}

bool NavigationController::navigationBarShouldPopItem(NavigationBar*, NavigationItem*) {
    // The stack decides what the bar shows.
    popViewControllerAnimated(true);
    // Returning false keeps the bar from popping itself; the pop above already gave it the
    // shortened item list through updateBarItems.
    return false;
}

// Example: a 320 by 460 view with the bar shown and the toolbar hidden gives 0, 44, 320, 416. The
// height never goes below zero.
QRectF NavigationController::contentFrame() const {
    const QRectF b = m_view ? m_view->bounds() : QRectF(0, 0, 320, 460);
    const qreal top = m_barHidden ? 0 : NavigationBar::kHeight;
    const qreal bottom = b.height() - (m_toolbarHidden ? 0 : Toolbar::kHeight);
    return QRectF(0, top, b.width(), std::max<qreal>(0, bottom - top));
}

void NavigationController::loadView() {
    ViewController::loadView();
    View* root = view();
    m_container = new View(contentFrame(), root);
    // Clipping keeps sliding views inside the container; the bars are added after it so they draw
    // above it.
    m_container->setClipsToBounds(true);
    m_container->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_container);
    root->addSubview(m_bar);
    root->addSubview(m_toolbar);
    // Keeps the top view matching the container when the bars resize it.
    connect(m_container, &View::frameChanged, this, [this] { fitTopView(); });
    layoutBars(false);
    // showTop skipped placing the top view while there was no view, so it is placed here.
    if (ViewController* top = topViewController()) {
        View* topView = top->view();
        topView->setFrame(m_container->bounds());
        m_container->addSubview(topView);
    }
}

QList<ViewController*> NavigationController::appearanceChildren() const {
    ViewController* top = topViewController();
    // Only the top controller is listed; an empty stack lists none.
    return top ? QList<ViewController*>{top} : QList<ViewController*>{};
}

void NavigationController::fitTopView() {
    ViewController* top = topViewController();
    // Only a top view already in the container is resized.
    if (top && top->isViewLoaded() && top->view()->superview() == m_container) {
        top->view()->setFrame(m_container->bounds());
    }
}

void NavigationController::setNavigationBarHiddenAnimated(bool hidden, bool animated) {
    // No change of flag means no layout or animation.
    if (hidden == m_barHidden) {
        return;
    }
    m_barHidden = hidden;
    layoutBars(animated);
}

void NavigationController::setToolbarHiddenAnimated(bool hidden, bool animated) {
    if (hidden == m_toolbarHidden) {
        return;
    }
    m_toolbarHidden = hidden;
    layoutBars(animated);
}

void NavigationController::layoutBars(bool animated) {
    // Before the view exists only the hidden flags are applied; loadView lays the bars out later.
    if (!isViewLoaded() || !m_container) {
        m_bar->setHidden(m_barHidden);
        m_toolbar->setHidden(m_toolbarHidden);
        return;
    }
    const QRectF b = view()->bounds();
    // A bar being shown is visible while it slides in; one being hidden disappears at the end.
    if (!m_barHidden) {
        m_bar->setHidden(false);
    }
    if (!m_toolbarHidden) {
        m_toolbar->setHidden(false);
    }
    QPointer<NavigationController> self(this);
    // place reads the flags when it runs; a hidden bar moves to y -44 and a hidden toolbar to just
    // below the view.
    auto place = [self, b] {
        const qreal barY = self->m_barHidden ? -NavigationBar::kHeight : 0;
        self->m_bar->setFrame(QRectF(0, barY, b.width(), NavigationBar::kHeight));
        const qreal toolbarY = self->m_toolbarHidden ? b.height() : b.height() - Toolbar::kHeight;
        self->m_toolbar->setFrame(QRectF(0, toolbarY, b.width(), Toolbar::kHeight));
        self->m_container->setFrame(self->contentFrame());
    };
    // Hiding waits for settle, so a bar being hidden stays visible while it slides away.
    auto settle = [self] {
        if (self) {
            self->m_bar->setHidden(self->m_barHidden);
            self->m_toolbar->setHidden(self->m_toolbarHidden);
        }
    };
    // The bars slide only while on screen, otherwise they jump into place.
    if (animated && isOnScreen(appearanceState())) {
        Animation::animate(kBarSeconds, place, [settle](bool) { settle(); });
    } else {
        place();
        settle();
    }
}

void NavigationController::childDestroyed() {
    // A controller on the stack was deleted by someone else: show what is left.
    m_stack.removeIf([](const QPointer<ViewController>& c) { return c.isNull(); });
    updateBarItems(false);
    ViewController* top = topViewController();
    if (!top || !m_container || !isViewLoaded()) {
        return;
    }
    // A new top whose view is not in the container is placed at once and, when on screen, given an
    // instant appearance transition.
    if (top->view()->superview() != m_container) {
        top->view()->setFrame(m_container->bounds());
        m_container->addSubview(top->view());
        if (isOnScreen(appearanceState())) {
            top->beginAppearanceTransition(true, false);
            top->endAppearanceTransition();
        }
    }
}

}  // namespace platform
