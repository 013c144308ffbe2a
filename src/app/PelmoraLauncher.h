// Brings the application up: hands a URL to an instance that already runs, or builds the window
// at its scale with the application delegate, listens for later hand-overs, serves the window
// over VNC on 127.0.0.1 when there is no display, and launches.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "app/LaunchOptions.h"

class PelmoraAppDelegate;
namespace platform {
class HandOverChannel;
class RfbServer;
class Window;
}  // namespace platform

class PelmoraLauncher : public QObject {
    Q_OBJECT
public:
    enum class StartResult {
        Launched,
        HandedOver,  // a running instance took the URL; this start ends
        Failed,
    };

    explicit PelmoraLauncher(const LaunchOptions& options, QObject* parent = nullptr);
    ~PelmoraLauncher() override;

    StartResult start();
    platform::Window* window() const { return m_window.get(); }
    PelmoraAppDelegate* delegate() const;

private:
    bool startVncServer();
    void listenForHandOvers();
    void quitAfterFirstFrameWhenAsked();
    // The screen of "--open=", when one was asked for.
    void openDebugScreen();

    LaunchOptions m_options;
    std::unique_ptr<platform::Window> m_window;
    QPointer<PelmoraAppDelegate> m_delegate;
    platform::HandOverChannel* m_handOverChannel = nullptr;
    platform::RfbServer* m_vnc = nullptr;
};
