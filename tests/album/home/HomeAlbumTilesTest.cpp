/*
 * Checks how the home screen's tile list is built from the shared album list: which item each
 * index holds and which stored photo an album tile picks as its cover. Before each test the
 * fixture seeds a fresh database and puts new runtime-status and setting objects into the shared
 * cache, because filling tiles reads them. The first test edits the list returned by albums() in
 * place and reads numberOfItems() and itemAt() back. The second files albums and photos through
 * AlbumService, rereads them with readAlbums(), fills a tile and reads the photo key behind
 * coImageForAlbum().
 */
#include "album/home/HomeAlbumTiles.h"

#include <gtest/gtest.h>

#include "album/home/AlbumItemButton.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/BaseMgrService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "support/PlatformTest.h"

namespace {

using Item = HomeAlbumTiles::Item;

class HomeAlbumTilesTest : public testsupport::UiTest {
protected:
    // The shared cache outlives each test, so it gets default runtime and setting objects here
    // rather than whatever an earlier test left in it.
    void SetUp() override {
        UiTest::SetUp();
        BaseMgrService reopen;  // seeds this test's database
        PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
        cache.setRuntimeStatusDO(std::make_shared<RuntimeStatusDO>());
        cache.setSettingDO(std::make_shared<PubSettingDO>());
    }

    // Wraps a 32 x 24 single-colour image as a COImage's origin image; the two colours only keep
    // the two imports apart.
    static std::shared_ptr<COImage> picture(Qt::GlobalColor colour) {
        QImage image(QSize(32, 24), QImage::Format_RGB32);
        image.fill(colour);
        auto photo = COImage::create();
        photo->setOriginImage(image);
        return photo;
    }

    // Neither delegate is needed to fill tiles.
    HomeAlbumTiles tiles{nullptr, nullptr};
};

TEST_F(HomeAlbumTilesTest, TheAddTileGoesOnceTheListIsFull) {
    // items is the promotion plus the albums plus, below kMaxAlbumNumber, the "Add Album" tile.
    // With 0 albums that gives 2 items and index 1 is AddAlbum. With kMaxAlbumNumber - 1 albums
    // the add tile still ends the list at index kMaxAlbumNumber. With kMaxAlbumNumber albums the
    // add tile is dropped, so the count stays kMaxAlbumNumber + 1 and that last index is an album.
    struct Case {
        int albums;
        int items;
        int lastIndex;
        Item last;
    } const cases[] = {
        {0, 2, 1, Item::AddAlbum},
        {HomeAlbumTiles::kMaxAlbumNumber - 1, HomeAlbumTiles::kMaxAlbumNumber + 1,
         HomeAlbumTiles::kMaxAlbumNumber, Item::AddAlbum},
        {HomeAlbumTiles::kMaxAlbumNumber, HomeAlbumTiles::kMaxAlbumNumber + 1,
         HomeAlbumTiles::kMaxAlbumNumber, Item::Album},
    };
    // Each case clears the list first, so album counts never carry over from the case before.
    for (const Case& c : cases) {
        // The album list editor changes the shared list in place.
        tiles.albums()->clear();
        for (int i = 0; i < c.albums; ++i) {
            tiles.albums()->append(std::make_shared<AlbumFolderDO>());
        }
        // The album count is streamed into each failure message to tell the cases apart.
        EXPECT_EQ(tiles.numberOfItems(), c.items) << c.albums << " albums";
        EXPECT_EQ(tiles.itemAt(0), Item::Promotion) << c.albums << " albums";
        EXPECT_EQ(tiles.itemAt(c.lastIndex), c.last) << c.albums << " albums";
    }
}

TEST_F(HomeAlbumTilesTest, TheChosenCoverIsFoundByItsPhotoKey) {
    auto album = std::make_shared<AlbumFolderDO>();
    album->setAlbumTitle(QStringLiteral("Trips"));
    ASSERT_TRUE(AlbumService().createAlbumOfCategory(album));
    ASSERT_TRUE(AlbumService().importPhotoIntoAlbum(picture(Qt::red), album));
    ASSERT_TRUE(AlbumService().importPhotoIntoAlbum(picture(Qt::blue), album));
    AlbumItemButton tile;
    // The photo key behind the album's tile after filling it, -1 for none.
    auto coverAfterFill = [&] {
        // Index 1 is the first album's tile, since index 0 always holds the promotion.
        tiles.fillTile(&tile, 1, nullptr);
        const std::shared_ptr<COImage> image = tiles.coImageForAlbum(*tiles.albums()->first());
        return image && image->photo() ? image->photo()->pID() : -1;
    };

    tiles.readAlbums();
    ASSERT_EQ(tiles.albums()->size(), 1);
    ASSERT_EQ(tiles.albums()->first()->photos()->size(), 2);
    // The keys are read back from the reread list rather than assumed, because the database
    // assigns them.
    const int first = tiles.albums()->first()->photos()->at(0)->pID();
    const int second = tiles.albums()->first()->photos()->at(1)->pID();
    EXPECT_EQ(coverAfterFill(), first) << "without a chosen cover, the first photo";

    // Storing the second photo as the album's icon only changes the database, so readAlbums() must
    // run again before the tile can see it.
    ASSERT_TRUE(AlbumService().updateAlbumWithIcon(tiles.albums()->first(), second));
    tiles.readAlbums();
    EXPECT_EQ(coverAfterFill(), second) << "the chosen cover, though not the first photo";

    // A cover changed in place before its thumbnail arrived replaces the shown one.
    tiles.albums()->first()->setIconID(second + 1000);
    EXPECT_EQ(coverAfterFill(), -1) << "a cover naming no stored photo shows none";
}

}  // namespace
