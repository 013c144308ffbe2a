/*
 * Turns an album's photo rows from the shared album store into COImage objects for the album
 * browser. Both methods answer an empty list without an album, run one store query by the album's
 * cID, and share imagesOf for the wrapping.
 */
#include "album/store/AlbumImageDataSource.h"

#include "album/store/AlbumDBService.h"
#include "shell/image/COImage.h"

namespace {

// Gives each record its own new COImage and keeps the query's order.
AlbumImageDataSource::ImageList imagesOf(const AlbumDBService::PhotoList& photos) {
    AlbumImageDataSource::ImageList images;
    images.reserve(photos.size());
    for (const std::shared_ptr<AlbumPhotoDO>& photo : photos) {
        std::shared_ptr<COImage> image = COImage::create();
        image->setPhoto(photo);
        images.append(std::move(image));
    }
    return images;
}

}  // namespace

AlbumImageDataSource::ImageList AlbumImageDataSource::getImageArrayOfAlbumWithSortType(
    const AlbumFolderDO* album, int sortType) {
    if (!album) {
        return {};
    }
    // Highest first in the sort column.
    return imagesOf(AlbumDBService::sharedAlbumDBService().getPhotosOfAlbumCategoryOrderBy(
        album->cID(), sortType));
}

AlbumImageDataSource::ImageList AlbumImageDataSource::searchImageOfAlbumWithSortTypeWithKeyword(
    const AlbumFolderDO* album, int sortType, const QString& keyword) {
    if (!album) {
        return {};
    }
    // Lowest first, unlike the unfiltered list.
    return imagesOf(
        AlbumDBService::sharedAlbumDBService().getPhotosOfCategoryAlbumOrderByWithKeyword(
            album->cID(), sortType, keyword));
}
