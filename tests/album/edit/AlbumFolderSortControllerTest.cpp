/*
 * Drives the album sort-and-delete editor from the home screen and checks each change in three
 * places: the editor's rows, the album store's order and sort numbers, and the home screen's own
 * album list. The fixture creates the albums and numbers them 0, 1, 2… in stored order before
 * opening the editor with the home screen's edit button, so every test starts from a known order.
 * rowNames and storedSortNumbers read the table and the store back in their current order, and the
 * tests compare them after drags, refused writes and deletes.
 */
#include "album/edit/AlbumFolderSortController.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include "AlbumEditTest.h"
#include "album/edit/AlbumFolderSortCell.h"
#include "album/store/AlbumDBService.h"
#include "album/store/AlbumFolderDO.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "support/AlertHelpers.h"
#include "support/LogCapture.h"
#include "support/TableHelpers.h"

namespace {

using testsupport::settle;

class AlbumFolderSortControllerTest : public AlbumEditTest {
protected:
    // Creates the titled albums, writes each one's stored index as its sort number, then presents
    // the editor by tapping the home screen's edit button; the controller is kept in editor and
    // returned, and a missing one is only recorded here so that the callers' ASSERT_NE stops the
    // test.
    AlbumFolderSortController* openEditor(const QStringList& titles) {
        for (const QString& title : titles) {
            testsupport::createAlbum(title);
        }
        // Apart from the first, new albums share a sort number: number them as shown once.
        auto albums = AlbumDBService::sharedAlbumDBService().getAllCategoryAlbumsWithPhotos(false);
        // The index follows the order the store returns, so for {"A", "B", "C"} the numbers become
        // A=0, B=1, C=2, and every later drag starts from distinct numbers.
        for (int i = 0; i < albums.size(); ++i) {
            albums[i]->setSortNumber(i);
            EXPECT_TRUE(AlbumDBService::sharedAlbumDBService().updateAlbumSortNumber(*albums[i]));
        }
        showHome();
        testsupport::tap(home->editAlbumButton());
        settle();
        editor = presentedScreen<AlbumFolderSortController>();
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    // Reads the label of every row in section 0 from top to bottom. A row whose cell is not an
    // AlbumFolderSortCell gives an empty string, so a wrong cell shows up as a mismatch rather
    // than a crash. Each label is the title plus a count in parentheses, which the delete test
    // shows is the photo count ("Trips (2)").
    QStringList rowNames() const {
        QStringList names;
        for (int row = 0; row < editor->tableView()->numberOfRowsInSection(0); ++row) {
            auto* cell = qobject_cast<AlbumFolderSortCell*>(
                editor->tableView()->cellForRowAtIndexPath({0, row}));
            names << (cell ? cell->nameLabel()->text() : QString());
        }
        return names;
    }
    // Sort numbers in the order the store lists the albums; after any stored move the expected
    // list is 0 to n-1, meaning the whole order was rewritten and not only the moved album.
    static QList<int> storedSortNumbers() {
        QList<int> numbers;
        for (const auto& album :
             AlbumDBService::sharedAlbumDBService().getAllCategoryAlbumsWithPhotos(false)) {
            numbers << album->sortNumber();
        }
        return numbers;
    }

    AlbumFolderSortController* editor = nullptr;
};

TEST_F(AlbumFolderSortControllerTest, MovesAreStoredAsTheWholeOrderNumberedFromZero) {
    openEditor({"A", "B", "C", "D", "E"});
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(rowNames(), (QStringList{"A (0)", "B (0)", "C (0)", "D (0)", "E (0)"}));
    struct Move {
        int from;
        int to;
        const char* order;
    };
    // Each move acts on the order left by the one before. From A B C D E, 2→0 lifts C to the top
    // (C A B D E) and 0→4 sends it to the end (A B D E C). 1→1 changes nothing, 4→2 puts C back in
    // third place (A B C D E), and 3→1 lifts D to second (A D B C E).
    const Move moves[] = {
        {2, 0, "C A B D E"}, {0, 4, "A B D E C"}, {1, 1, "A B D E C"},
        {4, 2, "A B C D E"}, {3, 1, "A D B C E"},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(testing::Message() << move.from << " to " << move.to);
        int reloads = 0;
        // A fresh observer and counter for each move, so reloads counts only the
        // NOTIFICATION_RELOAD_ALBUM posts made during that one drag.
        QObject observer;
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, QStringLiteral("NOTIFICATION_RELOAD_ALBUM"),
            [&reloads](const platform::Notification&) { ++reloads; });
        ASSERT_TRUE(testsupport::dragRow(editor->tableView(), move.from, move.to));
        const QStringList order = QString::fromLatin1(move.order).split(QLatin1Char(' '));
        EXPECT_EQ(testsupport::storedAlbumTitles(), order);
        EXPECT_EQ(storedSortNumbers(), (QList<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(homeTitles(), order) << "the home screen's own list is the one reordered";
        // A drag onto its own row posts no reload, and every other drag posts exactly one.
        EXPECT_EQ(reloads, move.from == move.to ? 0 : 1);
    }
}

TEST_F(AlbumFolderSortControllerTest, AFailedMoveIsRolledBackAndTheRowsShowTheStoredOrder) {
    openEditor({"A", "B", "C"});
    ASSERT_NE(editor, nullptr);
    // Writing the position of "B" fails after "A" was already written.
    const int bKey = home->albumFolders()->at(1)->albumID();
    // raise(abort) makes SQLite fail only the statement that touches B's row. The test then
    // expects the store, the home list and the editor's rows all back at A B C, so no partial
    // write may survive.
    ASSERT_TRUE(AlbumDBService::sharedAlbumDBService().executeNonQuery(
        QStringLiteral("create trigger refuse_move before update of sNumber on pelmora_album "
                       "when new.aID = %1 begin select raise(abort, 'refused'); end")
            .arg(bKey)));
    {
        // LogCapture collects log output only while this block is alive, so the message is checked
        // against the refused drag alone.
        LogCapture log;
        ASSERT_TRUE(testsupport::dragRow(editor->tableView(), 2, 0));
        EXPECT_TRUE(log.contains(QStringLiteral("could not be stored")));
    }
    settle();
    EXPECT_EQ(testsupport::storedAlbumTitles(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(storedSortNumbers(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(homeTitles(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(rowNames(), (QStringList{"A (0)", "B (0)", "C (0)"}));
}

// Deleting goes through an action sheet. Cancel keeps the album, and Delete Album removes only the
// album record: its photos keep their rows and files and simply stop counting in its category. The
// last remaining album is refused with an alert instead of a sheet.
TEST_F(AlbumFolderSortControllerTest, DeletingAnAlbumKeepsItsPhotosDetached) {
    openEditor({"Keep", "Trips"});
    ASSERT_NE(editor, nullptr);
    const auto trips = home->albumFolders()->at(1);
    const auto photos = testsupport::fileSamplePhotos(trips, 2);
    ASSERT_EQ(photos.size(), 2);
    // The home screen re-reads its albums (now with the photos); the rows follow.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("NOTIFICATION_RELOAD_HOME_ALBUMS"));
    EXPECT_EQ(rowNames(), (QStringList{"Keep (0)", "Trips (2)"}));

    // Cancelling the sheet leaves everything in place.
    ASSERT_TRUE(testsupport::tapDelete(editor->tableView(), 1));
    platform::ActionSheet* sheet = testsupport::visibleActionSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), QStringLiteral("Delete the album \u201cTrips\u201d? Its photos leave "
                                             "the album list."));
    ASSERT_TRUE(testsupport::answerActionSheetWithTitle(QStringLiteral("Cancel")));
    settle();
    EXPECT_EQ(testsupport::storedAlbumTitles(), (QStringList{"Keep", "Trips"}));

    ASSERT_TRUE(testsupport::tapDelete(editor->tableView(), 1));
    ASSERT_TRUE(testsupport::answerActionSheetWithTitle(QStringLiteral("Delete Album")));
    settle();
    EXPECT_EQ(testsupport::storedAlbumTitles(), QStringList{"Keep"});
    EXPECT_EQ(homeTitles(), QStringList{"Keep"});
    EXPECT_EQ(rowNames(), QStringList{"Keep (0)"});
    // Each filed photo must still be found by its ID and keep its modified image file; the
    // category count of 0 then shows they were detached from the deleted album rather than
    // removed.
    for (const auto& photo : photos) {
        const auto stored = AlbumDBService::sharedAlbumDBService().getPhotoByID(photo->pID());
        ASSERT_NE(stored, nullptr) << "the photo's row stays";
        EXPECT_TRUE(QFileInfo::exists(photo->getModifyImagePath())) << "and its files";
    }
    EXPECT_EQ(AlbumDBService::sharedAlbumDBService().getPhotoCountOfAlbumCategory(trips->cID()), 0);

    // The last album cannot go.
    ASSERT_TRUE(testsupport::tapDelete(editor->tableView(), 0));
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), QStringLiteral("At least one album must remain."));
    // Answering the alert's Cancel must leave the single album stored.
    ASSERT_TRUE(testsupport::answerAlertWithTitle(QStringLiteral("Cancel")));
    EXPECT_EQ(testsupport::storedAlbumTitles(), QStringList{"Keep"});
}

// The sheet is opened for the row showing B, and a reload then moves A to the end, so row 1 shows
// C by the time Delete Album is chosen. The store afterwards holds C and A: the delete acts on the
// album the row showed when tapped, not on what the row shows at confirmation.
TEST_F(AlbumFolderSortControllerTest, ADeleteActsOnTheAlbumItsRowShowedAfterAReload) {
    openEditor({"A", "B", "C"});
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(testsupport::tapDelete(editor->tableView(), 1));  // "B"
    ASSERT_NE(testsupport::visibleActionSheet(), nullptr);

    // Meanwhile the order changes in the store and the home screen re-reads its albums.
    auto stored = AlbumDBService::sharedAlbumDBService().getAllCategoryAlbumsWithPhotos(false);
    stored[0]->setSortNumber(5);  // "A" goes last: row 1 now shows "C"
    ASSERT_TRUE(AlbumDBService::sharedAlbumDBService().updateAlbumSortNumber(*stored[0]));
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("NOTIFICATION_RELOAD_HOME_ALBUMS"));
    EXPECT_EQ(rowNames(), (QStringList{"B (0)", "C (0)", "A (0)"}));

    ASSERT_TRUE(testsupport::answerActionSheetWithTitle(QStringLiteral("Delete Album")));
    settle();
    EXPECT_EQ(testsupport::storedAlbumTitles(), (QStringList{"C", "A"}));
    EXPECT_EQ(rowNames(), (QStringList{"C (0)", "A (0)"}));
}

// Creates exactly kMaxAlbumNumber albums, and the row count is checked against the literal 24, so
// the test pins that limit too. At the limit Add is hidden, and one delete brings 23 rows and Add
// back. Done then dismisses the editor from the home screen.
TEST_F(AlbumFolderSortControllerTest, AddIsOfferedOnlyBelowTheAlbumLimit) {
    QStringList titles;
    for (int i = 0; i < AlbumFolderSortController::kMaxAlbumNumber; ++i) {
        titles << QStringLiteral("Album %1").arg(i);
    }
    openEditor(titles);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->tableView()->numberOfRowsInSection(0), 24);
    EXPECT_TRUE(editor->addButton()->isHidden());
    ASSERT_TRUE(testsupport::tapDelete(editor->tableView(), 0));
    ASSERT_TRUE(testsupport::answerActionSheetWithTitle(QStringLiteral("Delete Album")));
    settle();
    EXPECT_EQ(editor->tableView()->numberOfRowsInSection(0), 23);
    EXPECT_FALSE(editor->addButton()->isHidden());

    testsupport::tap(editor->doneButton());
    settle();
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

}  // namespace
