#include "album/store/AlbumService.h"

#include <QFileInfo>
#include <QLocale>

#include "album/store/AlbumDBService.h"
#include "platform/core/Log.h"
#include "shell/image/COImage.h"
#include "shell/image/ImageFiles.h"
#include "shell/image/JpegExifUtil.h"
#include "shell/storage/AlbumSettingDO.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PublicFileManager.h"
#include "shell/storage/SqlTransaction.h"

namespace {

// The position a picture filed without a record gets: the no-location value's shortest text.
const QString kNoLocationShortText = QStringLiteral("9999999");
const QString kDefaultColorType = QStringLiteral("Wood");

AlbumDBService& database() {
    return AlbumDBService::sharedAlbumDBService();
}

// "P00000007": a photo's title and folder name.
QString photoName(int key) {
    return QStringLiteral("P%1").arg(key, 8, 10, QLatin1Char('0'));
}

// Gives a new record its key and the names built from it.
void nameAfterKey(AlbumPhotoDO& photo, int key) {
    const QString name = photoName(key);
    photo.setPID(key);
    photo.setPTitle(name);
    photo.setPOriginFilepath(name + QStringLiteral("/origin.jpg"));
    photo.setPModifyFilepath(name + QStringLiteral("/modify.jpg"));
}

// Inserts the record under the next key inside the caller's exclusive transaction, where the
// key the database gives (largest + 1) is exactly the predicted one; checked all the same, since
// a failed max query would predict 1.
bool insertUnderNextKey(AlbumPhotoDO& photo) {
    AlbumDBService& db = database();
    const int key = db.getMaxPhotoID() + 1;
    nameAfterKey(photo, key);
    if (!db.insertPhoto(photo)) {
        return false;
    }
    if (db.getMaxPhotoID() != key) {
        platform::log(QStringLiteral("Error: photo %1 was not stored under its key").arg(key));
        return false;
    }
    return true;
}

void removePhotoFolder(const AlbumPhotoDO& photo) {
    const QString folder = photo.getPhotoFolder();
    if (QFileInfo::exists(folder)) {
        // A failure is logged by the file manager; nothing else can be done about it here.
        (void)PublicFileManager().removeItemInsideFolder(folder, PublicFileManager::rootPath());
    }
}

bool renditionFilesExist(const AlbumPhotoDO& photo) {
    return QFileInfo::exists(photo.getModifyImagePath()) &&
           QFileInfo::exists(photo.getPreviewImagePath()) &&
           QFileInfo::exists(photo.getIconImagePath());
}

// The picture's renditions written into the record's folder. A picture that already holds a
// working rendition is written as it is.
bool writeRenditions(COImage& image) {
    if (!image.modifyImage().isNull()) {
        return image.saveImageToDoc();
    }
    return image.resizeAndSaveOriginImage();
}

// Puts the position into the working file's GPS tags, replacing the file at once. The picture
// stays as it was, so the file keeps its time: preview and icon made from it are not older.
bool writeLocationIntoFile(const QString& path, double latitude, double longitude) {
    JpegExifUtil exif = JpegExifUtil::initWithImagePath(path);
    if (!exif.setLocation(latitude, longitude)) {
        platform::log(QStringLiteral("Error: cannot put the position %1, %2 into \"%3\"")
                          .arg(latitude)
                          .arg(longitude)
                          .arg(path));
        return false;
    }
    const QByteArray data = exif.newImageData();
    return !data.isEmpty() && writeFileAtomically(data, path, FileTimes::KeepReplaced);
}

QString shortestText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

bool AlbumService::importPhotoIntoAlbum(std::shared_ptr<COImage> image,
                                        std::shared_ptr<AlbumFolderDO> album) {
    if (!album) {
        platform::log(QStringLiteral("Error: no album to file the photo into"));
        return false;
    }
    // Held by value: events served while the renditions are made may drop the caller's copies.
    return importPhoto(image, album.get());
}

bool AlbumService::importTempPhoto(std::shared_ptr<COImage> image) {
    return importPhoto(image, nullptr);
}

bool AlbumService::importPhoto(const std::shared_ptr<COImage>& image, const AlbumFolderDO* album) {
    if (!image || (image->originImage().isNull() && image->modifyImage().isNull())) {
        platform::log(QStringLiteral("Error: there is no picture to file"));
        return false;
    }
    const QString now = AlbumPhotoDO::currentDateText();
    auto record = std::make_shared<AlbumPhotoDO>();
    record->setAID(album ? album->albumID() : 0);
    record->setCid(album ? album->cID() : 0);
    record->setIsTemp(album == nullptr);
    record->setPCreateDate(now);
    record->setPModifyDate(now);
    record->setAttribute_01(QStringLiteral("0"));
    // The camera and the collage hand over a record that carries the device position.
    const std::shared_ptr<AlbumPhotoDO> previous = image->photo();
    record->setPlatitude(previous ? previous->platitude() : kNoLocationShortText);
    record->setPlongitude(previous ? previous->plongitude() : kNoLocationShortText);

    // The row is written before the renditions: events are served while they are made, and a
    // filing started meanwhile must see this key as taken. Its folder is made before the row is
    // committed, so a process that ends meanwhile leaves a folder without a row or a row with its
    // folder, which the start-up repair tells from any other row (AlbumStoreRepair).
    {
        SqlTransaction transaction(database().connection());
        if (!transaction.isActive() || !insertUnderNextKey(*record) ||
            !PublicFileManager().createDirectory(record->getPhotoFolder()) ||
            !transaction.commit()) {
            removePhotoFolder(*record);
            return false;
        }
    }
    image->setPhoto(record);
    bool filed = writeRenditions(*image) && renditionFilesExist(*record);
    if (!filed) {
        // Neither a row without files nor files without a row may stay.
        platform::log(QStringLiteral("Error: photo %1 could not be filed").arg(record->pID()));
        (void)database().deletePhoto(*record);
        removePhotoFolder(*record);
        image->setPhoto(previous);
    }
    return filed;
}

bool AlbumService::moveTempPhotoInto(const std::shared_ptr<AlbumPhotoDO>& photo,
                                     const std::shared_ptr<AlbumFolderDO>& album) {
    return photo && album && database().updateTempPhotoIntoCategory(*photo, *album);
}

bool AlbumService::movePhotoInto(const std::shared_ptr<AlbumPhotoDO>& photo,
                                 const std::shared_ptr<AlbumFolderDO>& album) {
    return photo && album && database().updatePhotoIntoCategory(*photo, *album);
}

std::shared_ptr<AlbumPhotoDO> AlbumService::clonePhoto(const std::shared_ptr<AlbumPhotoDO>& photo) {
    if (!photo) {
        return nullptr;
    }
    std::shared_ptr<AlbumPhotoDO> clone = photo->copy();
    const QString now = AlbumPhotoDO::currentDateText();
    clone->setPCreateDate(now);
    clone->setPModifyDate(now);
    clone->setAttribute_01(QStringLiteral("0"));

    SqlTransaction transaction(database().connection());
    if (!transaction.isActive() || !insertUnderNextKey(*clone)) {
        return nullptr;
    }
    // Copied inside the transaction (nothing here serves events), so a failed copy takes the row
    // back with it.
    PublicFileManager files;
    const bool copied =
        files.createDirectory(clone->getPhotoFolder()) &&
        files.copyFileToFile(photo->getModifyImagePath(), clone->getOriginImagePath()) &&
        files.copyFileToFile(photo->getModifyImagePath(), clone->getModifyImagePath()) &&
        files.copyFileToFile(photo->getPreviewImagePath(), clone->getPreviewImagePath()) &&
        files.copyFileToFile(photo->getIconImagePath(), clone->getIconImagePath());
    if (!copied || !transaction.commit()) {
        removePhotoFolder(*clone);
        return nullptr;
    }
    return clone;
}

bool AlbumService::deletePhoto(const std::shared_ptr<AlbumPhotoDO>& photo) {
    if (!photo || !database().deletePhoto(*photo)) {
        return false;
    }
    (void)PublicFileManager().removeItemInsideFolder(photo->getPhotoFolder(),
                                                     PublicFileManager::rootPath());
    return true;
}

bool AlbumService::updatePhotoModifyDateAndBackupStatus(
    const std::shared_ptr<AlbumPhotoDO>& photo) {
    if (!photo) {
        return false;
    }
    photo->setPModifyDate(AlbumPhotoDO::currentDateText());
    photo->setAttribute_01(QStringLiteral("0"));
    SqlTransaction transaction(database().connection());
    return transaction.isActive() && database().updatePhotoModifyDate(*photo) &&
           database().updatePhotoBackupStatus(*photo) && transaction.commit();
}

bool AlbumService::updatePhotoWithLocation(const std::shared_ptr<AlbumPhotoDO>& photo,
                                           double latitude, double longitude) {
    if (!photo) {
        return false;
    }
    SqlTransaction transaction(database().connection());
    if (!transaction.isActive() || !database().updatePhoto(*photo)) {
        return false;
    }
    if (latitude == AlbumPhotoDO::kNoLocationValue) {
        return transaction.commit();
    }
    const QString oldLatitude = photo->platitude();
    const QString oldLongitude = photo->plongitude();
    photo->setPlatitude(shortestText(latitude));
    photo->setPlongitude(shortestText(longitude));
    // The file is replaced last and at once, so a failure before it leaves file and row as they
    // were.
    if (!database().updatePhotoLocation(*photo) ||
        !writeLocationIntoFile(photo->getModifyImagePath(), latitude, longitude) ||
        !transaction.commit()) {
        photo->setPlatitude(oldLatitude);
        photo->setPlongitude(oldLongitude);
        return false;
    }
    return true;
}

bool AlbumService::updateAlbumSortNumber(const std::shared_ptr<AlbumFolderDO>& album) {
    return album && database().updateAlbumSortNumber(*album);
}

bool AlbumService::updateAlbumSortNumbers(const QList<std::shared_ptr<AlbumFolderDO>>& albums) {
    QList<qint32> former;
    former.reserve(albums.size());
    for (const std::shared_ptr<AlbumFolderDO>& album : albums) {
        if (!album) {
            return false;
        }
        former.append(album->sortNumber());
    }
    SqlTransaction transaction(database().connection());
    bool stored = transaction.isActive();
    for (qsizetype i = 0; stored && i < albums.size(); ++i) {
        albums[i]->setSortNumber(qint32(i));
        stored = database().updateAlbumSortNumber(*albums[i]);
    }
    if (stored && transaction.commit()) {
        return true;
    }
    for (qsizetype i = 0; i < albums.size(); ++i) {
        albums[i]->setSortNumber(former[i]);
    }
    return false;
}

bool AlbumService::updateAlbumWithIcon(const std::shared_ptr<AlbumFolderDO>& album, int pID) {
    return album && database().updateAlbumWithIcon(*album, pID);
}

bool AlbumService::updateAlbumOfCategory(const std::shared_ptr<AlbumFolderDO>& album) {
    if (!album) {
        return false;
    }
    if (album->albumTitle().isNull()) {
        album->setAlbumTitle(QLatin1String(""));
    }
    if (album->descrption().isNull()) {
        album->setDescrption(QLatin1String(""));
    }
    if (album->pass().isNull()) {
        album->setPass(QLatin1String(""));
    }
    if (album->colorType().isEmpty()) {
        album->setColorType(kDefaultColorType);
    }
    album->setAModifyDate(AlbumPhotoDO::currentDateText());
    SqlTransaction transaction(database().connection());
    return transaction.isActive() && database().updateAlbum(*album) &&
           database().updateAlbumOfCategory(*album) && transaction.commit();
}

bool AlbumService::createAlbumOfCategory(const std::shared_ptr<AlbumFolderDO>& album) {
    if (!album) {
        return false;
    }
    AlbumDBService& db = database();
    SqlTransaction transaction(db.connection());
    if (!transaction.isActive()) {
        return false;
    }
    album->setAcType(0);
    // Read with the album's condition key not yet set, so no row matches and the position is 1.
    const int maxAlbumID = db.getMaxAlbumID();
    const int maxSortNumber = db.getMaxSortNumber(*album);
    const int maxCategoryID = db.getMaxCategoryID();
    const int maxConditionID = db.getMaxConditionID();

    const auto settings = PubDataObjectCache::sharedPubDataObjectCache().albumSettingDO();
    const QString now = AlbumPhotoDO::currentDateText();
    album->setAlbumID(maxAlbumID + 1);
    album->setAPath(QStringLiteral("A%1").arg(album->albumID(), 8, 10, QLatin1Char('0')));
    album->setViewType(static_cast<int>(settings->albumViewStyle()));
    album->setSortType(static_cast<int>(settings->albumSortType()));
    album->setSortNumber(maxSortNumber + 1);
    album->setACreateDate(now);
    album->setAModifyDate(now);
    album->setCID(maxCategoryID + 1);
    album->setAconID(maxConditionID + 1);
    if (album->pass().isNull()) {
        album->setPass(QLatin1String(""));
    }
    // The three rows link to each other by the predicted keys, so each key is checked.
    return db.insertAlbumCategory(*album) && db.getMaxCategoryID() == album->cID() &&
           db.insertAlbumCondition(*album) && db.getMaxConditionID() == album->aconID() &&
           db.insertAlbum(*album) && db.getMaxAlbumID() == album->albumID() && transaction.commit();
}

bool AlbumService::deleteAlbumOfCategory(const std::shared_ptr<AlbumFolderDO>& album) {
    if (!album) {
        return false;
    }
    AlbumDBService& db = database();
    SqlTransaction transaction(db.connection());
    if (!transaction.isActive() || !db.deleteAlbum(*album) || !db.deleteAlbumCategory(*album) ||
        !db.deleteAlbumCondition(*album)) {
        return false;
    }
    // Read from the database even when the album holds a list: a screen's list may be a search
    // result, and a photo left behind would join the next album that gets this category key.
    const AlbumDBService::PhotoList photos =
        db.getPhotosOfAlbumCategoryOrderBy(album->cID(), album->sortType());
    for (const std::shared_ptr<AlbumPhotoDO>& photo : photos) {
        if (!db.removePhotoFromCategory(*photo)) {
            return false;
        }
    }
    // A list cut short by a failed read would leave photos behind.
    return db.getPhotoCountOfAlbumCategory(album->cID()) == 0 && transaction.commit();
}

std::shared_ptr<AlbumFolderDO> AlbumService::getAlbumByID(int cid) {
    return database().getAlbumOfCategoryByIDWithPhotos(cid, false);
}
