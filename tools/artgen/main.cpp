// Draws the theme art named in a manifest into the application package.
// Usage: pelmora_artgen <manifest> <package-dir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

#include "ArtGenerator.h"
#include "ArtManifest.h"
#include "BackgroundArt.h"
#include "SceneArt.h"

int main(int argc, char** argv) {
    // A build step: it never needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // arguments() includes the program name, so 3 means exactly a manifest and a package folder; a
    // wrong count exits with 2, while a load or write failure exits with 1.
    if (args.size() != 3) {
        err << "usage: pelmora_artgen <manifest> <package-dir>\n";
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    ArtManifest manifest;
    if (!manifest.load(args[1])) {
        for (const QString& e : manifest.errors()) {
            err << e << '\n';
        }
        return 1;
    }
    ArtGenerator generator(args[2]);
    QStringList errors;
    // The || chain stops at the first step that fails, so scene and background art are written
    // only after the manifest items succeed, and only the errors gathered up to that point are
    // printed.
    if (!generator.generate(manifest.items(), &errors) || !SceneArt::write(args[2], &errors) ||
        !BackgroundArt::write(args[2], &errors)) {
        for (const QString& e : errors) {
            err << e << '\n';
        }
        return 1;
    }
    QTextStream(stdout) << "pelmora_artgen: " << generator.filesWritten() << " pictures of "
                        << manifest.items().size() << " items in " << timer.elapsed() << " ms\n";
    return 0;
}
