// Brings the application up: the window at its scale, the root screen, the launch events, and the
// loopback VNC server when there is no display.
#pragma once

#include <QObject>
#include <memory>

#include "shell/LaunchOptions.h"

namespace platform {
class RfbServer;
class Window;
}  // namespace platform

class PelmoraLauncher : public QObject {
    Q_OBJECT
public:
    explicit PelmoraLauncher(const LaunchOptions& options, QObject* parent = nullptr);
    ~PelmoraLauncher() override;

    bool start();
    platform::Window* window() const { return m_window.get(); }

private:
    bool startVncServer();
    void quitAfterFirstFrameWhenAsked();

    LaunchOptions m_options;
    std::unique_ptr<platform::Window> m_window;
    platform::RfbServer* m_vnc = nullptr;
};
