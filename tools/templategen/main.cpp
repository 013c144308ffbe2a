// Writes the collage template files into the application package: "model/mNN-NAME.xml" and
// "free/fNN-NAME.xml" for every photo count NN from 2 to 10.
// Usage: pelmora_templategen <package-dir>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "FreeLayouts.h"
#include "ModelLayouts.h"
#include "TemplateXml.h"

namespace {

// Truncate drops any older contents, and a short write counts as a failure too. The error text
// pairs the path with Qt's message, and the caller stops at the first failure.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// An empty folder for the generated files (files of an older run are removed).
bool freshFolder(const QString& path, QString* error) {
    QDir dir(path);
    // mkpath with "." makes the folder and any missing parents, and it also succeeds when the
    // folder already exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot make %1").arg(path);
        return false;
    }
    // Only .xml files directly inside the folder are removed; other files and subfolders stay.
    for (const QString& name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        dir.remove(name);
    }
    return true;
}

bool writeAll(const QString& package, QString* error) {
    const QString modelDir = package + QStringLiteral("/model");
    const QString freeDir = package + QStringLiteral("/free");
    // Both folders are emptied before anything is written, so after a successful run their .xml
    // files are exactly the ones from this run.
    if (!freshFolder(modelDir, error) || !freshFolder(freeDir, error)) {
        return false;
    }
    for (int photos = 2; photos <= 10; ++photos) {
        // Pads the count to two digits, so 2 becomes "02" and 10 stays "10", and file names sort
        // by photo count.
        const QString count = QStringLiteral("%1").arg(photos, 2, 10, QLatin1Char('0'));
        for (const ModelLayout& layout : modelLayoutsFor(photos)) {
            for (const QPolygonF& cell : layout.cells) {
                // A cell with fewer than three points encloses no area, so the whole run stops and
                // the error names the layout and the count.
                if (cell.size() < 3) {
                    *error = QStringLiteral("model %1 for %2 photos has an empty cell")
                                 .arg(layout.name)
                                 .arg(photos);
                    return false;
                }
            }
            // An id such as "m03-rows" serves both as the file name and as the id inside the XML.
            const QString id = QStringLiteral("m%1-%2").arg(count, layout.name);
            if (!writeFile(QStringLiteral("%1/%2.xml").arg(modelDir, id),
                           modelTemplateXml(id, layout.cells), error)) {
                return false;
            }
        }
        for (const FreeLayout& layout : freeLayoutsFor(photos)) {
            const QString id = QStringLiteral("f%1-%2").arg(count, layout.name);
            if (!writeFile(QStringLiteral("%1/%2.xml").arg(freeDir, id),
                           freeTemplateXml(id, layout.cells), error)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // The argument list includes the program name, so exactly one folder is required. The exit
    // code is 2 for bad usage, 1 for a failed write and 0 for success.
    if (args.size() != 2) {
        err << "usage: pelmora_templategen <package-dir>\n";
        return 2;
    }
    QString error;
    if (!writeAll(args[1], &error)) {
        err << "pelmora_templategen: " << error << '\n';
        return 1;
    }
    return 0;
}
