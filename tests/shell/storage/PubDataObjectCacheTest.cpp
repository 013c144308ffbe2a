/*
 * Checks the process-wide record cache. One instance holds the factory, settings, album settings
 * and runtime status records from first use, with no editing image, no undo service and the three
 * runtime flags shown off. Replacing the settings record keeps values that records read from the
 * shared defaults, a null replacement is refused with a log line, and the hint view controller is
 * only referred to, not owned.
 */
#include "shell/storage/PubDataObjectCache.h"

#include <gtest/gtest.h>

#include "platform/core/UserDefaults.h"
#include "shell/storage/AlbumSettingDO.h"
#include "shell/storage/PubFactoryDO.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "shell/storage/SettingCacheService.h"
#include "shell/widgets/PubHintViewController.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

class PubDataObjectCacheTest : public testsupport::PlatformTest {
protected:
    // Saves the settings record so TearDown can put it back, since tests replace it on the shared
    // cache.
    void SetUp() override {
        PlatformTest::SetUp();
        m_settingDO = PubDataObjectCache::sharedPubDataObjectCache().settingDO();
    }
    // The cache outlives the test: put back what a test replaced.
    void TearDown() override {
        PubDataObjectCache::sharedPubDataObjectCache().setSettingDO(m_settingDO);
        PlatformTest::TearDown();
    }

private:
    std::shared_ptr<PubSettingDO> m_settingDO;
};

TEST_F(PubDataObjectCacheTest, OneCacheHoldsEveryRecordFromTheStart) {
    PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
    EXPECT_EQ(&cache, &PubDataObjectCache::sharedPubDataObjectCache());
    ASSERT_TRUE(cache.factoryDO());
    ASSERT_TRUE(cache.settingDO());
    ASSERT_TRUE(cache.albumSettingDO());
    ASSERT_TRUE(cache.runtimeStatusDO());
    EXPECT_FALSE(cache.factoryDO()->currentEditingCOImage());
    EXPECT_FALSE(cache.factoryDO()->pubUndoService());
    EXPECT_FALSE(cache.runtimeStatusDO()->hasInputedPassword());
    EXPECT_FALSE(cache.runtimeStatusDO()->needLock());
    EXPECT_FALSE(cache.runtimeStatusDO()->checkPasswordAnyway());
    EXPECT_EQ(&SettingCacheService::sharedSettingCacheService(),
              &SettingCacheService::sharedSettingCacheService());
}

TEST_F(PubDataObjectCacheTest, ANewSettingsRecordBringsItsFlagsButSharesTheDefaults) {
    PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
    cache.settingDO()->setPhotoSizePixel(800);
    auto row = std::make_shared<PubSettingDO>();
    row->setShowHint(true);
    row->setHasAdvertisement(true);
    cache.setSettingDO(row);
    EXPECT_EQ(cache.settingDO(), row);
    EXPECT_TRUE(cache.settingDO()->showHint());
    // The photo size set through the old record is read through the new one, so it lives in the
    // shared defaults rather than in either record.
    EXPECT_EQ(cache.settingDO()->photoSizePixel(), 800);

    LogCapture capture;
    // The cache keeps the record it had and logs instead of storing null.
    cache.setSettingDO(nullptr);
    EXPECT_EQ(cache.settingDO(), row) << "a null record is refused";
    EXPECT_TRUE(capture.contains(QStringLiteral("null settingDO")));
}

TEST_F(PubDataObjectCacheTest, TheHintBoardIsNotKeptAlive) {
    PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
    auto* hint = new PubHintViewController;
    cache.setHintViewController(hint);
    EXPECT_EQ(cache.hintViewController(), hint);
    // After the delete, the cache returns nullptr rather than the freed address.
    delete hint;
    EXPECT_EQ(cache.hintViewController(), nullptr);
}

}  // namespace
