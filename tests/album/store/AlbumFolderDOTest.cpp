#include "album/store/AlbumFolderDO.h"

#include <gtest/gtest.h>

#include "shell/storage/AlbumPhotoDO.h"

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

    // The screen that loaded the photos keeps the list it handed over.
    const auto loaded =
        std::make_shared<AlbumFolderDO::PhotoList>(AlbumFolderDO::PhotoList{first, second});
    auto album = std::make_shared<AlbumFolderDO>();
    album->setPhotos(loaded);
    EXPECT_EQ(album->photos(), loaded);

    // It removes a photo from its list in place: the album sees the change.
    loaded->removeFirst();
    ASSERT_EQ(album->photos()->size(), 1);
    EXPECT_EQ(album->photos()->first(), second);

    // Another screen changes the list through the album: the first holder sees it.
    album->photos()->append(first);
    ASSERT_EQ(loaded->size(), 2);
    EXPECT_EQ(loaded->last(), first);

    // The records themselves are shared too: an edit shows through the album.
    second->setPTitle("edited");
    EXPECT_EQ(album->photos()->first()->pTitle(), "edited");
}

}  // namespace
