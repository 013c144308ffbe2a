// The album store's operation layer: files pictures as photos, moves, clones and deletes photos
// with their folders, records edits and positions, and creates, changes, orders and deletes
// albums. Every change of several rows runs in one exclusive transaction that is committed only
// when each statement succeeded. It holds no state: make one, call it, drop it.
//
// Main thread only. Filing a picture serves events while its renditions are made (COImage), so
// another filing may start and finish inside the call; each still gets a key and folder of its
// own, because the photo's row is written before the wait. A filing that fails leaves neither a
// row nor files behind.
//
// Posts no notification: the screen that asked for a change tells the others.
#pragma once

#include <QList>

#include <memory>

#include "album/store/AlbumFolderDO.h"
#include "shell/storage/AlbumPhotoDO.h"

class COImage;

class AlbumService {
public:
    // Files the picture as a new photo of the album: row, folder and its three renditions. The
    // image gets the new record. False for a missing image or album, an image without a picture,
    // or any failed step.
    [[nodiscard]] bool importPhotoIntoAlbum(std::shared_ptr<COImage> image,
                                            std::shared_ptr<AlbumFolderDO> album);
    // The same as the quick-edit temporary photo, which belongs to no album.
    [[nodiscard]] bool importTempPhoto(std::shared_ptr<COImage> image);

    // Files stay in place: a photo's folder depends on its key and creation date only.
    [[nodiscard]] bool moveTempPhotoInto(const std::shared_ptr<AlbumPhotoDO>& photo,
                                         const std::shared_ptr<AlbumFolderDO>& album);
    [[nodiscard]] bool movePhotoInto(const std::shared_ptr<AlbumPhotoDO>& photo,
                                     const std::shared_ptr<AlbumFolderDO>& album);
    // A new photo in the same album whose files are copies of the photo's; nullptr on failure.
    // Only the inserted columns are stored, so the copy has no tag, description or rating.
    [[nodiscard]] std::shared_ptr<AlbumPhotoDO> clonePhoto(
        const std::shared_ptr<AlbumPhotoDO>& photo);
    // The row, then the whole folder (a folder that cannot be removed is only logged).
    [[nodiscard]] bool deletePhoto(const std::shared_ptr<AlbumPhotoDO>& photo);

    // Records an edit: modified now, not backed up.
    [[nodiscard]] bool updatePhotoModifyDateAndBackupStatus(
        const std::shared_ptr<AlbumPhotoDO>& photo);
    // Stores title, tag, description and rating; unless the latitude is the no-location value,
    // also the position, in the row and in the working file's GPS tags.
    [[nodiscard]] bool updatePhotoWithLocation(const std::shared_ptr<AlbumPhotoDO>& photo,
                                               double latitude, double longitude);

    [[nodiscard]] bool updateAlbumSortNumber(const std::shared_ptr<AlbumFolderDO>& album);
    // Numbers the albums 0..n-1 in list order and stores every number in one transaction. On
    // failure nothing is stored and the records keep their former numbers.
    [[nodiscard]] bool updateAlbumSortNumbers(const QList<std::shared_ptr<AlbumFolderDO>>& albums);
    [[nodiscard]] bool updateAlbumWithIcon(const std::shared_ptr<AlbumFolderDO>& album, int pID);
    // Stores title, description, password, colour ("Wood" when none), layout and order.
    [[nodiscard]] bool updateAlbumOfCategory(const std::shared_ptr<AlbumFolderDO>& album);
    // Gives the album its keys, position (1), defaults for layout and order, and its three rows.
    [[nodiscard]] bool createAlbumOfCategory(const std::shared_ptr<AlbumFolderDO>& album);
    // Deletes the album's three rows and detaches its photos; their rows and files stay.
    [[nodiscard]] bool deleteAlbumOfCategory(const std::shared_ptr<AlbumFolderDO>& album);

    // The album with that category key, without photos; nullptr when there is none.
    [[nodiscard]] std::shared_ptr<AlbumFolderDO> getAlbumByID(int cid);

private:
    bool importPhoto(const std::shared_ptr<COImage>& image, const AlbumFolderDO* album);
};
