/*
 * Wraps Qt file calls in checks: each operation validates its paths, logs a refusal through fail,
 * and otherwise answers the wrapped call's result. Existence goes through present, so a dangling
 * link counts as existing: it can be deleted, and it blocks a move or copy onto its name.
 */
#include "shell/storage/PublicFileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace {

// Always false, so each failure branch can return its result directly.
bool fail(const QString& description) {
    platform::log(QStringLiteral("Error: %1").arg(description));
    return false;
}

// A path that exists, or is a link (possibly dangling) that does.
bool present(const QFileInfo& info) {
    // QFileInfo::exists follows links and is false for a dangling one; isSymLink catches that
    // case.
    return info.exists() || info.isSymLink();
}

}  // namespace

QString PublicFileManager::documentPath() {
    return platform::Sandbox::documentsPath();
}

QString PublicFileManager::rootPath() {
    const QString root = documentPath() + QStringLiteral("/library");
    QDir().mkpath(root);
    return root;
}

bool PublicFileManager::deleteFile(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !present(info)) {
        return fail(QStringLiteral("cannot remove \"%1\": no such file or folder").arg(path));
    }
    // A link goes by itself: following it would empty whatever it points to.
    const bool removed =
        info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed) {
        return fail(QStringLiteral("cannot remove \"%1\"").arg(path));
    }
    return true;
}

bool PublicFileManager::moveFileToFile(const QString& source, const QString& target) {
    if (source.isEmpty() || !present(QFileInfo(source))) {
        return fail(QStringLiteral("cannot move \"%1\": no such file or folder").arg(source));
    }
    if (target.isEmpty() || present(QFileInfo(target))) {
        return fail(
            QStringLiteral("cannot move \"%1\" to \"%2\": the target exists").arg(source, target));
    }
    if (!QDir().rename(source, target)) {
        return fail(QStringLiteral("cannot move \"%1\" to \"%2\"").arg(source, target));
    }
    return true;
}

bool PublicFileManager::copyFileToFile(const QString& source, const QString& target) {
    QFile file(source);
    // QFile::exists follows links, so a dangling link given as the source is reported as missing
    // here.
    if (source.isEmpty() || !file.exists()) {
        return fail(QStringLiteral("cannot copy \"%1\": no such file").arg(source));
    }
    if (target.isEmpty() || present(QFileInfo(target))) {
        return fail(
            QStringLiteral("cannot copy \"%1\" to \"%2\": the target exists").arg(source, target));
    }
    if (!file.copy(target)) {
        return fail(QStringLiteral("cannot copy \"%1\" to \"%2\": %3")
                        .arg(source, target, file.errorString()));
    }
    return true;
}

bool PublicFileManager::createDirectory(const QString& path) {
    if (path.isEmpty() || !QDir().mkpath(path)) {
        return fail(QStringLiteral("cannot create the folder \"%1\"").arg(path));
    }
    return true;
}

bool PublicFileManager::removeItemInsideFolder(const QString& path, const QString& folder) {
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    // A canonical path is empty when the item does not exist, so both must exist to go on.
    if (canonicalFolder.isEmpty() || canonicalPath.isEmpty()) {
        return fail(QStringLiteral("cannot remove \"%1\": no such file or folder").arg(path));
    }
    // The added slash keeps /a/bc from passing as inside /a/b and makes the folder itself fail, so
    // the folder is never removed through here.
    if (!canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'))) {
        return fail(
            QStringLiteral("refused to remove \"%1\": it is not inside \"%2\"").arg(path, folder));
    }
    // The resolved path is what gets removed: when path is a link into the folder, its target
    // goes, not the link.
    return deleteFile(canonicalPath);
}
