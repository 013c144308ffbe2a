#include "album/store/AlbumStoreRepair.h"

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
    // Key and creation date name a photo's folder and files; nothing else is read at launch.
    const std::optional<SqlRows> rows = database().executeQueryArguments(
        QStringLiteral("select pID, pCreateDate from pelmora_photo"), {});
    if (!rows) {
        platform::log(
            QStringLiteral("Error: the photo rows cannot be read; the photo folders are "
                           "not checked"));
        return result;
    }
    QSet<int> keys;
    int withoutFolder = 0;
    for (const QVariantMap& row : *rows) {
        const std::shared_ptr<AlbumPhotoDO> photo = AlbumDBService::setPhotoDbDataToObject(row);
        if (!photo) {
            continue;
        }
        keys.insert(photo->pID());
        if (!namesDay(photo->pCreateDate())) {
            continue;
        }
        // Filing makes the folder before it commits the row: a row without its folder was not
        // left by an interrupted filing (a library moved away, say) and is nothing to mend here.
        if (!QFileInfo(photo->getPhotoFolder()).isDir()) {
            ++withoutFolder;
            continue;
        }
        const QFileInfo working(photo->getModifyImagePath());
        const bool hasPreview = QFileInfo::exists(photo->getPreviewImagePath());
        const bool hasIcon = QFileInfo::exists(photo->getIconImagePath());
        if (!working.exists()) {
            // The working file is written first: with none of the three the filing never wrote
            // a rendition. Otherwise what is left is kept for whoever can save it.
            if (hasPreview || hasIcon) {
                platform::log(QStringLiteral("Error: photo %1 has lost its working file; its other "
                                             "files are left as they are")
                                  .arg(photo->pID()));
            } else if (database().deletePhoto(*photo)) {
                platform::log(QStringLiteral("Repair: photo %1 has no rendition files (its filing "
                                             "was interrupted); its row and folder were removed")
                                  .arg(photo->pID()));
                removeFolder(photo->getPhotoFolder());
                keys.remove(photo->pID());
                ++result.removedRows;
            }
            continue;
        }
        // Renditions are written working file first: a missing or older preview or icon is one
        // whose rewrite never came.
        const bool preview = !hasPreview || QFileInfo(photo->getPreviewImagePath()).lastModified() <
                                                working.lastModified();
        const bool icon = !hasIcon || QFileInfo(photo->getIconImagePath()).lastModified() <
                                          working.lastModified();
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
    if (withoutFolder > 0) {
        platform::log(QStringLiteral("Error: %1 photo rows have no folder; they are left as they "
                                     "are")
                          .arg(withoutFolder));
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
