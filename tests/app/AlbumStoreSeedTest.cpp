// The benchmarks' seeded library (bench/support/AlbumStoreSeed) is a library the application can
// show: every album's colour is one the theme draws.
#include "support/AlbumStoreSeed.h"

#include <gtest/gtest.h>

#include "album/store/AlbumDBService.h"
#include "album/store/AlbumFolderDO.h"
#include "shell/theme/PublicStyleManager.h"
#include "support/AlbumFixtures.h"
#include "support/PlatformTest.h"

namespace {

class AlbumStoreSeedTest : public testsupport::PlatformTest {};

TEST_F(AlbumStoreSeedTest, EverySeededAlbumHasAColourTheThemeDraws) {
    testsupport::resetAlbumStore();
    ASSERT_TRUE(benchsupport::seedAlbumStore(benchsupport::kSeedAlbumCount, 48));
    const AlbumDBService::AlbumList albums =
        AlbumDBService::sharedAlbumDBService().getAllCategoryAlbumsWithPhotos(false);
    ASSERT_EQ(albums.size(), benchsupport::kSeedAlbumCount);
    for (const auto& album : albums) {
        SCOPED_TRACE(album->colorType().toStdString());
        EXPECT_FALSE(PublicStyleManager::sharedPublicStyleManager()
                         .getStyledFolderTitleImage(album->colorType())
                         .isNull());
    }
}

}  // namespace
