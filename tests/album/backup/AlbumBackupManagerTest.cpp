/*
 * Tests of the shared backup manager. Each test files photos into the store, then points the photo
 * library variable at a temporary folder. It then calls checkForBackup and checks three things:
 * the panel, the jpg files in the saved-photos folder, and each photo's stored backup flag. The
 * manager is one shared object for all tests, so TearDown first waits for its run to stop. It then
 * takes the panel's view out of its window and puts the library variable back.
 */
#include "album/backup/AlbumBackupManager.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "album/backup/AlbumBackupViewController.h"
#include "album/store/AlbumDBService.h"
#include "album/store/AlbumService.h"
#include "platform/services/SavedPhotosAlbum.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using testsupport::settle;

namespace {

class AlbumBackupManagerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        BaseMgrService reopen;  // seeds this test's database
        ASSERT_TRUE(m_library.isValid());
        // Keeps the former value for TearDown, and checks that the temporary folder exists before
        // pointing the variable at it.
        m_previousLibrary = qgetenv("PELMORA_PHOTO_LIBRARY");
        qputenv("PELMORA_PHOTO_LIBRARY", m_library.path().toUtf8());
        // Called only for its effect: the fixture's window exists before any test starts the
        // manager.
        window();
    }
    void TearDown() override {
        AlbumBackupManager& manager = AlbumBackupManager::sharedAlbumBackupManager();
        // Waits up to ten seconds for a run to end, so that no copy is still working when the
        // variable is put back.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.isRunning(); }, 10000));
        // The shared manager keeps its panel between tests, so its view is taken out of the window
        // here; otherwise the next test's panelShown would still find it.
        if (manager.backupViewController()) {
            manager.backupViewController()->view()->removeFromSuperview();
        }
        qputenv("PELMORA_PHOTO_LIBRARY", m_previousLibrary);
        UiTest::TearDown();
    }

    std::shared_ptr<AlbumPhotoDO> importPhoto(const std::shared_ptr<AlbumFolderDO>& album,
                                              Qt::GlobalColor colour) {
        // A 40 x 30 picture in the given colour with a white top-left quarter, so that each import
        // has a picture of its own.
        QImage image(QSize(40, 30), QImage::Format_RGB32);
        image.fill(colour);
        QPainter(&image).fillRect(0, 0, 20, 15, Qt::white);
        auto photo = COImage::create();
        photo->setOriginImage(image);
        // EXPECT, not ASSERT: a gtest ASSERT can only be used in a function returning void.
        EXPECT_TRUE(AlbumService().importPhotoIntoAlbum(photo, album));
        return photo->photo();
    }
    static QStringList savedPhotos() {
        // Only .jpg files are counted: these are the copies the backup saved.
        return QDir(platform::SavedPhotosAlbum::folderPath())
            .entryList({QStringLiteral("*.jpg")}, QDir::Files);
    }
    static QString backupFlag(int pID) {
        const std::optional<SqlRows> rows = AlbumDBService::sharedAlbumDBService().executeQuery(
            QStringLiteral("select attribute_01 from pelmora_photo where pID = ?"), pID);
        // Gives an empty string when the query fails or does not find exactly one row, so a
        // missing photo never equals "0" or "1".
        return rows && rows->size() == 1
                   ? rows->first().value(QStringLiteral("attribute_01")).toString()
                   : QString();
    }
    static bool panelShown() {
        AlbumBackupViewController* panel =
            AlbumBackupManager::sharedAlbumBackupManager().backupViewController();
        // isViewLoaded is checked before view(), so the check does not itself load the panel's
        // view.
        return panel && panel->isViewLoaded() && panel->view()->window() != nullptr;
    }

    QTemporaryDir m_library;
    QByteArray m_previousLibrary;
};

TEST_F(AlbumBackupManagerTest, MarksOnlyTheCopiesThatWereSaved) {
    auto album = std::make_shared<AlbumFolderDO>();
    album->setAlbumTitle(QStringLiteral("Trip"));
    ASSERT_TRUE(AlbumService().createAlbumOfCategory(album));
    const auto first = importPhoto(album, Qt::darkCyan);
    const auto broken = importPhoto(album, Qt::darkRed);
    const auto last = importPhoto(album, Qt::darkGreen);
    ASSERT_TRUE(first && broken && last);
    // The working picture of one photo is damaged: its copy fails.
    QFile damaged(broken->getModifyImagePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a picture");
    damaged.close();

    AlbumBackupManager& manager = AlbumBackupManager::sharedAlbumBackupManager();
    // Starts the run; the panel is expected at once, before any copy ends.
    manager.checkForBackup();
    ASSERT_TRUE(panelShown());
    // The index reaches 3 once all three photos are handled, the failed one included.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.index() == 3; }, 20000));
    settle();

    EXPECT_EQ(savedPhotos().size(), 2);
    EXPECT_EQ(manager.savedCount(), 2);
    // "1" marks a saved copy and "0" the damaged photo left unsaved.
    EXPECT_EQ(backupFlag(first->pID()), "1");
    EXPECT_EQ(backupFlag(broken->pID()), "0");
    EXPECT_EQ(backupFlag(last->pID()), "1");
    AlbumBackupViewController* panel = manager.backupViewController();
    EXPECT_EQ(panel->infoLabel()->text(), "Backup finished: 2 of 3 photos saved.");
    EXPECT_EQ(panel->cancelButtonLabel()->text(), "Done");
    EXPECT_FLOAT_EQ(panel->backupProgressView()->progress(), 1.0f);

    // The next backup offers the failed photo again.
    const std::optional<AlbumBackupManager::PhotoList> pending =
        AlbumDBService::sharedAlbumDBService().getAllNotBackupPhotos();
    ASSERT_TRUE(pending.has_value());
    ASSERT_EQ(pending->size(), 1);
    EXPECT_EQ(pending->first()->pID(), broken->pID());

    // The button now reads Done, and tapping it takes the panel off the window.
    testsupport::tap(panel->cancelButton());
    EXPECT_FALSE(panelShown());
}

TEST_F(AlbumBackupManagerTest, ProgressCountsFinishedCopiesOnly) {
    AlbumBackupManager& manager = AlbumBackupManager::sharedAlbumBackupManager();
    auto album = std::make_shared<AlbumFolderDO>();
    album->setAlbumTitle(QStringLiteral("Pair"));
    ASSERT_TRUE(AlbumService().createAlbumOfCategory(album));
    importPhoto(album, Qt::darkBlue);
    importPhoto(album, Qt::darkYellow);
    manager.checkForBackup();
    AlbumBackupViewController* panel = manager.backupViewController();
    // Nothing has finished yet: the first of two is under way.
    EXPECT_EQ(panel->infoLabel()->text(), "Backing up photo 1 of 2\u2026");
    // Progress counts only finished copies, so it is zero while the first of two is still copying.
    EXPECT_FLOAT_EQ(panel->backupProgressView()->progress(), 0.0f);
    EXPECT_EQ(panel->cancelButtonLabel()->text(), "Cancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.index() == 2; }, 20000));
    EXPECT_EQ(panel->cancelButtonLabel()->text(), "Done");
}

TEST_F(AlbumBackupManagerTest, NothingToCopyShowsNoPanel) {
    AlbumBackupManager& manager = AlbumBackupManager::sharedAlbumBackupManager();
    // An empty store: no run starts, no panel shows, and the saved-photos folder stays empty.
    manager.checkForBackup();
    EXPECT_FALSE(manager.isRunning());
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(savedPhotos().isEmpty());
}

}  // namespace
