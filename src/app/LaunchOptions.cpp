/*
 * Turns the command-line words and the display environment into a LaunchOptions value, prints the
 * usage text, and sets the Qt platform for a start without a display. fromArguments reads each
 * word in turn: a later good value of an option replaces an earlier one, only the first URL is
 * kept, and error holds the message for the last refused word. applyPlatform acts on the headless
 * flag that fromArguments computed, so it has to run after it.
 */
#include "app/LaunchOptions.h"

#include <cstdio>

#include "download/face/RpkDownloadUtil.h"

// The pack list of the download dialog; its argument is the resource type ("WIG" when none).
const QStringList LaunchOptions::kDebugScreens = {QStringLiteral("RpkResourceBatchController")};

LaunchOptions LaunchOptions::fromArguments(int argc, char** argv) {
    LaunchOptions options;
    // Starts at 1 to skip the program's own name.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // ok starts true, so a word that no branch matches, such as an unknown option that starts
        // with a dash, is passed over without an error.
        bool ok = true;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.showHelp = true;
        } else if (arg.startsWith(QLatin1String("--scale="))) {
            // mid(8) drops "--scale=", so "--scale=1.5" keeps 1.5. "--scale=5" parses but fails
            // the 0.5 to 4 range, so the scale stays as it was and the message below is set.
            const double scale = arg.mid(8).toDouble(&ok);
            ok = ok && scale >= 0.5 && scale <= 4;
            if (ok) {
                options.scale = scale;
            }
        } else if (arg.startsWith(QLatin1String("--vnc-port="))) {
            const uint port = arg.mid(11).toUInt(&ok);
            // Port 0 and anything above 65535 are refused, so the cast to quint16 cannot wrap
            // around.
            ok = ok && port > 0 && port < 65536;
            if (ok) {
                options.vncPort = quint16(port);
            }
        } else if (arg.startsWith(QLatin1String("--open="))) {
            const QString value = arg.mid(7);
            // "--open=RpkResourceBatchController:WIG" gives the name RpkResourceBatchController
            // and the argument WIG. Section 1 onward keeps everything after the first colon, so
            // "a:b:c" gives "b:c"; with no colon the argument is empty, and an empty argument is
            // accepted.
            const QString name = value.section(QLatin1Char(':'), 0, 0);
            const QString argument = value.section(QLatin1Char(':'), 1);
            ok = kDebugScreens.contains(name);
            if (ok && !argument.isEmpty() && !RpkDownloadUtil::resourceTypes().contains(argument)) {
                // Asked of the server, an unknown type would read as a server without packs.
                options.error =
                    QStringLiteral("Ignoring %1: unknown resource type %2; the types are %3")
                        .arg(arg, argument,
                             RpkDownloadUtil::resourceTypes().join(QStringLiteral(", ")));
                // Skips the general message below, so the more specific one naming the types stays
                // in error.
                continue;
            }
            if (ok) {
                options.debugScreen = name;
                options.debugScreenArgument = argument;
            }
        } else if (!arg.startsWith(QLatin1Char('-')) && options.handOverUrl.isEmpty()) {
            const QUrl url(arg, QUrl::StrictMode);
            // A bare path such as "photo.jpg" parses with no scheme and is refused.
            ok = url.isValid() && !url.scheme().isEmpty();
            if (ok) {
                options.handOverUrl = url;
            }
        }
        if (!ok) {
            options.error = QStringLiteral("Ignoring %1: not a valid value").arg(arg);
        }
    }
    // A platform set by the user counts as a way to show the window, so such a start is never
    // headless.
    const bool explicitPlatform = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    const bool hasDisplay =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    options.headless = !explicitPlatform && !hasDisplay;
    return options;
}

void LaunchOptions::printUsage() {
    std::fputs(
        "Usage: pelmora [--scale=N] [--vnc-port=N] [--open=SCREEN[:ARG]] [URL]\n"
        "  --scale=N     draw the 320 x 480 point screen N times its size (default 2)\n"
        "  --vnc-port=N  without a display, serve the window over VNC on 127.0.0.1:N "
        "(default 5900)\n"
        "  --open=RpkResourceBatchController[:TYPE]\n"
        "                open the download dialog for a resource type (default WIG), for\n"
        "                trying it by hand; TYPE is one of\n",
        stdout);
    // The resource types are printed between the two fixed parts, so the list matches what --open
    // accepts.
    std::printf("                %s\n",
                qPrintable(RpkDownloadUtil::resourceTypes().join(QStringLiteral(", "))));
    std::fputs(
        "  URL           hand a picture on the clipboard over for editing; a running Pelmora\n"
        "                gets the URL and this start ends\n",
        stdout);
}

void LaunchOptions::applyPlatform(const LaunchOptions& options) {
    if (options.headless) {
        // Nothing is set when headless is false, so a platform the user chose is left alone.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}
