/*
 * Start-up runs in order: name the application, log any option error, create the data folders (a
 * failure is logged and start-up goes on), build the window with the placeholder root, arm the
 * first-frame quit if the environment asks for it, and show the window. A headless run must then
 * get a VNC port before the application's launch runs; if none is free, start() returns false and
 * launch is never called.
 */
#include "shell/PelmoraLauncher.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/RfbServer.h"
#include "platform/Sandbox.h"
#include "platform/Window.h"
#include "shell/PlaceholderRootController.h"

namespace {

// Quits once the window has been drawn: how the launch benchmark times a cold start.
class FirstFrameWatcher : public QObject {
public:
    using QObject::QObject;
    // The quit is queued with a zero timer so the current paint can finish. The filter removes
    // itself so later paints queue nothing more, and it returns false so painting goes on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            watched->removeEventFilter(this);
        }
        return false;
    }
};

}  // namespace

PelmoraLauncher::PelmoraLauncher(const LaunchOptions& options, QObject* parent)
    : QObject(parent), m_options(options) {}

PelmoraLauncher::~PelmoraLauncher() = default;

bool PelmoraLauncher::start() {
    QApplication::setApplicationName(QStringLiteral("Pelmora"));
    if (!m_options.error.isEmpty()) {
        platform::log(m_options.error);
    }
    if (!platform::Sandbox::ensureFolders()) {
        platform::log(QStringLiteral("Error: cannot create the data folders under %1")
                          .arg(platform::Sandbox::root()));
    }

    m_window = std::make_unique<platform::Window>(m_options.scale);
    auto* root = new PlaceholderRootController(m_window.get());
    m_window->setRootViewController(root);
    // Installed before makeKeyAndVisible, so the window's first paint cannot be missed.
    quitAfterFirstFrameWhenAsked();
    m_window->makeKeyAndVisible();

    if (m_options.headless && !startVncServer()) {
        return false;
    }
    platform::Application::sharedApplication().launch();
    return true;
}

bool PelmoraLauncher::startVncServer() {
    m_vnc = new platform::RfbServer(m_window.get(), this);
    // The asked port, else the next free one of a few.
    for (quint16 port = m_options.vncPort; port < m_options.vncPort + 10; ++port) {
        if (m_vnc->listen(port)) {
            std::printf(
                "No display: Pelmora is served over VNC on 127.0.0.1:%u (for example: "
                "vncviewer 127.0.0.1::%u). Press Ctrl+C to stop.\n",
                unsigned(port), unsigned(port));
            std::fflush(stdout);
            return true;
        }
    }
    std::fprintf(stderr, "Pelmora: no free VNC port from %u on 127.0.0.1\n",
                 unsigned(m_options.vncPort));
    return false;
}

void PelmoraLauncher::quitAfterFirstFrameWhenAsked() {
    // Only whether the variable is set matters; its value is not read.
    if (qEnvironmentVariableIsSet("PELMORA_QUIT_AFTER_FIRST_FRAME")) {
        m_window->viewport()->installEventFilter(new FirstFrameWatcher(this));
    }
}
