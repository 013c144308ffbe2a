#include "app/StartUpRepair.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "album/store/AlbumStoreRepair.h"
#include "download/install/RpkResourceInstaller.h"
#include "factory/editor/FacUndoService.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace {

// Held from the first repair of a sandbox until the process ends, so a second instance on the
// same data folder (it may start without a hand-over) never takes a running instance's writes
// for leftovers. The system drops the lock with the process that held it, also a killed one.
bool holdSandboxLock() {
    static QString heldPath;
    static int heldFile = -1;
    const QString path = platform::Sandbox::root() + QStringLiteral("/Library/pelmora.lock");
    if (heldFile >= 0 && heldPath == path) {
        return true;
    }
    if (heldFile >= 0) {
        ::close(heldFile);
        heldFile = -1;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int file = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
    if (file < 0) {
        // Nothing can be written there, so nobody else is writing either.
        platform::log(QStringLiteral("Error: cannot open %1: %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return true;
    }
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        ::close(file);
        return false;
    }
    heldPath = path;
    heldFile = file;
    return true;
}

}  // namespace

bool StartUpRepair::takeSandboxLock() {
    if (holdSandboxLock()) {
        return true;
    }
    platform::log(QStringLiteral("Another Pelmora uses %1: nothing is repaired at this start")
                      .arg(platform::Sandbox::root()));
    return false;
}

void StartUpRepair::run() {
    if (!takeSandboxLock()) {
        return;
    }
    removeInterruptedWrites();
    static_cast<void>(AlbumStoreRepair::repairPhotosAndFolders());
    // Step files of an edit that ended without clearing them (a crash, a hand-over answered)
    // are full copies of photos: none may outlive the launch after.
    FacUndoService::removeOrphanStepFiles();
}

int StartUpRepair::removeInterruptedWrites() {
    return removeInterruptedWrites(findInterruptedWrites());
}

QStringList StartUpRepair::findInterruptedWrites(const std::function<bool()>& cancelled) {
    // The six letters and digits the platform's temporary files add to the name they replace.
    static const QRegularExpression temporary(
        QStringLiteral("^(?:.+\\.(?:jpg|sqlite|json|ini|plist|eml)|qt_temp)\\.[A-Za-z0-9]{6}$"));
    QStringList found;
    QDirIterator entries(
        platform::Sandbox::root(),
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        if (cancelled && cancelled()) {
            break;
        }
        const QString path = entries.next();
        const QFileInfo info = entries.fileInfo();
        if (info.isDir() && !info.isSymLink() ? RpkResourceInstaller::isStagingLeftover(path)
                                              : temporary.match(entries.fileName()).hasMatch()) {
            found.append(path);
        }
    }
    return found;
}

int StartUpRepair::removeInterruptedWrites(const QStringList& paths) {
    int removed = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink()) {
            // Checked again: an install of this process may have taken the name meanwhile.
            if (!RpkResourceInstaller::isStagingLeftover(path)) {
                continue;
            }
            if (QDir(path).removeRecursively()) {
                platform::log(QStringLiteral("Repair: removed %1, the folder of an interrupted "
                                             "pack install")
                                  .arg(path));
                ++removed;
            } else {
                platform::log(
                    QStringLiteral("Error: cannot remove %1, the folder of an interrupted pack "
                                   "install")
                        .arg(path));
            }
            continue;
        }
        if (QFile::remove(path)) {
            platform::log(
                QStringLiteral("Repair: removed %1, the temporary file of an interrupted write")
                    .arg(path));
            ++removed;
        } else if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            platform::log(QStringLiteral("Error: cannot remove %1, the temporary file of an "
                                         "interrupted write")
                              .arg(path));
        }
    }
    return removed;
}
