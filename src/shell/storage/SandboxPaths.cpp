/*
 * Joins sandbox folders with relative names and tests whether a path falls under either downloads
 * folder.
 */
#include "shell/storage/SandboxPaths.h"

#include <QDir>
#include <QFileInfo>

#include "platform/core/Sandbox.h"

namespace {

// Only leading slashes are skipped: "//packs/a" under "/D" gives "/D/packs/a", and "" or "///"
// gives "/D"; inner slashes and ".." stay.
QString appendComponent(const QString& folder, const QString& name) {
    qsizetype start = 0;
    while (start < name.size() && name[start] == QLatin1Char('/')) {
        ++start;
    }
    return start == name.size() ? folder : folder + QLatin1Char('/') + name.mid(start);
}

}  // namespace

QString SandboxPaths::dataFilePath(const QString& relativePath) {
    return appendComponent(platform::Sandbox::documentsPath(), relativePath);
}

QString SandboxPaths::dataCacheFilePath(const QString& relativePath) {
    return appendComponent(platform::Sandbox::cachesPath(), relativePath);
}

bool SandboxPaths::isDownloadedFile(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo file(path);
    // Each path form is compared with each root form; a missing path's canonical form is empty,
    // and an empty root is skipped because "/" would match every absolute path.
    const QStringList forms{QDir::cleanPath(file.absoluteFilePath()), file.canonicalFilePath()};
    for (const QString& base :
         {platform::Sandbox::documentsPath(), platform::Sandbox::cachesPath()}) {
        const QFileInfo folder(base + QLatin1Char('/') + kDownloadsFolder);
        for (const QString& root :
             {QDir::cleanPath(folder.absoluteFilePath()), folder.canonicalFilePath()}) {
            for (const QString& form : forms) {
                if (!root.isEmpty() && form.startsWith(root + QLatin1Char('/'))) {
                    return true;
                }
            }
        }
    }
    return false;
}
