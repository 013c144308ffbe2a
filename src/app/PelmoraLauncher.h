// Brings the application up: hands a URL to an instance that already runs, or builds the window
// at its scale with the application delegate, listens for later hand-overs, serves the window
// over VNC on 127.0.0.1 when there is no display, quits the orderly way on Ctrl+C and SIGTERM,
// and launches. Its end is the application's: it ends every worker (platform::Worker), so make it
// after the application object and let it go before that does.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "app/LaunchOptions.h"

class PelmoraAppDelegate;
namespace platform {
class HandOverChannel;
class QuitOnSignals;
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

    // What the process needs before the application object exists: everything it makes is its
    // user's alone (umask 077), and, without a session's $XDG_RUNTIME_DIR, a runtime folder of
    // ours in the sandbox (0700) instead of the shared one Qt would fall back to and warn about.
    static void prepareProcess();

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
    platform::QuitOnSignals* m_quitOnSignals = nullptr;
    platform::RfbServer* m_vnc = nullptr;
};
