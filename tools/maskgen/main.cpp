// Draws the effect masks and overlays into the application package.
// Usage: pelmora_maskgen <package-dir>
#include <QCoreApplication>
#include <QTextStream>

#include "MaskArt.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: pelmora_maskgen <package-dir>\n";
        return 2;
    }
    QString error;
    if (!writeAllMasks(args[1], &error)) {
        err << "pelmora_maskgen: " << error << '\n';
        return 1;
    }
    return 0;
}
