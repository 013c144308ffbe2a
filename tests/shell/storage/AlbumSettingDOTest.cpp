/*
 * Checks the album sort and view settings: a fresh instance reads 0 for both, and values set
 * through one instance are seen by any new instance and land in the standard user defaults under
 * the class's two keys. The title lookups name only the known values and give no title outside
 * them.
 */
#include "shell/storage/AlbumSettingDO.h"

#include <gtest/gtest.h>

#include "platform/core/UserDefaults.h"
#include "support/PlatformTest.h"

namespace {

using AlbumSettingDOTest = testsupport::PlatformTest;

TEST_F(AlbumSettingDOTest, NewAlbumsDefaultToTitleOrderAndGridAndFollowTheDefaults) {
    AlbumSettingDO setting;
    EXPECT_EQ(setting.albumSortType(), 0);
    EXPECT_EQ(setting.albumViewStyle(), 0);

    setting.setAlbumSortType(3);
    setting.setAlbumViewStyle(1);
    EXPECT_EQ(AlbumSettingDO().albumSortType(), 3) << "every instance shares the values";
    EXPECT_EQ(AlbumSettingDO().albumViewStyle(), 1);
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(AlbumSettingDO::kAlbumSortTypeKey),
              3);
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(AlbumSettingDO::kAlbumViewStyleKey),
              1);
}

TEST_F(AlbumSettingDOTest, TitlesNameTheKnownValuesOnly) {
    const struct {
        qint64 value;
        std::optional<QString> sortTitle;
        std::optional<QString> styleTitle;
    } cases[] = {
        {-1, std::nullopt, std::nullopt},
        {0, QStringLiteral("Title"), QStringLiteral("Grid Style")},
        {1, QStringLiteral("Date Created"), QStringLiteral("List Style")},
        {2, QStringLiteral("Date Modified"), std::nullopt},
        {3, QStringLiteral("Star"), std::nullopt},
        {4, std::nullopt, std::nullopt},
    };
    // The cases go one past each end, -1 and 4, so out-of-range values must give no title; view
    // style knows only 0 and 1, so 2 and 3 still name a sort but no style.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(AlbumSettingDO::titleForAlbumSortType(c.value), c.sortTitle);
        EXPECT_EQ(AlbumSettingDO::titleForAlbumViewStyle(c.value), c.styleTitle);
    }
}

}  // namespace
