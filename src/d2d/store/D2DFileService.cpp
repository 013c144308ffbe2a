/*
 * Builds the device-link folder tree under the sandbox's Documents folder and wraps the file
 * operations on it with QFile and QDir. The path getters create their folder on each call if it is
 * missing. Each operation logs through platform::log and answers false on failure. copyRecursively
 * backs both copy operations.
 */
#include "d2d/store/D2DFileService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace {

QString ensureFolder(const QString& path) {
    // Logs a failed creation but returns the path regardless, so the caller may get a folder that
    // does not exist.
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
        platform::log(QStringLiteral("Error: cannot create the folder %1").arg(path));
    }
    return path;
}

bool copyRecursively(const QString& source, const QString& destination) {
    const QFileInfo info(source);
    // A dangling symbolic link fails exists() yet still blocks the copy through isSymLink.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
        platform::log(QStringLiteral("Error: %1 already exists").arg(destination));
        return false;
    }
    if (!info.isDir()) {
        QFile file(source);
        if (!file.copy(destination)) {
            platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
            return false;
        }
        return true;
    }
    // mkpath also makes any missing parent folders.
    if (!QDir().mkpath(destination)) {
        platform::log(QStringLiteral("Error: cannot create the folder %1").arg(destination));
        return false;
    }
    // Hidden and system entries are copied too, in name order. The first failure stops the copy
    // and leaves what was already copied.
    const QStringList entries = QDir(source).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        if (!copyRecursively(source + QLatin1Char('/') + entry,
                             destination + QLatin1Char('/') + entry)) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString D2DFileService::documentPath() {
    return ensureFolder(platform::Sandbox::documentsPath());
}

QString D2DFileService::rootPath() {
    const QString path = documentPath() + QStringLiteral("/D2D_Files");
    // Permissions are set only when the folder was missing, so an existing folder keeps its own.
    if (!QFileInfo(path).isDir()) {
        ensureFolder(path);
        // Received pictures, uploads and the chat history are this user's alone.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return path;
}

QString D2DFileService::webrootPath() {
    return ensureFolder(rootPath() + QStringLiteral("/WebRoot"));
}

QString D2DFileService::cachePath() {
    return ensureFolder(rootPath() + QStringLiteral("/cache"));
}

quint64 D2DFileService::filesize(const QString& path) {
    const QFileInfo info(path);
    // A missing file and an empty file both give 0.
    return info.exists() ? quint64(info.size()) : 0;
}

bool D2DFileService::fileExisted(const QString& path) const {
    const QFileInfo info(path);
    // A dangling symbolic link counts as existing, matching the copy's refusal.
    return info.exists() || info.isSymLink();
}

bool D2DFileService::deleteFile(const QString& path) const {
    const QFileInfo info(path);
    // A symbolic link to a folder is removed as a link, and its target is left in place.
    if (info.isDir() && !info.isSymLink()) {
        if (!QDir(path).removeRecursively()) {
            platform::log(QStringLiteral("Error: cannot remove %1").arg(path));
            return false;
        }
        return true;
    }
    QFile file(path);
    if (!file.remove()) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        return false;
    }
    return true;
}

bool D2DFileService::moveFileToFile(const QString& source, const QString& destination) const {
    // Checked first so that rename never replaces an existing destination.
    if (fileExisted(destination)) {
        platform::log(QStringLiteral("Error: %1 already exists").arg(destination));
        return false;
    }
    QFile file(source);
    if (!file.rename(destination)) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        return false;
    }
    return true;
}

bool D2DFileService::copyFileToFile(const QString& source, const QString& destination) const {
    return copyRecursively(source, destination);
}

bool D2DFileService::createDirectory(const QString& path) const {
    if (!QDir().mkpath(path)) {
        platform::log(QStringLiteral("Error: cannot create the folder %1").arg(path));
        return false;
    }
    return true;
}

bool D2DFileService::copyContentsOfDirectoryToFolder(const QString& source,
                                                     const QString& destination) const {
    const QDir folder(source);
    if (!folder.exists() || !folder.isReadable()) {
        platform::log(QStringLiteral("D2DFileService Error: cannot list %1").arg(source));
        return false;
    }
    const QStringList entries = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    // An empty source folder counts as a failure.
    if (entries.isEmpty()) {
        return false;
    }
    for (const QString& entry : entries) {
        // The destination folder is not created here, so a file entry's copy needs it to exist
        // already.
        if (!copyFileToFile(source + QLatin1Char('/') + entry,
                            destination + QLatin1Char('/') + entry)) {
            return false;
        }
    }
    return true;
}
