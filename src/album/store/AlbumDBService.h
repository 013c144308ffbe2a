// Every SQL statement of the album store, on the main database: rows of pelmora_photo become
// AlbumPhotoDO records, the join of pelmora_album, trevask_condition and trevask_category becomes
// AlbumFolderDO records, and records are written back one statement per call. Multi-row changes
// (and their transactions) belong to AlbumService.
//
// A singleton whose first use seeds and reopens the shared connection (BaseMgrService). It holds
// no state of its own, so whoever reopens the shared connection on another file (any new
// BaseMgrService) points it there too.
//
// Failures are logged by the connection: writes answer false, lists hold the rows read so far,
// key and count queries answer 0, single records answer nullptr. Keyword search matches the
// keyword literally ("%" and "_" are plain characters). The singleton is the main thread's; an
// instance over a connection of its own serves one other thread.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "album/store/AlbumFolderDO.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/BaseMgrService.h"

class AlbumDBService : public BaseMgrService {
public:
    using PhotoList = AlbumFolderDO::PhotoList;
    using AlbumList = QList<std::shared_ptr<AlbumFolderDO>>;

    static AlbumDBService& sharedAlbumDBService();

    // The column a photo sort type orders by: 0 "pTitle", 1 "pCreateDate", 2 "pModifyDate",
    // 3 "pStar". Any other value (a damaged row) falls back to "pTitle" and is logged.
    static QString sortColumn(int sortType);
    enum class PhotoOrder { HighestFirst, LowestFirst };
    // The one order of an album's photos, as an "order by" clause: the sort column, and among
    // photos equal in it the one filed last first (HighestFirst) or last (LowestFirst), so every
    // screen and every reload lists an album alike.
    static QString photoOrderClause(int sortType, PhotoOrder order);

    // Reading photos. Album lists come highest first in the sort column; the search lowest first.
    [[nodiscard]] PhotoList getPhotosOfAlbumCategoryOrderBy(int cid, int sortType);
    [[nodiscard]] PhotoList getPhotosOfCategoryAlbumOrderByWithKeyword(int cid, int sortType,
                                                                       const QString& keyword);
    [[nodiscard]] PhotoList getAllTempPhotos();  // last edited first
    // std::nullopt (never an empty list) when every photo is backed up or the query fails.
    [[nodiscard]] std::optional<PhotoList> getAllNotBackupPhotos();
    // Fills pID through attribute_05 only: cid, eid, isTemp and the coordinates stay empty.
    [[nodiscard]] std::shared_ptr<AlbumPhotoDO> getPhotoByID(int pID);
    [[nodiscard]] PhotoList getPhotosOfAlbumOrderBy(int aID, int sortType);
    // A record from a whole row; NULL columns stay empty, except that a NULL latitude or
    // longitude becomes AlbumPhotoDO::kNoLocationText. nullptr for an empty row.
    [[nodiscard]] static std::shared_ptr<AlbumPhotoDO> setPhotoDbDataToObject(
        const QVariantMap& row);

    // Keys and counts: 0 when the query fails or finds nothing. New rows get the largest key + 1.
    [[nodiscard]] int getMaxPhotoID();
    [[nodiscard]] int getMaxAlbumID();
    [[nodiscard]] int getMaxCategoryID();
    [[nodiscard]] int getMaxConditionID();
    [[nodiscard]] int getMaxSortNumber(const AlbumFolderDO& album);  // by the album's aconID
    [[nodiscard]] int getPhotoCountOfAlbumCategory(int cid);
    [[nodiscard]] int getMaxPhotoIDOfAlbumCategory(int cid);

    // Reading albums, in ascending sort number; with photos, each in its own sort order.
    [[nodiscard]] AlbumList getAllCategoryAlbumsWithPhotos(bool withPhotos);
    // nullptr when no album has that category key.
    [[nodiscard]] std::shared_ptr<AlbumFolderDO> getAlbumOfCategoryByIDWithPhotos(int cid,
                                                                                  bool withPhotos);

    // Writing photos. Texts never set are written as NULL.
    // Sets a missing latitude or longitude on the record to kNoLocationText first; a missing
    // backup flag is written as "0".
    [[nodiscard]] bool insertPhoto(AlbumPhotoDO& photo);
    [[nodiscard]] bool updatePhoto(const AlbumPhotoDO& photo);  // title, tag, description, star
    [[nodiscard]] bool updatePhotoModifyDate(const AlbumPhotoDO& photo);
    [[nodiscard]] bool updatePhotoBackupStatus(const AlbumPhotoDO& photo);
    // Sets a missing latitude or longitude on the record to "" first.
    [[nodiscard]] bool updatePhotoLocation(AlbumPhotoDO& photo);
    // Files the temporary photo into the album; the record's isTemp becomes false first.
    [[nodiscard]] bool updateTempPhotoIntoCategory(AlbumPhotoDO& photo, const AlbumFolderDO& album);
    [[nodiscard]] bool updatePhotoIntoCategory(const AlbumPhotoDO& photo,
                                               const AlbumFolderDO& album);
    [[nodiscard]] bool removePhotoFromCategory(const AlbumPhotoDO& photo);  // cid becomes 0
    [[nodiscard]] bool deletePhoto(const AlbumPhotoDO& photo);
    [[nodiscard]] bool deletePhotosOfAlbum(const AlbumFolderDO& album);  // by albumID

    // Writing albums: an album is a category row, a condition row and an album row.
    [[nodiscard]] bool insertAlbumCategory(const AlbumFolderDO& album);
    [[nodiscard]] bool insertAlbumCondition(const AlbumFolderDO& album);
    [[nodiscard]] bool insertAlbum(const AlbumFolderDO& album);
    [[nodiscard]] bool updateAlbum(const AlbumFolderDO& album);
    [[nodiscard]] bool updateAlbumOfCategory(const AlbumFolderDO& album);
    [[nodiscard]] bool updateAlbumSortNumber(const AlbumFolderDO& album);
    [[nodiscard]] bool updateAlbumWithIcon(const AlbumFolderDO& album, int pID);
    [[nodiscard]] bool deleteAlbum(const AlbumFolderDO& album);
    [[nodiscard]] bool deleteAlbumCategory(const AlbumFolderDO& album);
    [[nodiscard]] bool deleteAlbumCondition(const AlbumFolderDO& album);

    // The album's photos, album row and sort row in one exclusive transaction.
    [[nodiscard]] bool transactionDeleteAlbum(const AlbumFolderDO& album);
    // Deletes the album's sort row and moves later sort numbers up by one.
    [[nodiscard]] bool deleteAlbumSort(const AlbumFolderDO& album);

    // The statements over a connection of the caller's own (a reader on another thread).
    explicit AlbumDBService(SqliteWrapper& connection) : BaseMgrService(connection) {}
    ~AlbumDBService() override = default;
    AlbumDBService(const AlbumDBService&) = delete;
    AlbumDBService& operator=(const AlbumDBService&) = delete;

private:
    AlbumDBService() = default;

    PhotoList photosFromQuery(const QString& sql, const QVariantList& arguments);
    AlbumList albumsFromQuery(const QString& sql, const QVariantList& arguments, bool withPhotos);
    int integerFromQuery(const QString& sql, const QVariantList& arguments, const QString& key);
};
