// The sharing helper: one per process, it knows the controller over which the sharing screens
// are presented (the launch hands it the root navigation controller) and is the sharing
// framework's screen presenter: it shows a sharer's form or web page over that controller's
// topmost screen and hides it again. Main thread only.
#pragma once

#include <QPointer>

#include "platform/ui/ViewController.h"

class Pst {
public:
    // The one helper, made on first use.
    static Pst& currentHelper();

    // Not retained: reads as nullptr once the controller is gone.
    platform::ViewController* rootViewController() const { return m_rootViewController; }
    void setRootViewController(platform::ViewController* controller) {
        m_rootViewController = controller;
    }

    // Presents `controller` (a navigation controller, or wrapped in one) over the topmost screen
    // of the root controller, hiding a screen this presenter showed before. Without a root the
    // controller is deleted and false is answered.
    bool showViewController(platform::ViewController* controller);
    // Hides the screen this presenter showed, if it is still shown.
    void hideCurrentViewController(bool animated);
    platform::ViewController* currentView() const { return m_currentView; }

    Pst(const Pst&) = delete;
    Pst& operator=(const Pst&) = delete;

private:
    Pst() = default;

    QPointer<platform::ViewController> m_rootViewController;
    QPointer<platform::ViewController> m_currentView;
};
