// What the command line asks of a start: the screen scale, how to show the window when the
// machine has no display, and the URL another application hands a picture over with.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

struct LaunchOptions {
    qreal scale = 2.0;
    bool showHelp = false;
    // No display: the window is drawn offscreen and served over VNC on 127.0.0.1.
    bool headless = false;
    quint16 vncPort = 5900;
    // Empty when none was given.
    QUrl handOverUrl;
    // A screen to open right after the start, for trying it by hand ("--open=NAME[:ARGUMENT]"),
    // one of kDebugScreens; empty when none. The pack list's argument is one of the resource
    // types (RpkDownloadUtil::resourceTypes); another is refused with an error naming them.
    QString debugScreen;
    QString debugScreenArgument;
    static const QStringList kDebugScreens;
    QString error;

    // Reads "--scale=N", "--vnc-port=N", "--open=NAME[:ARGUMENT]", "--help" and one URL with a
    // scheme; the environment
    // decides `headless`.
    static LaunchOptions fromArguments(int argc, char** argv);
    static void printUsage();
    // Sets the Qt platform for a headless start; call before the application object exists.
    static void applyPlatform(const LaunchOptions& options);
};
