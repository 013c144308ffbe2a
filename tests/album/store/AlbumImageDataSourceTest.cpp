/*
 * Checks that the album image data source turns an album's stored photo rows into images, orders
 * them by the sort type, and filters them by tag keyword, all without loading rendered versions.
 * The fixture reopens the test database before each test. The test then imports three tagged
 * photos through the album service before reading and searching.
 */
#include "album/store/AlbumImageDataSource.h"

#include <gtest/gtest.h>

#include "album/store/AlbumDBService.h"
#include "album/store/AlbumService.h"
#include "shell/image/COImage.h"
#include "support/PlatformTest.h"

namespace {

class AlbumImageDataSourceTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Built and dropped only for what its construction does, after the base setup has run.
        BaseMgrService reopen;  // this test's database
    }
};

TEST_F(AlbumImageDataSourceTest, WrapsTheAlbumsRowsInOrderWithoutRenditions) {
    AlbumService service;
    auto album = std::make_shared<AlbumFolderDO>();
    album->setAlbumTitle(QStringLiteral("Trips"));
    ASSERT_TRUE(service.createAlbumOfCategory(album));
    for (const char* tag : {"beach", "snow", "beach house"}) {
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        const auto image = COImage::create();
        image->setOriginImage(picture);
        // Imports take keys in order, so the tags beach, snow and beach house land on pIDs 1, 2
        // and 3.
        ASSERT_TRUE(service.importPhotoIntoAlbum(image, album));
        image->photo()->setPTag(QString::fromLatin1(tag));
        ASSERT_TRUE(service.updatePhotoWithLocation(image->photo(), 9999999.0, 9999999.0));
    }

    AlbumImageDataSource source;
    const AlbumImageDataSource::ImageList all =
        source.getImageArrayOfAlbumWithSortType(album.get(), 0);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0]->photo()->pID(), 3) << "highest title first";
    EXPECT_EQ(all[2]->photo()->pID(), 1);
    for (const auto& image : all) {
        EXPECT_TRUE(image->modifyImage().isNull());
        EXPECT_TRUE(image->iconImage().isNull());
    }

    const AlbumImageDataSource::ImageList found =
        source.searchImageOfAlbumWithSortTypeWithKeyword(album.get(), 0, QStringLiteral("BEACH"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0]->photo()->pID(), 1) << "lowest title first";
    EXPECT_EQ(found[1]->photo()->pID(), 3);
    // A null album yields an empty list instead of failing.
    EXPECT_TRUE(source.getImageArrayOfAlbumWithSortType(nullptr, 0).isEmpty());
}

}  // namespace
