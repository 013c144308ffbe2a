#include "app/PelmoraLauncher.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <cstdio>

#include "album/home/HomeController.h"
#include "album/store/AlbumReadAhead.h"
#include "app/PelmoraAppDelegate.h"
#include "download/face/RpkDownloadUtil.h"
#include "platform/core/Application.h"
#include "platform/core/HandOverChannel.h"
#include "platform/core/Log.h"
#include "platform/core/QuitOnSignals.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Worker.h"
#include "platform/remote/RfbServer.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/storage/BaseMgrService.h"

namespace {

// How long a second start waits for the running instance to take its URL.
constexpr int kHandOverTimeoutMs = 3000;

}  // namespace

void PelmoraLauncher::prepareProcess() {
    ::umask(S_IRWXG | S_IRWXO);
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        return;
    }
    const QString runtime = platform::Sandbox::tmpPath() + QStringLiteral("/runtime");
    const QByteArray encoded = QFile::encodeName(runtime);
    // Qt accepts the folder only when it is exactly 0700, whatever made it.
    if (QDir().mkpath(runtime) && ::chmod(encoded.constData(), S_IRWXU) == 0) {
        qputenv("XDG_RUNTIME_DIR", encoded);
    }
}

PelmoraLauncher::PelmoraLauncher(const LaunchOptions& options, QObject* parent)
    : QObject(parent), m_options(options) {}

PelmoraLauncher::~PelmoraLauncher() {
    platform::Application& application = platform::Application::sharedApplication();
    if (m_delegate && application.delegate() == m_delegate.data()) {
        application.setDelegate(nullptr);
    }
    // The delegate's screens go before the window that shows them.
    delete m_delegate.data();
    // The application object goes next (main), and no thread may use Qt after it: every job of
    // the application's, whoever started it, ends here.
    platform::Worker::cancelAndJoinAll();
    // Nothing writes the database any more.
    BaseMgrService::noteDatabaseLeftSound();
}

PelmoraAppDelegate* PelmoraLauncher::delegate() const {
    return m_delegate;
}

PelmoraLauncher::StartResult PelmoraLauncher::start() {
    QApplication::setApplicationName(QStringLiteral("Pelmora"));
    if (!m_options.error.isEmpty()) {
        platform::log(m_options.error);
    }
    if (!platform::Sandbox::makeFolders()) {
        platform::log(QStringLiteral("Error: cannot create the data folders under %1")
                          .arg(platform::Sandbox::root()));
    }
    // What the launch writes into and listens in is closed before it is used; the rest below.
    static_cast<void>(platform::Sandbox::restrictToOwner(platform::Sandbox::Depth::TopFolders));
    const QUrl& url = m_options.handOverUrl;
    if (!url.isEmpty() &&
        platform::HandOverChannel::sendToRunningInstance(
            platform::HandOverChannel::defaultServerName(), url, kHandOverTimeoutMs)) {
        return StartResult::HandedOver;
    }
    // The home screen's art and albums, and the fonts of its first text, are read on other
    // threads while the launch goes on.
    HomeController::prefetchArt();
    AlbumReadAhead::start();
    m_quitOnSignals = new platform::QuitOnSignals(this);

    m_window = std::make_unique<platform::Window>(m_options.scale);
    std::function<void()> makeFramePages = m_window->prepareFirstFrame();
    // Installations made before left their files readable to every account. The walk that
    // closes them stats every file, so it runs beside the launch too; it starts now, well before
    // the first settings are written after the first frame, because a file rewritten meanwhile
    // would keep the old file's permissions; a walk that closed everything is not repeated. One
    // thread after the fonts: each thread started costs the main thread about half a millisecond.
    platform::Worker::start(nullptr, [makeFramePages](platform::WorkerToken&) {
        platform::Font::loadFaces();
        makeFramePages();
        static_cast<void>(platform::Sandbox::restrictToOwnerOnce());
    });
    m_delegate = new PelmoraAppDelegate(m_window.get(), this);
    platform::Application& application = platform::Application::sharedApplication();
    application.setDelegate(m_delegate);
    quitAfterFirstFrameWhenAsked();
    if (m_options.headless && !startVncServer()) {
        return StartResult::Failed;
    }
    listenForHandOvers();
    application.launch();
    if (!url.isEmpty()) {
        application.handleOpenURL(url);
    }
    openDebugScreen();
    return StartResult::Launched;
}

void PelmoraLauncher::openDebugScreen() {
    if (m_options.debugScreen == QLatin1String("RpkResourceBatchController")) {
        // The options let only the known types through.
        const QString type = m_options.debugScreenArgument.isEmpty()
                                 ? QStringLiteral("WIG")
                                 : m_options.debugScreenArgument;
        RpkDownloadUtil::showDownloadBatchViewFromControllerWithType(m_delegate->rootController(),
                                                                     type);
    }
}

void PelmoraLauncher::listenForHandOvers() {
    m_handOverChannel =
        new platform::HandOverChannel(platform::HandOverChannel::defaultServerName(), this);
    if (!m_handOverChannel->listen()) {
        // Another instance already takes hand-overs; this one still runs.
        platform::log(QStringLiteral("Another Pelmora takes the hand-overs of this sandbox"));
        return;
    }
    connect(m_handOverChannel, &platform::HandOverChannel::urlReceived, this,
            [](const QUrl& url) { platform::Application::sharedApplication().handleOpenURL(url); });
}

bool PelmoraLauncher::startVncServer() {
    m_vnc = new platform::RfbServer(m_window.get(), this);
    // The asked port, else the next free one of a few; the server logs why when none is free.
    constexpr int kVncPortsTried = 10;
    if (!m_vnc->listenOnFirstFreePort(m_options.vncPort, kVncPortsTried)) {
        return false;
    }
    const unsigned port = m_vnc->serverPort();
    std::printf(
        "No display: Pelmora is served over VNC on 127.0.0.1:%u (for example: "
        "vncviewer 127.0.0.1::%u). Press Ctrl+C to stop.\n",
        port, port);
    std::fflush(stdout);
    return true;
}

void PelmoraLauncher::quitAfterFirstFrameWhenAsked() {
    if (!qEnvironmentVariableIsSet("PELMORA_QUIT_AFTER_FIRST_FRAME")) {
        return;
    }
    connect(m_window.get(), &platform::Window::firstFrameDrawn, qApp, [] {
        // The launch benchmark times the launch up to this line.
        if (qEnvironmentVariableIsSet("PELMORA_REPORT_FIRST_FRAME")) {
            std::printf("first frame\n");
            std::fflush(stdout);
        }
        QCoreApplication::quit();
    });
}
