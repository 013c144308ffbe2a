// Starts Pelmora: the phone window on the desktop, or served over VNC on 127.0.0.1 when the
// machine has no display. A start with a URL hands it to a Pelmora that already runs and ends.
#include <QApplication>

#include "app/LaunchOptions.h"
#include "app/PelmoraLauncher.h"
#include "platform/core/QuitOnSignals.h"
#include "platform/core/SanitizerDefaults.h"

int main(int argc, char** argv) {
    // Ctrl+C or SIGTERM while the application starts quits it in order once it runs.
    platform::QuitOnSignals::catchEarly();
    const LaunchOptions options = LaunchOptions::fromArguments(argc, argv);
    if (options.showHelp) {
        LaunchOptions::printUsage();
        return 0;
    }
    PelmoraLauncher::prepareProcess();
    LaunchOptions::applyPlatform(options);
    // The web engine, opened with the first web page, shares its graphics contexts with the
    // window's; that is settled before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    PelmoraLauncher launcher(options);
    switch (launcher.start()) {
        case PelmoraLauncher::StartResult::HandedOver:
            return 0;
        case PelmoraLauncher::StartResult::Failed:
            return 1;
        case PelmoraLauncher::StartResult::Launched:
            break;
    }
    return QApplication::exec();
}
