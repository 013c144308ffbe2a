// XWindow: a small window of its own above the application's screens (the alert level), used by
// the status-bar progress window. The phone window is one view tree here, so the window is a view
// laid over the key window's view, in front of everything; it keeps the frame it was made with
// (portrait screen coordinates) and turns with the status bar, which here always stands upright.
#pragma once

#include "platform/ui/View.h"

class XWindow : public platform::View {
    Q_OBJECT
public:
    explicit XWindow(const QRectF& frame, QObject* parent = nullptr);
    ~XWindow() override;

    QRectF absoluteFrame() const { return m_absoluteFrame; }
    // Shows the window in front of the key window's screens.
    void makeKeyWindow();
    // Takes the window off the screen.
    void resignKeyWindow();
    bool isKeyWindow() const { return m_key; }
    // Places the window along the status bar's edge: (x, y) of its frame in portrait.
    void flipAccordingToStatusBarOrientation();

private:
    QRectF m_absoluteFrame;
    bool m_key = false;
};
