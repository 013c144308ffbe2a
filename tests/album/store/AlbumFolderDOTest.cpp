#include "album/store/AlbumFolderDO.h"

#include <gtest/gtest.h>

#include "album/store/AlbumPhotoDO.h"

namespace {

TEST(AlbumFolderDOTest, NewAlbumIsEmptyAndHasNoPhotosLoaded) {
    const AlbumFolderDO album;
    EXPECT_TRUE(album.albumTitle().isNull());
    EXPECT_TRUE(album.pass().isNull());
    EXPECT_TRUE(album.colorType().isNull());
    EXPECT_EQ(album.albumID(), 0);
    EXPECT_EQ(album.viewType(), 0);
    EXPECT_EQ(album.sortType(), 0);
    EXPECT_EQ(album.iconID(), 0);
    EXPECT_EQ(album.cID(), 0);
    EXPECT_EQ(album.acType(), 0);
    EXPECT_FALSE(album.isLock());
    EXPECT_EQ(album.photos(), nullptr);
}

TEST(AlbumFolderDOTest, PhotoListIsSharedWithEveryHolder) {
    auto first = std::make_shared<AlbumPhotoDO>();
    first->setPID(1);
    auto second = std::make_shared<AlbumPhotoDO>();
    second->setPID(2);

    auto album = std::make_shared<AlbumFolderDO>();
    album->setPhotos(
        std::make_shared<AlbumFolderDO::PhotoList>(AlbumFolderDO::PhotoList{first, second}));

    // Another screen holds the same list and removes a photo from it in place.
    const std::shared_ptr<AlbumFolderDO::PhotoList> browserPhotos = album->photos();
    browserPhotos->removeFirst();
    ASSERT_EQ(album->photos()->size(), 1);
    EXPECT_EQ(album->photos()->first(), second);

    // The records themselves are shared too: an edit shows through the album.
    second->setPTitle("edited");
    EXPECT_EQ(album->photos()->first()->pTitle(), "edited");
}

}  // namespace
