// The sharing helper: one per process, it knows the controller over which the sharing screens
// are presented. The launch hands it the root navigation controller. Main thread only.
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

    Pst(const Pst&) = delete;
    Pst& operator=(const Pst&) = delete;

private:
    Pst() = default;

    QPointer<platform::ViewController> m_rootViewController;
};
