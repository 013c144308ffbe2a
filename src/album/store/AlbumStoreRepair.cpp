#include "album/store/AlbumStoreRepair.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "album/store/AlbumDBService.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "shell/image/COImage.h"
#include "shell/image/ImageFiles.h"
#include "shell/storage/PublicFileManager.h"

namespace {

AlbumDBService& database() {
    return AlbumDBService::sharedAlbumDBService();
}

// The creation dates that give a photo its own day folder (AlbumPhotoDO::getPhotoFolder).
bool namesDay(const QString& date) {
    static const QRegularExpression day(QStringLiteral("^[0-9-]{10}"));
    return day.match(date).hasMatch();
}

bool isMissingOrOlder(const QString& path, const QDateTime& than) {
    const QFileInfo file(path);
    return !file.exists() || file.lastModified() < than;
}

void removeFolder(const QString& folder) {
    if (QFileInfo::exists(folder)) {
        // A failure is logged by the file manager; the next launch tries again.
        (void)PublicFileManager().removeItemInsideFolder(folder, PublicFileManager::rootPath());
    }
}

// Makes the missing preview and icon from the working file; false when it cannot be read or a
// file cannot be written.
bool remakeRenditions(const AlbumPhotoDO& photo, bool preview, bool icon) {
    const QImage working = loadImageFromDocWithFullPath(photo.getModifyImagePath());
    if (working.isNull()) {
        return false;
    }
    // The photo model makes a missing preview and icon the way filing does.
    const std::shared_ptr<COImage> image = COImage::create();
    image->setModifyImage(working);
    return (!preview ||
            saveImageFileWithFullPath(image->previewImage(), photo.getPreviewImagePath())) &&
           (!icon || saveImageFileWithFullPath(image->iconImage(), photo.getIconImagePath()));
}

}  // namespace

AlbumStoreRepair::Result AlbumStoreRepair::repairPhotosAndFolders() {
    Result result;
    const std::optional<SqlRows> rows =
        database().executeQueryArguments(QStringLiteral("select * from pelmora_photo"), {});
    if (!rows) {
        platform::log(
            QStringLiteral("Error: the photo rows cannot be read; the photo folders are "
                           "not checked"));
        return result;
    }
    QSet<int> keys;
    for (const QVariantMap& row : *rows) {
        const std::shared_ptr<AlbumPhotoDO> photo = AlbumDBService::setPhotoDbDataToObject(row);
        if (!photo) {
            continue;
        }
        keys.insert(photo->pID());
        if (!namesDay(photo->pCreateDate())) {
            continue;
        }
        if (!QFileInfo::exists(photo->getModifyImagePath())) {
            if (database().deletePhoto(*photo)) {
                platform::log(QStringLiteral("Repair: photo %1 has no working file (its filing "
                                             "was interrupted); its row and folder were removed")
                                  .arg(photo->pID()));
                removeFolder(photo->getPhotoFolder());
                keys.remove(photo->pID());
                ++result.removedRows;
            }
            continue;
        }
        // Renditions are written working file first: an older preview or icon is one whose
        // rewrite never came.
        const QDateTime written = QFileInfo(photo->getModifyImagePath()).lastModified();
        const bool preview = isMissingOrOlder(photo->getPreviewImagePath(), written);
        const bool icon = isMissingOrOlder(photo->getIconImagePath(), written);
        if (!preview && !icon) {
            continue;
        }
        if (remakeRenditions(*photo, preview, icon)) {
            platform::log(QStringLiteral("Repair: photo %1's %2 made again from its working file "
                                         "(missing or older than it: a write was cut short)")
                              .arg(photo->pID())
                              .arg(preview && icon ? QStringLiteral("preview and icon")
                                   : preview       ? QStringLiteral("preview")
                                                   : QStringLiteral("icon")));
            ++result.remadePhotos;
        } else {
            platform::log(QStringLiteral("Error: photo %1 lacks renditions that cannot be made "
                                         "from its working file")
                              .arg(photo->pID()));
        }
    }

    static const QRegularExpression folderName(QStringLiteral("^P([0-9]{8,9})$"));
    const QDir library(platform::Sandbox::documentsPath() + QStringLiteral("/library"));
    for (const QString& day : library.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dayFolder(library.filePath(day));
        for (const QString& name : dayFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QRegularExpressionMatch match = folderName.match(name);
            if (!match.hasMatch() || keys.contains(match.captured(1).toInt())) {
                continue;
            }
            const QString folder = dayFolder.filePath(name);
            platform::log(QStringLiteral("Repair: photo folder %1 has no row (a filing, clone or "
                                         "delete was interrupted); removed")
                              .arg(folder));
            removeFolder(folder);
            ++result.removedFolders;
        }
    }
    return result;
}
