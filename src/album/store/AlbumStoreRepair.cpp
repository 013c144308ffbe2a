#include "album/store/AlbumStoreRepair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <sys/stat.h>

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

// What a stat says of a path (symbolic links followed, as QFileInfo does). Times in
// milliseconds, the precision QFileInfo::lastModified compares at.
struct FileState {
    bool exists = false;
    qint64 modifiedMs = 0;
};

FileState stateOf(const QString& path) {
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    return {true, qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000};
}

// True when the photo's folder holds its three renditions, none older than the working file: the
// state repairPhoto leaves alone. Anything else is for repairPhoto to look at.
bool plainlyWhole(const AlbumPhotoDO& photo) {
    const QString folder = photo.getPhotoFolder();
    const FileState working = stateOf(folder + QStringLiteral("/modify.jpg"));
    const FileState preview = stateOf(folder + QStringLiteral("/preview.jpg"));
    const FileState icon = stateOf(folder + QStringLiteral("/icon.jpg"));
    // Files found inside it make the folder a folder.
    return working.exists && preview.exists && icon.exists &&
           preview.modifiedMs >= working.modifiedMs && icon.modifiedMs >= working.modifiedMs;
}

// One photo row as the repair sees it; counts a row without its folder.
void repairPhoto(const AlbumPhotoDO& photo, AlbumStoreRepair::Result& result, int& withoutFolder) {
    // Filing makes the folder before it commits the row: a row without its folder was not
    // left by an interrupted filing (a library moved away, say) and is nothing to mend here.
    if (!QFileInfo(photo.getPhotoFolder()).isDir()) {
        ++withoutFolder;
        return;
    }
    const QFileInfo working(photo.getModifyImagePath());
    const bool hasPreview = QFileInfo::exists(photo.getPreviewImagePath());
    const bool hasIcon = QFileInfo::exists(photo.getIconImagePath());
    if (!working.exists()) {
        // The working file is written first: with none of the three the filing never wrote
        // a rendition. Otherwise what is left is kept for whoever can save it.
        if (hasPreview || hasIcon) {
            platform::log(QStringLiteral("Error: photo %1 has lost its working file; its other "
                                         "files are left as they are")
                              .arg(photo.pID()));
        } else if (database().deletePhoto(photo)) {
            platform::log(QStringLiteral("Repair: photo %1 has no rendition files (its filing "
                                         "was interrupted); its row and folder were removed")
                              .arg(photo.pID()));
            removeFolder(photo.getPhotoFolder());
            ++result.removedRows;
        }
        return;
    }
    // Renditions are written working file first: a missing or older preview or icon is one
    // whose rewrite never came.
    const bool preview = !hasPreview || QFileInfo(photo.getPreviewImagePath()).lastModified() <
                                            working.lastModified();
    const bool icon =
        !hasIcon || QFileInfo(photo.getIconImagePath()).lastModified() < working.lastModified();
    if (!preview && !icon) {
        return;
    }
    if (remakeRenditions(photo, preview, icon)) {
        platform::log(QStringLiteral("Repair: photo %1's %2 made again from its working file "
                                     "(missing or older than it: a write was cut short)")
                          .arg(photo.pID())
                          .arg(preview && icon ? QStringLiteral("preview and icon")
                               : preview       ? QStringLiteral("preview")
                                               : QStringLiteral("icon")));
        ++result.remadePhotos;
    } else {
        platform::log(QStringLiteral("Error: photo %1 lacks renditions that cannot be made "
                                     "from its working file")
                          .arg(photo.pID()));
    }
}

const QRegularExpression& photoFolderName() {
    static const QRegularExpression name(QStringLiteral("^P([0-9]{8,9})$"));
    return name;
}

