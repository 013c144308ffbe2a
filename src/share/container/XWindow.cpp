#include "share/container/XWindow.h"

#include "platform/ui/Window.h"

using namespace platform;

XWindow::XWindow(const QRectF& frame, QObject* parent)
    : View(frame, parent), m_absoluteFrame(frame) {
    setZValue(1000);  // the alert level: above every screen of the window
}

XWindow::~XWindow() {
    resignKeyWindow();
}

void XWindow::makeKeyWindow() {
    Window* window = Window::keyWindow();
    if (!window || !window->windowView()) {
        return;
    }
    window->windowView()->addSubview(this);
    setHidden(false);
    m_key = true;
    flipAccordingToStatusBarOrientation();
}

void XWindow::resignKeyWindow() {
    if (m_key) {
        m_key = false;
        removeFromSuperview();
    }
}

void XWindow::flipAccordingToStatusBarOrientation() {
    // The phone window never rotates: portrait, no turn.
    setTransform(QTransform());
    setFrame(m_absoluteFrame);
}
