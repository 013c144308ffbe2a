/*
 * Checks LaunchRepair, which mends what an interrupted change leaves in the album store. SetUp
 * files two photos into one album. damage() removes photo 1's image files, makes a photo folder
 * with no row and leaves an empty temporary settings file. lookThroughFiles starts the workers and
 * isFinished is polled. finishNow repairs before it returns. The callback counts how often the
 * store is reported changed. Photo 1's row, the orphan folder and the temporary file are expected
 * to go, photo 2 to stay, and rows filed after construction are not judged.
 */
#include "app/LaunchRepair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include "album/store/AlbumDBService.h"
#include "album/store/AlbumService.h"
#include "platform/core/Sandbox.h"
#include "shell/image/COImage.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

// Upper bound for waiting on the workers; qWaitFor keeps the event loop running so their reports
// arrive.
constexpr int kWaitMs = 10000;

// Two photos filed into one album; the cases damage the store as an interrupted change leaves it.
class LaunchRepairTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        BaseMgrService reopen;  // this test's database
        auto album = std::make_shared<AlbumFolderDO>();
        album->setAlbumTitle(QStringLiteral("Kept"));
        ASSERT_TRUE(AlbumService().createAlbumOfCategory(album));
        for (int i = 0; i < 2; ++i) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            auto image = COImage::create();
            image->setOriginImage(picture);
            // The tests take the two photos' keys to be 1 and 2, and the next photo filed to be 3.
            ASSERT_TRUE(AlbumService().importPhotoIntoAlbum(image, album));
        }
    }

    static std::shared_ptr<AlbumPhotoDO> photo(int key) {
        return AlbumDBService::sharedAlbumDBService().getPhotoByID(key);
    }

    // What a killed process leaves: a row whose filing never wrote a file, a folder whose row
    // never came, the temporary file of a write.
    static void damage() {
        // With all three derived images of photo 1 gone, its row is one whose filing never wrote a
        // file.
        for (const QString& path : {photo(1)->getModifyImagePath(), photo(1)->getPreviewImagePath(),
                                    photo(1)->getIconImagePath()}) {
            ASSERT_TRUE(QFile::remove(path));
        }
        ASSERT_TRUE(QDir().mkpath(orphanFolder()));
        QFile temporary(temporaryFile());
        ASSERT_TRUE(temporary.open(QIODevice::WriteOnly));
    }
    static QString orphanFolder() {
        // The folder sits beside photo 2's folder, in the same parent, under a name that no row
        // has.
        return QFileInfo(photo(2)->getPhotoFolder()).path() + QStringLiteral("/P00000007");
    }
    static QString temporaryFile() {
        // Named like a write's temporary copy of the settings file in the preferences folder.
        return platform::Sandbox::preferencesPath() + QStringLiteral("/pelmora.ini.Ab12Cd");
    }
    static void expectRepaired() {
        EXPECT_EQ(photo(1), nullptr);
        EXPECT_NE(photo(2), nullptr);
        EXPECT_FALSE(QFileInfo::exists(orphanFolder()));
        EXPECT_FALSE(QFileInfo::exists(temporaryFile()));
    }

    LogCapture m_log;
};

TEST_F(LaunchRepairTest, WhatTheWorkersFindIsRepairedAndTheStoreReadAgain) {
    damage();
    int storeChanged = 0;
    // Counting the callback shows the store is read again exactly once, however many things were
    // repaired.
    LaunchRepair repair([&storeChanged] { ++storeChanged; });
    repair.lookThroughFiles();

    ASSERT_TRUE(QTest::qWaitFor([&] { return repair.isFinished(); }, kWaitMs));
    expectRepaired();
    EXPECT_EQ(storeChanged, 1);
}

TEST_F(LaunchRepairTest, ASoundStoreIsNotReadAgain) {
    int storeChanged = 0;
    LaunchRepair repair([&storeChanged] { ++storeChanged; });
    repair.lookThroughFiles();

    ASSERT_TRUE(QTest::qWaitFor([&] { return repair.isFinished(); }, kWaitMs));
    // Nothing was damaged, so the callback never runs and both rows stay.
    EXPECT_EQ(storeChanged, 0);
    EXPECT_NE(photo(1), nullptr);
    EXPECT_NE(photo(2), nullptr);
}

TEST_F(LaunchRepairTest, OnlyTheRowsThereWereAtLaunchAreJudgedWhenTheLookStartsLater) {
    damage();
    int storeChanged = 0;
    LaunchRepair repair([&storeChanged] { ++storeChanged; });
    // Constructing LaunchRepair alone starts nothing: 50 ms later it is unfinished and the orphan
    // folder is still there.
    QTest::qWait(50);
    EXPECT_FALSE(repair.isFinished()) << "nothing is looked at before it is asked";
    EXPECT_TRUE(QFileInfo::exists(orphanFolder()));

    // A photo being filed when the look starts: its row and folder are there, its files not yet.
    auto image = COImage::create();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    image->setOriginImage(picture);
    // Photo 3 is filed after construction and its files are removed, as if its filing were still
    // under way. Because its row was not there at construction, both the row and its folder are
    // expected to survive.
    ASSERT_TRUE(AlbumService().importPhotoIntoAlbum(
        image,
        AlbumDBService::sharedAlbumDBService().getAllCategoryAlbumsWithPhotos(false).first()));
    const std::shared_ptr<AlbumPhotoDO> filing = photo(3);
    ASSERT_NE(filing, nullptr);
    for (const QString& path : {filing->getModifyImagePath(), filing->getPreviewImagePath(),
                                filing->getIconImagePath()}) {
        ASSERT_TRUE(QFile::remove(path));
    }
    repair.lookThroughFiles();

    ASSERT_TRUE(QTest::qWaitFor([&] { return repair.isFinished(); }, kWaitMs));
    expectRepaired();
    EXPECT_NE(photo(3), nullptr);
    EXPECT_TRUE(QFileInfo(filing->getPhotoFolder()).isDir());
}

TEST_F(LaunchRepairTest, AnEndingProcessRepairsAtOnce) {
    damage();
    int storeChanged = 0;
    LaunchRepair repair([&storeChanged] { ++storeChanged; });

    // finishNow repairs on the calling thread before it returns, so no wait is needed.
    repair.finishNow();

    EXPECT_TRUE(repair.isFinished());
    expectRepaired();
    EXPECT_EQ(storeChanged, 1);
    // qWait lets the workers' queued reports arrive; the count staying at 1 shows they do not call
    // the callback again.
    QTest::qWait(50);  // the workers' own reports change nothing more
    EXPECT_EQ(storeChanged, 1);
}

}  // namespace
