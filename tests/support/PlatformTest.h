// Test fixtures: a fresh sandbox for every test, instant animations, web and mail links that
// open nothing on the desktop, and (UiTest) a window at scale 1 that is the key window.
#pragma once

#include <QPointer>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/QtPrinters.h"

namespace testsupport {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString home() const;

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_previousHome;
};

class UiTest : public PlatformTest {
protected:
    void TearDown() override;
    // The key window, created on first use.
    platform::Window* window();
    // Makes the controller the key window's root; the window does not own its root, so the
    // fixture deletes it when another root replaces it or after the window, unless something
    // else deleted it first.
    template <class Controller>
    Controller* showRoot(Controller* controller) {
        const QPointer<platform::ViewController> previous = m_root;
        m_root = controller;
        window()->setRootViewController(controller);
        if (previous && previous != m_root) {
            previous->deleteLater();
        }
        return controller;
    }

private:
    std::unique_ptr<platform::Window> m_window;
    QPointer<platform::ViewController> m_root;
};

}  // namespace testsupport
