#include "platform/core/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/core/Log.h"

namespace platform {

QString Sandbox::root() {
    const QString home = qEnvironmentVariable("PELMORA_HOME");
    if (!home.isEmpty()) {
        return QDir::cleanPath(QFileInfo(home).absoluteFilePath());
    }
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/pelmora"));
}

QString Sandbox::documentsPath() {
    return root() + QStringLiteral("/Documents");
}

QString Sandbox::cachesPath() {
    return root() + QStringLiteral("/Library/Caches");
}

QString Sandbox::preferencesPath() {
    return root() + QStringLiteral("/Library/Preferences");
}

QString Sandbox::tmpPath() {
    return root() + QStringLiteral("/tmp");
}

bool Sandbox::ensureFolders() {
    bool ok = true;
    for (const QString& path : {documentsPath(), cachesPath(), preferencesPath(), tmpPath()}) {
        if (!QDir().mkpath(path)) {
            log(QStringLiteral("Error: cannot create the folder %1").arg(path));
            ok = false;
        }
    }
    return ok;
}

}  // namespace platform
