#include "app/StartUpRepair.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "album/store/AlbumStoreRepair.h"
#include "factory/editor/FacUndoService.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

void StartUpRepair::run() {
    removeInterruptedWrites();
    static_cast<void>(AlbumStoreRepair::repairPhotosAndFolders());
    // Step files of an edit that ended without clearing them (a crash, a hand-over answered)
    // are full copies of photos: none may outlive the launch after.
    FacUndoService::removeOrphanStepFiles();
}

int StartUpRepair::removeInterruptedWrites() {
    // The six letters and digits the platform's temporary files add to the name they replace.
    static const QRegularExpression temporary(
        QStringLiteral("^(?:.+\\.(?:jpg|sqlite|json|ini|plist)|qt_temp)\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QString root = platform::Sandbox::root();
    QDirIterator entries(root, QDir::Files | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!temporary.match(entries.fileName()).hasMatch()) {
            continue;
        }
        if (QFile::remove(path)) {
            platform::log(
                QStringLiteral("Repair: removed %1, the temporary file of an interrupted write")
                    .arg(path));
            ++removed;
        } else {
            platform::log(QStringLiteral("Error: cannot remove %1, the temporary file of an "
                                         "interrupted write")
                              .arg(path));
        }
    }
    return removed;
}
