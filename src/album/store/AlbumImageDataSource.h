// Turns an album's photo rows into photos (COImage) for the album browser's list: each holds its
// record and no rendition yet, so the list loads its icons as cells appear.
// Main thread only.
#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "album/store/AlbumFolderDO.h"

class COImage;

class AlbumImageDataSource {
public:
    using ImageList = QList<std::shared_ptr<COImage>>;

    // The album's photos in the sort order (highest first); empty without an album.
    [[nodiscard]] ImageList getImageArrayOfAlbumWithSortType(const AlbumFolderDO* album,
                                                             int sortType);
    // Its photos whose title, tag or description contains the keyword, lowest first.
    [[nodiscard]] ImageList searchImageOfAlbumWithSortTypeWithKeyword(const AlbumFolderDO* album,
                                                                      int sortType,
                                                                      const QString& keyword);
};
