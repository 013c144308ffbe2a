/*
 * Exercises the album picker presented modally inside its own navigation controller, in two modes.
 * In album mode a tapped album is answered to the opener; in photo mode an album opens a grid of
 * its photos and a tapped photo is answered. The Opener records each delegate answer as a string
 * so tests compare the whole sequence. Further tests cover Back, the app lock hiding and blocking
 * the picker until the password is entered, and thumbnails that finish loading after the picker
 * was closed.
 */
#include "album/edit/AlbumSelectController.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include "album/edit/AlbumPhotoSelectCell.h"
#include "album/edit/AlbumPhotoSelectController.h"
#include "album/store/AlbumFolderDO.h"
#include "app/PelmoraAppDelegate.h"
#include "platform/core/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/image/COImage.h"
#include "shell/lock/SecurityViewController.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "support/AlbumFixtures.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::NavigationController;
using testsupport::settle;

// An opener of either mode that records the answers.
class Opener : public QObject, public AlbumSelectDelegate {
public:
    // photoMode sets the mode the picker reads through isNeedShowPhoto.
    explicit Opener(bool photoMode) : m_photoMode(photoMode) {}
    bool isNeedShowPhoto() override { return m_photoMode; }
    // Answers are recorded in arrival order as "album <title>", "photo <pID>" or "cancel".
    void albumSelectedWithController(const std::shared_ptr<AlbumFolderDO>& album,
                                     AlbumSelectController*) override {
        answers << QStringLiteral("album ") + album->albumTitle();
    }
    void photoSelected(const std::shared_ptr<AlbumPhotoDO>& photo) override {
        answers << QStringLiteral("photo %1").arg(photo->pID());
    }
    void cancelSelecte() override { answers << QStringLiteral("cancel"); }

    QStringList answers;

private:
    bool m_photoMode;
};

class AlbumSelectControllerTest : public testsupport::UiTest {
protected:
    // The album store is emptied before each test, and a plain root controller is shown for the
    // picker to be presented from.
    void SetUp() override {
        UiTest::SetUp();
        testsupport::resetAlbumStore();
        root = showRoot(new platform::ViewController);
    }
    // The application delegate is cleared because the lock test installs a PelmoraAppDelegate that
    // lives only on that test's stack.
    void TearDown() override {
        window()->setRootViewController(nullptr);
        delete root;
        platform::Application::sharedApplication().setDelegate(nullptr);
        UiTest::TearDown();
    }
    // The title set here is the opener's, and album mode must replace it with "Albums". The picker
    // is presented modally, so root->presentedViewController tells whether it is still open.
    AlbumSelectController* open(Opener& opener) {
        picker = new AlbumSelectController;
        picker->setDelegate(&opener);
        picker->setTitle(QStringLiteral("Documents"));
        navigation = new NavigationController(picker);
        root->presentModalViewControllerAnimated(navigation, true);
        settle();
        return picker;
    }
    // Taps the album row as a user would (through the window, so a lock above it takes the tap).
    void tapRow(int row) {
        const QRectF rect = picker->tableView()->rectForRowAtIndexPath({0, row});
        testsupport::tapAt(picker->tableView(), rect.center());
        settle();
    }
    // Waits up to 10 s per photo until the picker's image model stops loading its icon, then
    // settles before the grid is inspected.
    void waitForThumbnails(const std::shared_ptr<AlbumFolderDO>& album) {
        for (const auto& photo : *album->photos()) {
            const auto model = picker->coImageForPhoto(photo->pID());
            ASSERT_NE(model, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !model->loadingIconImage(); }, 10000));
        }
        settle();
    }

    platform::ViewController* root = nullptr;
    QPointer<AlbumSelectController> picker;
    QPointer<NavigationController> navigation;
};

// In album mode both rows show no disclosure, and the first reports "2 photos". The empty album
// can be chosen too: taps on row 1 and then row 0 arrive as Empty and then Trips.
TEST_F(AlbumSelectControllerTest, AlbumModeAnswersTheTappedAlbumEvenAnEmptyOne) {
    const auto trips = testsupport::createAlbum(QStringLiteral("Trips"));
    testsupport::fileSamplePhotos(trips, 2);
    testsupport::createAlbum(QStringLiteral("Empty"));
    Opener opener(false);
    open(opener);
    EXPECT_EQ(picker->title(), QStringLiteral("Albums")) << "the opener's title is replaced";
    ASSERT_EQ(picker->tableView()->numberOfRowsInSection(0), 2);
    for (int row = 0; row < 2; ++row) {
        auto* cell = picker->tableView()->cellForRowAtIndexPath({0, row});
        EXPECT_EQ(cell->accessoryType(), platform::TableViewCellAccessoryType::None);
    }
    EXPECT_EQ(picker->tableView()->cellForRowAtIndexPath({0, 0})->detailTextLabel()->text(),
              QStringLiteral("2 photos"));
    tapRow(1);
    tapRow(0);
    EXPECT_EQ(opener.answers, (QStringList{"album Empty", "album Trips"}));
    EXPECT_NE(root->presentedViewController(), nullptr) << "the opener closes the picker";
}

