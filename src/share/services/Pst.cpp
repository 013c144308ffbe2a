/*
 * Holds the process-wide sharing presenter and moves its screens on and off. showViewController
 * first dismisses its earlier screen, then takes a root (the one set, else the key window's root),
 * walks the presented chain up to the topmost screen and presents over it. What it showed is kept
 * in m_currentView for hideCurrentViewController.
 */
#include "share/services/Pst.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

using namespace platform;

Pst& Pst::currentHelper() {
    static Pst instance;
    return instance;
}

bool Pst::showViewController(ViewController* controller) {
    hideCurrentViewController(false);
    ViewController* root = m_rootViewController;
    if (!root) {
        if (Window* window = Window::keyWindow()) {
            root = window->rootViewController();
        }
    }
    if (!root) {
        delete controller;
        return false;
    }
    ViewController* top = root;
    while (ViewController* presented = top->presentedViewController()) {
        top = presented;
    }
    ViewController* shown = controller;
    // A navigation controller is presented as it is; any other controller gets one made around it.
    if (!qobject_cast<NavigationController*>(controller)) {
        shown = new NavigationController(controller);
    }
    m_currentView = shown;
    top->presentModalViewControllerAnimated(shown, true);
    return true;
}

void Pst::hideCurrentViewController(bool animated) {
    ViewController* shown = m_currentView;
    m_currentView.clear();
    if (shown && shown->presentingViewController()) {
        shown->presentingViewController()->dismissModalViewControllerAnimated(animated);
    }
}
