#include "platform/core/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kGroupAndOthers = fs::perms::group_all | fs::perms::others_all;

QString describe(const fs::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

bool isSharedFolder(const fs::file_status& status) {
    return fs::is_directory(status) &&
           (status.permissions() & fs::perms::sticky_bit) != fs::perms::none;
}

// Takes group and other access away from root and everything under it, parents before what they
// hold, so no other account can swap an entry while the walk passes. False when an entry could
// not be changed; the first such entry is logged.
bool restrictTreeToOwner(const QString& rootPath) {
    const fs::path root(QFile::encodeName(rootPath).toStdString());
    int failures = 0;
    QString firstFailure;
    const auto tighten = [&](const fs::path& path, const fs::file_status& status) {
        if ((status.permissions() & kGroupAndOthers) == fs::perms::none) {
            return;
        }
        std::error_code error;
        fs::permissions(path, kGroupAndOthers, fs::perm_options::remove, error);
        if (error == std::errc::no_such_file_or_directory) {
            return;  // removed since it was listed (the walk may run beside the application)
        }
        if (error && failures++ == 0) {
            firstFailure = QStringLiteral("%1: %2").arg(
                describe(path), QString::fromLocal8Bit(error.message().c_str()));
        }
    };

    std::error_code error;
    const fs::file_status rootStatus = fs::status(root, error);  // the root may be a link
    if (error || isSharedFolder(rootStatus)) {
        return !error;
    }
    tighten(root, rootStatus);
    fs::recursive_directory_iterator entry(root, fs::directory_options::skip_permission_denied,
                                           error);
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        std::error_code statusError;
        const fs::file_status status = entry->symlink_status(statusError);
        if (statusError || fs::is_symlink(status)) {
            continue;  // a link's target is not the sandbox's to change
        }
        if (isSharedFolder(status)) {
            entry.disable_recursion_pending();
            continue;
        }
        tighten(entry->path(), status);
    }
    if (error && failures++ == 0) {
        firstFailure =
            QStringLiteral("%1: %2").arg(rootPath, QString::fromLocal8Bit(error.message().c_str()));
    }
    if (failures > 0) {
        log(QStringLiteral("Error: %1 entries of the sandbox stay open to other accounts, the "
                           "first %2")
                .arg(failures)
                .arg(firstFailure));
    }
    return failures == 0;
}

}  // namespace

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
    const bool made = makeFolders();
    return restrictToOwner() && made;
}

bool Sandbox::makeFolders() {
    bool ok = true;
    for (const QString& path : {documentsPath(), cachesPath(), preferencesPath(), tmpPath()}) {
        if (!QDir().mkpath(path)) {
            log(QStringLiteral("Error: cannot create the folder %1").arg(path));
            ok = false;
        }
    }
    return ok;
}

bool Sandbox::restrictToOwnerOnce() {
    QFile note(cachesPath() + QStringLiteral("/owner-only"));
    if (note.exists()) {
        return true;
    }
    if (!restrictToOwner(Depth::Everything)) {
        return false;
    }
    if (!note.open(QIODevice::WriteOnly) ||
        !note.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        log(QStringLiteral("Error: cannot note the closed sandbox in %1; the next start walks "
                           "it again")
                .arg(note.fileName()));
    }
    return true;
}

bool Sandbox::restrictToOwner(Depth depth) {
    // A mistaken $PELMORA_HOME must not take everyone's access to a whole system or home away.
    const QString canonicalRoot = QFileInfo(root()).canonicalFilePath();
    if (canonicalRoot == QDir::rootPath() ||
        canonicalRoot == QFileInfo(QDir::homePath()).canonicalFilePath()) {
        log(QStringLiteral("Error: the sandbox root %1 is not a folder of its own; its access is "
                           "left as it is")
                .arg(root()));
        return false;
    }
    if (depth == Depth::Everything) {
        return restrictTreeToOwner(root());
    }
    struct stat rootInfo = {};
    if (::stat(QFile::encodeName(root()).constData(), &rootInfo) != 0 ||
        (rootInfo.st_mode & S_ISVTX) != 0) {
        return true;  // a shared folder is nobody's sandbox: the walk leaves it alone as well
    }
    bool ok = true;
    for (const QString& path : {root(), documentsPath(), root() + QStringLiteral("/Library"),
                                cachesPath(), preferencesPath(), tmpPath()}) {
        const QByteArray encoded = QFile::encodeName(path);
        struct stat info = {};
        // As the walk does: the root may be a link, other links and shared folders stay as
        // they are, and only group and other access goes.
        const int found = path == root() ? ::stat(encoded.constData(), &info)
                                         : ::lstat(encoded.constData(), &info);
        if (found != 0 || !S_ISDIR(info.st_mode) || (info.st_mode & S_ISVTX) != 0 ||
            (info.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
            continue;
        }
        if (::chmod(encoded.constData(), info.st_mode & 07777 & ~mode_t(S_IRWXG | S_IRWXO)) != 0) {
            log(QStringLiteral("Error: %1 stays open to other accounts").arg(path));
            ok = false;
        }
    }
    return ok;
}

}  // namespace platform