TEST_F(AlbumSelectControllerTest, PhotoModeOpensAGridAndAnswersTheTappedPhoto) {
    const auto nine = testsupport::createAlbum(QStringLiteral("Nine"));
    const auto photos = testsupport::fileSamplePhotos(nine, 9);
    testsupport::createAlbum(QStringLiteral("Empty"));
    Opener opener(true);
    open(opener);
    EXPECT_EQ(picker->tableView()->cellForRowAtIndexPath({0, 0})->accessoryType(),
              platform::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(picker->tableView()->cellForRowAtIndexPath({0, 1})->accessoryType(),
              platform::TableViewCellAccessoryType::None);
    // An album with no photos shows no disclosure, and tapping it pushes nothing.
    tapRow(1);
    EXPECT_EQ(navigation->topViewController(), picker) << "an empty album opens nothing";

    tapRow(0);
    AlbumPhotoSelectController* grid = picker->photoSelect();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(navigation->topViewController(), grid);
    EXPECT_EQ(grid->title(), QStringLiteral("Nine"));
    waitForThumbnails(picker->albums().first());
    // Nine photos in rows of four buttons make 4 + 4 + 1, so three rows. The last row shows only
    // its first button, which answers the ninth filed photo.
    ASSERT_EQ(grid->tableView()->numberOfRowsInSection(0), 3);
    auto* last =
        qobject_cast<AlbumPhotoSelectCell*>(grid->tableView()->cellForRowAtIndexPath({0, 2}));
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->buttonAt(0)->isHidden());
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(last->buttonAt(i)->isHidden());
    }
    testsupport::tap(last->buttonAt(0));
    EXPECT_EQ(opener.answers, QStringList{QStringLiteral("photo %1").arg(photos.at(8)->pID())});
}

// checkPasswordAnyway reads true while the picker is open. Back sends the left bar button's
// action, answers cancel, dismisses the picker and sets the flag false again.
TEST_F(AlbumSelectControllerTest, BackTellsTheOpenerAndClosesThePicker) {
    testsupport::createAlbum(QStringLiteral("Trips"));
    Opener opener(false);
    open(opener);
    EXPECT_TRUE(
        PubDataObjectCache::sharedPubDataObjectCache().runtimeStatusDO()->checkPasswordAnyway());
    picker->navigationItem()->leftBarButtonItem()->sendAction();
    settle();
    EXPECT_EQ(opener.answers, QStringList{"cancel"});
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(
        PubDataObjectCache::sharedPubDataObjectCache().runtimeStatusDO()->checkPasswordAnyway());
}

// With the lock on, the app delegate puts its lock view inside the picker's navigation view. Until
// the password is entered the list has no rows and imageAtIndex gives an empty image. Neither a
// row tap nor a direct imageSelectedAt answers anything or pushes a grid.
TEST_F(AlbumSelectControllerTest, BehindTheLockNothingIsShownOrTakenUntilThePasswordIsEntered) {
    const auto trips = testsupport::createAlbum(QStringLiteral("Trips"));
    testsupport::fileSamplePhotos(trips, 2);
    testsupport::switchAlbumLockOn(QStringLiteral("1234"));
    PelmoraAppDelegate application(window());
    platform::Application::sharedApplication().setDelegate(&application);
    Opener opener(true);
    open(opener);

    SecurityViewController* lock = application.securityViewController();
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->view()->isDescendantOfView(navigation->view()));
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(picker->imageAtIndex(0), QImage());
    tapRow(0);
    picker->imageSelectedAt(0);
    EXPECT_TRUE(opener.answers.isEmpty());
    EXPECT_EQ(navigation->topViewController(), picker);

    // Entering the password shows the one album, whose grid then loads.
    // applicationWillResignActive locks again: the open grid drops to no rows, and imageSelectedAt
    // still answers nothing.
    application.doEnteredPassWithController(QStringLiteral("1234"), lock);
    settle();
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 1);
    tapRow(0);
    ASSERT_NE(picker->photoSelect(), nullptr);
    waitForThumbnails(picker->albums().first());

    // Going inactive locks again: the grid empties at once and takes no taps.
    application.applicationWillResignActive();
    settle();
    EXPECT_EQ(picker->photoSelect()->tableView()->numberOfRowsInSection(0), 0);
    picker->imageSelectedAt(0);
    EXPECT_TRUE(opener.answers.isEmpty());
}

TEST_F(AlbumSelectControllerTest, ThumbnailsArrivingForAClosedPickerChangeNothing) {
    const auto trips = testsupport::createAlbum(QStringLiteral("Trips"));
    const auto photos = testsupport::fileSamplePhotos(trips, 4);
    // The thumbnails cannot arrive while their files are away: their loaders wait for them.
    for (const auto& photo : photos) {
        ASSERT_TRUE(QFile::rename(photo->getIconImagePath(), photo->getIconImagePath() + ".away"));
    }
    Opener opener(true);
    open(opener);
    tapRow(0);
    QPointer<AlbumPhotoSelectController> grid = picker->photoSelect();
    ASSERT_NE(grid, nullptr);
    auto* firstCell =
        qobject_cast<AlbumPhotoSelectCell*>(grid->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(firstCell, nullptr);
    EXPECT_TRUE(firstCell->buttonAt(0)->isHidden());

    picker->backButtonClicked();
    QObject keeper;  // holds the closed picker, to look at it when the thumbnails arrive
    navigation->setParent(&keeper);
    settle();
    for (const auto& photo : photos) {
        ASSERT_TRUE(QFile::rename(photo->getIconImagePath() + ".away", photo->getIconImagePath()));
    }
    for (const auto& photo : photos) {
        const auto model = picker->coImageForPhoto(photo->pID());
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->iconImage().isNull(); }, 10000));
    }
    settle();
    // The grid must still exist and report isClosed. Its first button stays hidden and the album
    // list's first image stays null, so late thumbnails reach neither, and the only answer is the
    // cancel sent by Back.
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->isClosed());
    EXPECT_TRUE(firstCell->buttonAt(0)->isHidden()) << "the closed grid did not refill";
    EXPECT_TRUE(picker->tableView()->cellForRowAtIndexPath({0, 0})->imageView()->image().isNull())
        << "nor did the closed album list";
    EXPECT_EQ(opener.answers, QStringList{"cancel"});
}

}  // namespace