// Key and creation date of the rows `sql` selects; nothing else is read at launch. Rows are read
// in place (no result table), a NULL leaving its field unset as a record from a row's map does.
std::optional<AlbumStoreRepair::Photos> readPhotoRows(BaseMgrService& store, const QString& sql,
                                                      const QVariantList& arguments) {
    AlbumStoreRepair::Photos photos;
    const bool read = store.executeQueryEachRow(sql, arguments, [&](const SqlRowReader& row) {
        auto photo = std::make_shared<AlbumPhotoDO>();
        if (const QVariant key = row.value(0); !key.isNull()) {
            photo->setPID(key.toInt());
        }
        if (std::optional<QString> created = row.text(1)) {
            photo->setPCreateDate(std::move(*created));
        }
        photos.append(std::move(photo));
    });
    if (!read) {
        platform::log(
            QStringLiteral("Error: the photo rows cannot be read; the photo folders are "
                           "not checked"));
        return std::nullopt;
    }
    return photos;
}

}  // namespace

AlbumStoreRepair::Result AlbumStoreRepair::repairPhotosAndFolders() {
    const std::optional<Photos> photos = readPhotos();
    if (!photos) {
        return {};
    }
    return repairSuspects(findSuspects(*photos));
}

std::optional<AlbumStoreRepair::Photos> AlbumStoreRepair::readPhotos() {
    return readPhotoRows(database(), QStringLiteral("select pID, pCreateDate from pelmora_photo"),
                         {});
}

std::optional<AlbumStoreRepair::Photos> AlbumStoreRepair::readPhotos(BaseMgrService& store,
                                                                     int lastKey) {
    return readPhotoRows(
        store, QStringLiteral("select pID, pCreateDate from pelmora_photo where pID <= ?"),
        {lastKey});
}

AlbumStoreRepair::Suspects AlbumStoreRepair::findSuspects(const Photos& photos,
                                                          const std::function<bool()>& cancelled) {
    Suspects suspects;
    QSet<int> keys;
    keys.reserve(photos.size());
    for (const std::shared_ptr<const AlbumPhotoDO>& photo : photos) {
        if (cancelled && cancelled()) {
            return suspects;
        }
        keys.insert(photo->pID());
        // A creation date that names no day gives no fixed folder: such rows are left alone.
        if (namesDay(photo->pCreateDate()) && !plainlyWhole(*photo)) {
            suspects.photos.append(photo);
        }
    }
    const QDir library(platform::Sandbox::documentsPath() + QStringLiteral("/library"));
    for (const QString& day : library.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dayFolder(library.filePath(day));
        for (const QString& name : dayFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QRegularExpressionMatch match = photoFolderName().match(name);
            if (match.hasMatch() && !keys.contains(match.captured(1).toInt())) {
                suspects.folders.append(dayFolder.filePath(name));
            }
        }
    }
    return suspects;
}

AlbumStoreRepair::Result AlbumStoreRepair::repairSuspects(const Suspects& suspects) {
    Result result;
    int withoutFolder = 0;
    for (const std::shared_ptr<const AlbumPhotoDO>& photo : suspects.photos) {
        repairPhoto(*photo, result, withoutFolder);
    }
    if (withoutFolder > 0) {
        platform::log(QStringLiteral("Error: %1 photo rows have no folder; they are left as they "
                                     "are")
                          .arg(withoutFolder));
    }
    if (suspects.folders.isEmpty()) {
        return result;
    }
    // The rows as they are now: a photo filed since the files were looked at owns its folder.
    const std::optional<Photos> photos = readPhotos();
    if (!photos) {
        return result;
    }
    QSet<int> keys;
    for (const std::shared_ptr<const AlbumPhotoDO>& photo : *photos) {
        keys.insert(photo->pID());
    }
    for (const QString& folder : suspects.folders) {
        const QRegularExpressionMatch match =
            photoFolderName().match(folder.section(QLatin1Char('/'), -1));
        if (!match.hasMatch() || keys.contains(match.captured(1).toInt()) ||
            !QFileInfo(folder).isDir()) {
            continue;
        }
        platform::log(QStringLiteral("Repair: photo folder %1 has no row (a filing, clone or "
                                     "delete was interrupted); removed")
                          .arg(folder));
        removeFolder(folder);
        ++result.removedFolders;
    }
    return result;
}
