/*
 * Tests the album browser screen by driving it the way a user does. open() makes a browser whose
 * delegate is the fixture's opener, wraps it in a navigation controller with its bar hidden, and
 * makes that the window's root. Tests then tap the bars, grid cells and menu row, and check the
 * browser's photo array, its table rows and the stored rows. Helpers turn a photo index into a
 * table row (three photos a row, plus the menu row), enter multi-select and pick a sort order.
 * Screens the browser opens by class name are registered per test and unregistered at its end.
 */
#include "album/browser/AlbumImageBrowserController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "album/browser/AlbumBrowserBars.h"
#include "album/browser/AlbumBrowserScreens.h"
#include "album/browser/AlbumBrowserTest.h"
#include "album/browser/AlbumButtonCell.h"
#include "album/browser/AlbumEditingView.h"
#include "album/browser/AlbumGridStyleCell.h"
#include "album/browser/AlbumGridStyleView.h"
#include "album/browser/AlbumImagePreviewController.h"
#include "album/browser/AlbumListEditingCell.h"
#include "album/browser/AlbumListStyleCell.h"
#include "album/browser/AlbumListStyleView.h"
#include "album/edit/AlbumSelectController.h"
#include "album/edit/PubEntranceViewController.h"
#include "album/home/HomeController.h"
#include "album/store/AlbumService.h"
#include "app/PelmoraAppDelegate.h"
#include "platform/core/Application.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/PhotoLibraryGridCell.h"
#include "platform/services/PhotoLibraryGridController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "share/container/PubExportViewController.h"
#include "shell/base/PictureShareScreen.h"
#include "shell/image/COImage.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "shell/widgets/PubLoadingView.h"
#include "support/AlertHelpers.h"
#include "support/KeyboardHelpers.h"
#include "support/LogCapture.h"
#include "support/ScreenStandIns.h"
#include "support/TextFit.h"

namespace {

using platform::IndexPath;
using platform::NavigationController;
using testsupport::settle;
using testsupport::tap;

class AlbumImageBrowserControllerTest : public AlbumBrowserTest {
protected:
    // Each call makes a new browser and navigation controller. A test that opens twice must first
    // clear the root and delete the previous navigation, as TearDown does.
    AlbumImageBrowserController* open() {
        browser = new AlbumImageBrowserController;
        browser->setDelegate(&opener);
        navigation = new NavigationController(browser, window());
        navigation->setNavigationBarHidden(true);
        window()->setRootViewController(navigation);
        settle();
        return browser;
    }
    void TearDown() override {
        // The root is cleared before the navigation is deleted. navigation is a QPointer, so when
        // a test has already deleted it, it reads null here and delete does nothing.
        window()->setRootViewController(nullptr);
        delete navigation;
        AlbumBrowserTest::TearDown();
    }

    // Whichever view holds the photos now: grid, list or multi-select. rows() counts section 0 of
    // its table.
    AlbumView* layout() const { return browser->photoContainerView(); }
    platform::TableView* table() const { return layout()->tableView(); }
    int rows() const { return table()->numberOfRowsInSection(0); }
    template <typename Cell>
    Cell* cellAt(int row) const {
        // Scrolls the row into view without animation before asking for its cell, so rows below
        // the screen can be read. qobject_cast gives null when the row holds another kind of cell.
        table()->scrollToRowAtIndexPathAtScrollPositionAnimated(
            IndexPath{0, row}, platform::TableViewScrollPosition::None, false);
        return qobject_cast<Cell*>(table()->cellForRowAtIndexPath(IndexPath{0, row}));
    }
    QStringList shownTitles() const {
        QStringList titles;
        for (const auto& photo : *browser->photoArray()) {
            titles << photo->photo()->pTitle();
        }
        return titles;
    }
    // Taps the grid photo with that index where the grid shows it.
    void tapGridPhoto(int index) {
        // The grid shows three photos a row, and an open menu adds a table row below its photo's
        // row. Example: index 4 is photo row 1, column 1. With the menu under photo row 0 (table
        // row 1), 1 + 1 > 1 gives table row 2. With no menu open, selectedRow is -1 and the table
        // row is photo row 1.
        const int photoRow = index / 3;
        const int menuRow = layout()->selectedRow();
        const int tableRow = menuRow >= 0 && photoRow + 1 > menuRow ? photoRow + 1 : photoRow;
        auto* cell = cellAt<AlbumGridStyleCell>(tableRow);
        ASSERT_NE(cell, nullptr) << "table row " << tableRow;
        tap(cell->button(index % 3));
        settle();
    }
    void tapMenuButton(int action) {
        // The menu is the cell at the selected row; its buttons carry the action constants as
        // tags.
        auto* menu = cellAt<AlbumButtonCell>(layout()->selectedRow());
        ASSERT_NE(menu, nullptr);
        tap(menu->buttonWithTag(action));
        settle();
    }
    // Multi-select on with the photo of that row chosen; its record.
    std::shared_ptr<AlbumPhotoDO> chooseInMultiSelect(int row) {
        // Records the photo of the row before the tap, so the returned record is the one that gets
        // chosen.
        tap(browser->bars()->editListButton);
        settle();
        const auto chosen = browser->photoArray()->at(row)->photo();
        tap(cellAt<AlbumListEditingCell>(row)->selectButton());
        settle();
        return chosen;
    }
    void sortBy(int sortType) {
        // The sort panel must be open before its buttons can be tapped; sortButtons is indexed by
        // sort type.
        tap(browser->bars()->sortButton);
        settle();
        tap(browser->bars()->sortButtons.at(sortType));
        settle();
    }

    // QPointers, so a browser or navigation already deleted reads as null instead of dangling.
    QPointer<AlbumImageBrowserController> browser;
    QPointer<NavigationController> navigation;
};

// A stand-in of the share dialog, as it takes its picture.
class ShareDialog : public PictureShareScreen {
    Q_OBJECT
public:
    // Keeps the picture it is handed, so the test can compare its size with the photo's preview.
    void setImage(const QImage& picture) override { image = picture; }
    QImage image;
};

void postReloadPhotos() {
    // Posts the reload notice the way another screen would, then lets the browser act on it.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("NOTIFICATION_RELOAD_PHOTOS"));
    settle();
}

// The top bar is drawn in the album's colour; a colour the theme does not know (one an older
// version wrote) is drawn as the default colour, as the album form shows it. Read from the drawn
// bar, its title and buttons set aside.
TEST_F(AlbumImageBrowserControllerTest, AnUnknownColourDrawsTheDefaultBarBackground) {
    // Opens a browser with the album in that colour and hides every visible sibling of the bar's
    // background. It then draws only the background, shows the siblings again and closes the
    // browser, so each call starts fresh.
    const auto drawnBar = [this](const char* colour) {
        opener.album->setColorType(QString::fromLatin1(colour));
        open();
        platform::View* background = browser->bars()->topbarBGImageView;
        QList<platform::View*> over;
        for (platform::View* part : background->superview()->subviews()) {
            if (part != background && !part->isHidden()) {
                part->setHidden(true);
                over.append(part);
            }
        }
        const QImage drawn = testsupport::drawnIn(window(), background);
        for (platform::View* part : over) {
            part->setHidden(false);
        }
        window()->setRootViewController(nullptr);
        delete navigation;
        settle();
        return drawn;
    };
    // The first colour name gives the default drawing. An unknown name and an empty one must match
    // it, while another known name must differ, which proves the bar follows the album's colour at
    // all.
    const QImage byDefault = drawnBar("al_sl_ys1_bg");
    EXPECT_EQ(drawnBar("Wood"), byDefault);
    EXPECT_EQ(drawnBar(""), byDefault);
    EXPECT_NE(drawnBar("al_sl_ys7_bg"), byDefault) << "the bar does not show the album's colour";
}

TEST_F(AlbumImageBrowserControllerTest, EachLayoutLaysOutItsRows) {
    open();
    // An empty album: no rows in any layout, and multi-select offers nothing to act on.
    EXPECT_NE(qobject_cast<AlbumGridStyleView*>(layout()), nullptr);
    // An empty album starts in the grid layout.
    EXPECT_EQ(rows(), 0);
    tap(browser->bars()->editListButton);
    settle();
    EXPECT_NE(qobject_cast<AlbumEditingView*>(layout()), nullptr);
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(browser->bars()->deleteButton->isEnabled());
    EXPECT_FALSE(browser->bars()->moveButton->isEnabled());
    tap(browser->bars()->cancelButton);
    settle();

    // Photos filed after open() stay unshown until the reload notice.
    const auto photos = filePlainPhotos(4);
    postReloadPhotos();
    // Grid: two rows, the second with one photo and two empty columns.
    ASSERT_NE(qobject_cast<AlbumGridStyleView*>(layout()), nullptr)
        << layout()->metaObject()->className();
    // Four photos at three a row give two grid rows; the second row shows only column 0.
    ASSERT_EQ(rows(), 2);
    auto* second = cellAt<AlbumGridStyleCell>(1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isColumnShown(0));
    EXPECT_FALSE(second->isColumnShown(1));
    EXPECT_FALSE(second->isColumnShown(2));
    EXPECT_FALSE(second->photoView(0)->image().isNull());

    // List: one row a photo, each with its title and the date without its zone.
    tap(browser->bars()->styleButton);
    settle();
    tap(browser->bars()->listStyleButton);
    settle();
    ASSERT_NE(qobject_cast<AlbumListStyleView*>(layout()), nullptr);
    ASSERT_EQ(rows(), 4);
    auto* first = cellAt<AlbumListStyleCell>(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pTitle(), browser->photoArray()->at(0)->photo()->pTitle());
    EXPECT_EQ(first->pModifiedDate().size(), 20);
    // Switching to the list stores layout 1 with the album.
    EXPECT_EQ(db().getAlbumOfCategoryByIDWithPhotos(opener.album->cID(), false)->viewType(), 1)
        << "the layout is stored with the album";

    // Multi-select: one row a photo, none ticked.
    tap(browser->bars()->editListButton);
    settle();
    ASSERT_EQ(rows(), 4);
    // Multi-select shows one row for each of the four photos, and with nothing ticked Import is
    // off.
    EXPECT_FALSE(cellAt<AlbumListEditingCell>(3)->isItemSelected());
    EXPECT_FALSE(browser->bars()->importButton->isEnabled());
    tap(browser->bars()->cancelButton);
    settle();
    // Cancel goes back to the list, not to the grid the browser opened in.
    EXPECT_NE(qobject_cast<AlbumListStyleView*>(layout()), nullptr) << "back to the former layout";
}

TEST_F(AlbumImageBrowserControllerTest, TheMenuRowFollowsTheTappedPhoto) {
    // Five photos make two grid rows; an open menu makes three.
    filePlainPhotos(5);
    open();
    ASSERT_EQ(rows(), 2);

    tapGridPhoto(0);
    EXPECT_EQ(rows(), 3);
    // The menu row sits just below photo row 0, at table row 1.
    EXPECT_EQ(layout()->selectedRow(), 1);
    auto* menu = cellAt<AlbumButtonCell>(1);
    ASSERT_NE(menu, nullptr);
    // The arrow points at the tapped column: x 40 under column 0, 145 under column 1.
    EXPECT_EQ(menu->arrowImageView()->frame().x(), 40);
    EXPECT_EQ(cellAt<AlbumGridStyleCell>(0)->selectedCow(), 0);

    tapGridPhoto(1);  // same row: only the arrow and the mark move
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(
        qobject_cast<AlbumGridStyleView*>(layout())->buttonCell()->arrowImageView()->frame().x(),
        145);
    EXPECT_EQ(cellAt<AlbumGridStyleCell>(0)->selectedCow(), 1);

    tapGridPhoto(4);  // another row: the menu moves under it; photo row 1 is table row 2
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(layout()->selectedRow(), 2);
    EXPECT_EQ(browser->selectedPhotoIndex(), 4);
    EXPECT_EQ(layout()->selectedImageIndex(), 4);

    tapGridPhoto(4);  // the same photo again closes its menu
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(layout()->selectedRow(), -1);
    EXPECT_EQ(layout()->selectedImageIndex(), -1);
}

// While the photo menu is open it holds the keys: typing reaches no search field behind it, and
// Escape closes it; closed, the search field takes the typing again.
TEST_F(AlbumImageBrowserControllerTest, TheOpenMenuHoldsTheKeysAndEscapeClosesIt) {
    filePlainPhotos(5);
    open();
    tap(browser->bars()->searchButton);
    platform::TextField* search = browser->bars()->searchField;
    // The search field must hold the keys before typed text reaches it.
    ASSERT_TRUE(search->becomeFirstResponder());
    testsupport::typeText(window(), QStringLiteral("ab"));
    ASSERT_EQ(search->text(), QStringLiteral("ab"));

    tapGridPhoto(0);
    ASSERT_EQ(layout()->selectedRow(), 1);
    testsupport::typeText(window(), QStringLiteral("Q"));
    EXPECT_EQ(search->text(), QStringLiteral("ab")) << "the typing went behind the menu";
    // Sends Escape with its control character as the key's text.
    testsupport::pressKey(window(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    settle();
    EXPECT_EQ(layout()->selectedRow(), -1) << "Escape did not close the menu";
    testsupport::typeText(window(), QStringLiteral("c"));
    EXPECT_EQ(search->text(), QStringLiteral("abc"));
}

TEST_F(AlbumImageBrowserControllerTest, SortOrdersAndSearchResults) {
    // Ratings are Beach 1, Canal 2, Attic 3; creation times 03, 01, 02 seconds; modified days 1,
    // 3, 2. Beach and Canal carry the tag "sea".
    filePhotos({{"Beach", "1", "sea", "10:00:03", "2021-05-01 10:00:00 +0000"},
                {"Attic", "3", "", "10:00:01", "2021-05-03 10:00:00 +0000"},
                {"Canal", "2", "sea", "10:00:02", "2021-05-02 10:00:00 +0000"}});
    open();
    const struct {
        int sortType;
        QStringList album;   // highest first
        QStringList search;  // "sea", lowest first
    } cases[] = {
        {3, {"Attic", "Canal", "Beach"}, {"Beach", "Canal"}},
        {0, {"Canal", "Beach", "Attic"}, {"Beach", "Canal"}},
        {1, {"Beach", "Canal", "Attic"}, {"Canal", "Beach"}},
        {2, {"Attic", "Canal", "Beach"}, {"Beach", "Canal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sortType);
        sortBy(c.sortType);
        EXPECT_EQ(browser->fAlbumSortType(), c.sortType);
        EXPECT_EQ(shownTitles(), c.album);
        EXPECT_TRUE(browser->bars()->sortButtons.at(c.sortType)->isSelected());
        EXPECT_EQ(db().getAlbumOfCategoryByIDWithPhotos(opener.album->cID(), false)->sortType(),
                  c.sortType);
    }
    tap(browser->bars()->searchButton);
    settle();
    // With the search bar showing, the photos start at y 96. Like the closed frame below (52 +
    // 388), it ends at 440 (96 + 344).
    EXPECT_EQ(layout()->frame(), QRectF(0, 96, 320, 344));
    browser->bars()->searchField->setText(QStringLiteral("sea"));
    browser->searchBarSearchButtonClicked();
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sortType);
        sortBy(c.sortType);  // a new order searches again
        EXPECT_EQ(shownTitles(), c.search);
        // The two results fit in one grid row.
        EXPECT_EQ(rows(), 1);
    }
    tap(browser->bars()->searchButton);  // closing the search shows the whole album again
    settle();
    EXPECT_EQ(shownTitles().size(), 3);
    EXPECT_FALSE(browser->isSearchResult());
    EXPECT_EQ(layout()->frame(), QRectF(0, 52, 320, 388));
}

// A search, and the end of one, shows a new list: it starts at its top, wherever the list before
// was scrolled to.
TEST_F(AlbumImageBrowserControllerTest, ANewListShowsFromItsTop) {
    filePlainPhotos(30);  // ten grid rows, far more than the screen holds
    ASSERT_TRUE(db().executeNonQueryArguments(
        QStringLiteral("update pelmora_photo set pTag = 'harbour' where pID <= 15"), {}));
    open();
    const auto scrollToEnd = [this] {
        table()->scrollToRowAtIndexPathAtScrollPositionAnimated(
            IndexPath{0, rows() - 1}, platform::TableViewScrollPosition::Bottom, false);
        settle();
    };
    for (const bool grid : {true, false}) {
        SCOPED_TRACE(grid ? "grid" : "list");
        tap(browser->bars()->styleButton);
        settle();
        tap(grid ? browser->bars()->gridStyleButton : browser->bars()->listStyleButton);
        settle();
        scrollToEnd();
        // Makes sure the list really is scrolled, or the top checks below would prove nothing.
        ASSERT_GT(table()->contentOffset().y(), 0);

        tap(browser->bars()->searchButton);
        settle();
        browser->bars()->searchField->setText(QStringLiteral("harbour"));
        browser->searchBarSearchButtonClicked();
        settle();
        ASSERT_EQ(shownTitles().size(), 15);
        // A new result list starts at offset zero, wherever the table had been scrolled.
        EXPECT_EQ(table()->contentOffset(), QPointF(0, 0));
        EXPECT_TRUE(table()->indexPathsForVisibleRows().contains(IndexPath{0, 0}))
            << "the first result is drawn where it can be seen";

        // Ending the search shows the whole album again, from its top.
        scrollToEnd();
        ASSERT_GT(table()->contentOffset().y(), 0);
        tap(browser->bars()->searchButton);
        settle();
        ASSERT_EQ(shownTitles().size(), 30);
        EXPECT_EQ(table()->contentOffset(), QPointF(0, 0));
        EXPECT_TRUE(table()->indexPathsForVisibleRows().contains(IndexPath{0, 0}));
    }
}

TEST_F(AlbumImageBrowserControllerTest, MultiSelectDeleteKeepsThePhotoWhoseDeleteFailed) {
    const auto photos = filePlainPhotos(3);
    open();
    tap(browser->bars()->editListButton);
    settle();
    // Choose the first and the last row.
    const auto chosenFirst = browser->photoArray()->at(0)->photo();
    const auto notChosen = browser->photoArray()->at(1)->photo();
    const auto chosenLast = browser->photoArray()->at(2)->photo();
    tap(cellAt<AlbumListEditingCell>(0)->selectButton());
    tap(cellAt<AlbumListEditingCell>(2)->selectButton());
    settle();
    EXPECT_EQ(browser->bars()->deleteLabel->text(), QStringLiteral("Delete (2)"));
    EXPECT_TRUE(browser->bars()->moveButton->isEnabled());

    // The store will refuse to delete only the last chosen photo, so the first delete succeeds and
    // this one fails.
    refuse("delete", chosenLast->pID());
    // Queues the answer before the tap shows the confirmation; button 1 confirms.
    testsupport::answerAlertLater(1);
    tap(browser->bars()->deleteButton);
    settle();

    EXPECT_FALSE(browser->isEditing());
    EXPECT_FALSE(photoRowExists(chosenFirst->pID()));
    EXPECT_FALSE(QFile::exists(chosenFirst->getModifyImagePath()));
    EXPECT_TRUE(photoRowExists(chosenLast->pID()));
    EXPECT_TRUE(photoFilesExist(*chosenLast));
    // The photo left unchosen and the photo whose delete failed both remain, in their order.
    EXPECT_EQ(shownTitles(), (QStringList{notChosen->pTitle(), chosenLast->pTitle()}))
        << "the photo whose delete failed stays in the list";
    // Multi-select has ended, so the two photos fill one grid row.
    EXPECT_EQ(rows(), 1);
}

// The stored photo keys of an album, in key order.
QList<int> storedPhotoIDs(const AlbumFolderDO& album) {
    QList<int> ids;
    for (const auto& photo :
         AlbumDBService::sharedAlbumDBService().getPhotosOfAlbumCategoryOrderBy(album.cID(), 0)) {
        ids << photo->pID();
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST_F(AlbumImageBrowserControllerTest,
       MultiSelectDeleteAsksFirstCancelKeepsAllOKRemovesTheChosen) {
    const auto photos = filePlainPhotos(3);
    open();
    // Enters multi-select with the middle row chosen.
    const auto chosen = chooseInMultiSelect(1);
    const QStringList before = shownTitles();
    const QList<int> stored = storedPhotoIDs(*opener.album);

    testsupport::answerAlertLater(0);  // Cancel
    tap(browser->bars()->deleteButton);
    settle();
    EXPECT_EQ(shownTitles(), before);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(storedPhotoIDs(*opener.album), stored);
    for (const auto& photo : photos) {
        EXPECT_TRUE(photoFilesExist(*photo)) << photo->pTitle().toStdString();
    }
    EXPECT_TRUE(browser->isEditing()) << "the choice stays for another try";
    // The count in the Delete label still shows the one chosen photo.
    EXPECT_EQ(browser->bars()->deleteLabel->text(), QStringLiteral("Delete (1)"));
    auto* chosenRow = cellAt<AlbumListEditingCell>(1);
    ASSERT_NE(chosenRow, nullptr);
    EXPECT_TRUE(chosenRow->isItemSelected());

    // This time the confirmation is accepted.
    testsupport::answerAlertLater(1);
    tap(browser->bars()->deleteButton);
    settle();
    EXPECT_FALSE(browser->isEditing());
    EXPECT_FALSE(photoRowExists(chosen->pID()));
    EXPECT_FALSE(QFile::exists(chosen->getModifyImagePath()));
    EXPECT_EQ(shownTitles().size(), 2);
    EXPECT_FALSE(shownTitles().contains(chosen->pTitle()));
}

// Moving the chosen photos: into another album they leave this one; into the album being browsed
// nothing changes. Either way multi-select ends and the picker closes.
TEST_F(AlbumImageBrowserControllerTest, MovingIntoTheBrowsedAlbumChangesNothingAndEndsMultiSelect) {
    const auto other = testsupport::createAlbum(QStringLiteral("Zoo"));
    const auto photos = filePlainPhotos(3);
    const struct {
        const char* name;
        std::shared_ptr<AlbumFolderDO> into;
        bool moves;
    } cases[] = {{"the browsed album", opener.album, false}, {"another album", other, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        const auto chosen = chooseInMultiSelect(0);
        const QStringList before = shownTitles();
        const QList<int> stored = storedPhotoIDs(*opener.album);

        tap(browser->bars()->moveButton);
        settle();
        auto* shown = qobject_cast<NavigationController*>(browser->presentedViewController());
        ASSERT_NE(shown, nullptr);
        auto* picker = qobject_cast<AlbumSelectController*>(shown->topViewController());
        ASSERT_NE(picker, nullptr);
        // Finds the picker row of the target album by its key; ASSERT_GE fails the case when none
        // matches.
        int row = -1;
        for (int i = 0; i < picker->albums().size(); ++i) {
            if (picker->albums().at(i)->aconID() == c.into->aconID()) {
                row = i;
            }
        }
        ASSERT_GE(row, 0);
        // Taps the centre of that row's rectangle, as a finger would.
        testsupport::tapAt(picker->tableView(),
                           picker->tableView()->rectForRowAtIndexPath({0, row}).center());
        settle();

        EXPECT_FALSE(browser->isEditing());
        EXPECT_EQ(browser->presentedViewController(), nullptr);
        // Moving keeps the photo's files in either case.
        EXPECT_TRUE(photoFilesExist(*chosen));
        if (c.moves) {
            EXPECT_FALSE(shownTitles().contains(chosen->pTitle()));
            EXPECT_FALSE(storedPhotoIDs(*opener.album).contains(chosen->pID()));
            EXPECT_TRUE(storedPhotoIDs(*other).contains(chosen->pID()));
        } else {
            EXPECT_EQ(shownTitles(), before);
            EXPECT_EQ(storedPhotoIDs(*opener.album), stored);
            EXPECT_TRUE(storedPhotoIDs(*other).isEmpty());
        }
        // Closes this browser, because the next case calls open() again.
        window()->setRootViewController(nullptr);
        delete navigation;
        settle();
    }
}

TEST_F(AlbumImageBrowserControllerTest, AReloadWhileChoosingKeepsTheChoiceOnTheSamePhotos) {
    const auto photos = filePlainPhotos(3);
    open();
    tap(browser->bars()->editListButton);
    settle();
    const auto chosen = browser->photoArray()->at(0)->photo();
    tap(cellAt<AlbumListEditingCell>(0)->selectButton());
    settle();

    // Another screen renames the photos so that the order turns round, and reloads.
    for (const auto& photo : photos) {
        // Renames each photo to "Q" and 10 minus its key. Keys 1, 2, 3 become Q9, Q8, Q7, so the
        // title order reverses.
        ASSERT_TRUE(db().executeNonQueryArguments(
            QStringLiteral("update pelmora_photo set pTitle = ? where pID = ?"),
            {QStringLiteral("Q%1").arg(10 - photo->pID()), photo->pID()}));
    }
    postReloadPhotos();
    // The chosen photo must have left row 0, or the checks below could not tell a choice kept by
    // photo from one kept by row.
    ASSERT_NE(browser->photoArray()->at(0)->photo()->pID(), chosen->pID());
    const int chosenRow = browser->photoArray()->indexOf(
        *std::find_if(browser->photoArray()->begin(), browser->photoArray()->end(),
                      [&](const auto& photo) { return photo->photo()->pID() == chosen->pID(); }));
    // The tick follows the photo to its new row; row 0 is no longer ticked.
    EXPECT_TRUE(cellAt<AlbumListEditingCell>(chosenRow)->isItemSelected());
    EXPECT_FALSE(cellAt<AlbumListEditingCell>(0)->isItemSelected());

    testsupport::answerAlertLater(1);
    tap(browser->bars()->deleteButton);
    settle();
    EXPECT_FALSE(photoRowExists(chosen->pID()));
    EXPECT_EQ(browser->photoArray()->size(), 2);
    for (const auto& photo : *browser->photoArray()) {
        // Only the chosen photo was deleted; both others are still stored.
        EXPECT_TRUE(photoRowExists(photo->photo()->pID()));
    }
}

TEST_F(AlbumImageBrowserControllerTest, EditOfAPhotoWithoutItsPictureWarnsInsteadOfOpening) {
    const auto photos = filePlainPhotos(1);
    // Removes the photo's working picture while its record stays.
    ASSERT_TRUE(QFile::remove(photos.first()->getModifyImagePath()));
    open();
    tapGridPhoto(0);
    tapMenuButton(AlbumImageBrowserController::kEdit);
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(),
              QStringLiteral("This photo's picture could not be read, so it cannot be edited."));
    // A warning shows, no editor is pushed and the menu row is gone.
    EXPECT_EQ(navigation->topViewController(), browser);
    EXPECT_EQ(layout()->selectedRow(), -1) << "the menu closed";
    testsupport::answerAlert(0);
}

TEST_F(AlbumImageBrowserControllerTest, ScreensNotBuiltYetShowNothing) {
    filePlainPhotos(1);
    open();
    // A share dialog that cannot be made is told to the user; a missing export sheet is only
    // logged. A screen registered under the dialog's name that is no share dialog counts as none.
    const QString shareDialogMissing = QStringLiteral("The share dialog could not be opened.");
    const struct {
        int action;
        const char* screen;
        bool registeredAsOtherScreen;
        bool tellsTheUser;
    } cases[] = {
        {AlbumImageBrowserController::kExport, "PubExportViewController", false, false},
        {AlbumImageBrowserController::kExport, "PubExportViewController", true, false},
        {AlbumImageBrowserController::kShare, "SharedContainerTableViewController", false, true},
        {AlbumImageBrowserController::kShare, "SharedContainerTableViewController", true, true},
        {AlbumImageBrowserController::kEdit, "FactoryViewController", false, false},
        {AlbumImageBrowserController::kEdit, "FactoryViewController", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        SCOPED_TRACE(c.registeredAsOtherScreen ? "another screen" : "nothing");
        // Registers under the screen's name either a plain view controller (not the expected type)
        // or a factory that makes nothing; both must count as no screen.
        if (c.registeredAsOtherScreen) {
            platform::ClassRegistry::registerClass<platform::ViewController>(
                QString::fromLatin1(c.screen));
        } else {
            platform::ClassRegistry::registerClass(QString::fromLatin1(c.screen),
                                                   []() -> QObject* { return nullptr; });
        }
        LogCapture capture;
        tapGridPhoto(0);
        tapMenuButton(c.action);
        // Every case logs the missing screen by name; only the share case also shows an alert,
        // which is answered so the next case starts clear.
        EXPECT_TRUE(capture.contains(QStringLiteral("Not available yet: ") + c.screen));
        EXPECT_EQ(navigation->topViewController(), browser);
        EXPECT_EQ(browser->presentedViewController(), nullptr);
        EXPECT_EQ(PubPresentModalMng::sharedPubPresentModalMng().curController(), nullptr);
        platform::AlertView* alert = testsupport::visibleAlert();
        if (c.tellsTheUser) {
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->message(), shareDialogMissing);
            ASSERT_TRUE(testsupport::answerAlert(0));
            settle();
        } else {
            EXPECT_EQ(alert, nullptr);
        }
    }
    // Takes the three names out of the registry so later tests do not find them.
    testsupport::unregisterScreens({QStringLiteral("PubExportViewController"),
                                    QStringLiteral("SharedContainerTableViewController"),
                                    QStringLiteral("FactoryViewController")});
}

TEST_F(AlbumImageBrowserControllerTest, EditPushesTheEditorWithThePhotoOfTheMenu) {
    filePlainPhotos(2);
    testsupport::registerStandIn<testsupport::EditorStandIn>(
        QStringLiteral("FactoryViewController"));
    open();
    const auto second = browser->photoArray()->at(1);
    tapGridPhoto(1);
    tapMenuButton(AlbumImageBrowserController::kEdit);
    auto* editor = qobject_cast<testsupport::EditorStandIn*>(navigation->topViewController());
    ASSERT_NE(editor, nullptr);
    // The editor gets the same object as the browser's second photo, with its working picture
    // loaded.
    EXPECT_EQ(editor->image, second);
    EXPECT_FALSE(editor->image->modifyImage().isNull()) << "handed over with its working picture";
    testsupport::unregisterScreens({QStringLiteral("FactoryViewController")});
}

TEST_F(AlbumImageBrowserControllerTest, TheExportSheetAndTheShareDialogGetThePhotoOfTheMenu) {
    const auto photos = filePlainPhotos(2);
    platform::ClassRegistry::registerClass<PubExportViewController>(
        QStringLiteral("PubExportViewController"));
    platform::ClassRegistry::registerClass<ShareDialog>(
        QStringLiteral("SharedContainerTableViewController"));
    open();
    const auto second = browser->photoArray()->at(1);
    tapGridPhoto(1);
    tapMenuButton(AlbumImageBrowserController::kExport);
    auto* sheet = qobject_cast<PubExportViewController*>(
        PubPresentModalMng::sharedPubPresentModalMng().curController());
    ASSERT_NE(sheet, nullptr);
    PubExportViewControllerDatasource* source = sheet->datasource();
    EXPECT_EQ(source, static_cast<PubExportViewControllerDatasource*>(browser));
    EXPECT_EQ(sheet->delegate(), static_cast<PubExportViewControllerDelegate*>(browser));
    ASSERT_NE(source, nullptr);
    // The export goes to the photo library, not to documents, and uses the working picture of the
    // photo whose menu was open.
    EXPECT_FALSE(source->isExportToDocumnet());
    EXPECT_EQ(source->photoPathForExport(), second->photo()->getModifyImagePath());
    EXPECT_EQ(source->imageForExport().size(),
              QImage(second->photo()->getModifyImagePath()).size());
    // Takes the sheet down so the share dialog can be presented next.
    PubPresentModalMng::sharedPubPresentModalMng().removeCurController();

    tapGridPhoto(1);
    tapMenuButton(AlbumImageBrowserController::kShare);
    auto* shown = qobject_cast<NavigationController*>(browser->presentedViewController());
    ASSERT_NE(shown, nullptr);
    auto* dialog = qobject_cast<ShareDialog*>(shown->topViewController());
    ASSERT_NE(dialog, nullptr);
    // The share dialog is handed the photo's preview picture, inside a navigation controller with
    // a black bar.
    EXPECT_EQ(dialog->image.size(), QImage(second->photo()->getPreviewImagePath()).size());
    EXPECT_EQ(shown->navigationBar()->barStyle(), platform::BarStyle::Black);
    testsupport::unregisterScreens({QStringLiteral("PubExportViewController"),
                                    QStringLiteral("SharedContainerTableViewController")});
}

TEST_F(AlbumImageBrowserControllerTest, SingleDeleteAndCloneAskFirst) {
    const auto photos = filePlainPhotos(2);
    open();
    const auto first = browser->photoArray()->at(0)->photo();
    tapGridPhoto(0);
    tapMenuButton(AlbumImageBrowserController::kClone);
    // Button 1 accepts the clone; the copy gets a new, larger key and its own files.
    ASSERT_TRUE(testsupport::answerAlert(1));
    settle();
    ASSERT_EQ(browser->photoArray()->size(), 3);
    EXPECT_GT(browser->photoArray()->last()->photo()->pID(), photos.last()->pID())
        << "the clone is shown at the end";
    EXPECT_TRUE(photoFilesExist(*browser->photoArray()->last()->photo()));

    tapGridPhoto(0);
    tapMenuButton(AlbumImageBrowserController::kDelete);
    // Cancel keeps all three photos.
    ASSERT_TRUE(testsupport::answerAlert(0));  // Cancel
    settle();
    EXPECT_EQ(browser->photoArray()->size(), 3);
    tapGridPhoto(0);
    tapMenuButton(AlbumImageBrowserController::kDelete);
    ASSERT_TRUE(testsupport::answerAlert(1));
    settle();
    EXPECT_EQ(browser->photoArray()->size(), 2);
    EXPECT_FALSE(photoRowExists(first->pID()));
}

// Photos imported through the photo source sheet and its library picker, the viewer opened on the
// first and left again: each import shows at the end of the list, the viewer opens the photo
// tapped, and going back loads the list again in the one order the album's sort setting gives.
// Three photos imported one after the other are newest first in every sort order: their titles
// ("P0000000n") and dates rise with each filing, and all are rated alike (equal ones come last
// filed first).
class AlbumImportOrderTest : public AlbumImageBrowserControllerTest,
                             public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        AlbumImageBrowserControllerTest::SetUp();
        // Points the photo library variable at a temporary folder and saves the former value for
        // TearDown.
        ASSERT_TRUE(library.isValid());
        m_previousLibrary = qgetenv("PELMORA_PHOTO_LIBRARY");
        qputenv("PELMORA_PHOTO_LIBRARY", library.path().toUtf8());
    }
    void TearDown() override {
        // A variable that had no value before is unset again rather than set empty.
        if (m_previousLibrary.isNull()) {
            qunsetenv("PELMORA_PHOTO_LIBRARY");
        } else {
            qputenv("PELMORA_PHOTO_LIBRARY", m_previousLibrary);
        }
        AlbumImageBrowserControllerTest::TearDown();
    }
    // Taps Import, then the library, then the picture's thumbnail once it has arrived.
    void importFromLibrary(const QString& path) {
        tap(browser->bars()->importButton);
        settle();
        auto* sheet = qobject_cast<PubEntranceViewController*>(
            PubPresentModalMng::sharedPubPresentModalMng().curController());
        ASSERT_NE(sheet, nullptr);
        tap(sheet->albumButton());
        settle();
        platform::ImagePickerController* picker = sheet->imagePickerController();
        ASSERT_NE(picker, nullptr);
        platform::PhotoLibraryGridController* grid = picker->gridController();
        // Picks the slot of the picture in its cell from the picture's place in the library list,
        // modulo 4. Example: the third picture, index 2, is slot 2.
        const int slot = int(grid->picturePaths().indexOf(path)) % 4;
        // Thumbnails arrive later, so this waits up to ten seconds until the slot shows one before
        // tapping it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                platform::PhotoLibraryGridCell* cell = grid->cellForPath(path);
                return cell &&
                       cell->stateAt(slot) == platform::PhotoLibraryGridCell::SlotState::Shown;
            },
            10000));
        tap(grid->cellForPath(path)->buttonAt(slot));
        settle();
        // Choosing a picture closes the source sheet.
        ASSERT_EQ(PubPresentModalMng::sharedPubPresentModalMng().curController(), nullptr);
    }
    QList<int> shownKeys() const {
        QList<int> keys;
        for (const auto& photo : *browser->photoArray()) {
            keys << photo->photo()->pID();
        }
        return keys;
    }

    QTemporaryDir library;

private:
    QByteArray m_previousLibrary;
};

TEST_P(AlbumImportOrderTest, ImportsShowAtTheEndUntilTheViewerReloadsInTheAlbumsOrder) {
    const int sortType = GetParam();
    QStringList pictures;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        pictures << QDir(library.path()).filePath(QStringLiteral("IMG_000%1.jpg").arg(i + 1));
        ASSERT_TRUE(testsupport::writeJpegFile(pictures.last(),
                                               testsupport::samplePicture(colours[i], {96, 72})));
    }
    open();
    // Sets the album's sort order before importing, so the order used after the reload is the one
    // under test.
    sortBy(sortType);
    ASSERT_EQ(browser->fAlbumSortType(), sortType);
    for (const QString& picture : pictures) {
        SCOPED_TRACE(picture.toStdString());
        importFromLibrary(picture);
    }
    const auto filed = db().getPhotosOfAlbumCategoryOrderBy(opener.album->cID(), sortType);
    ASSERT_EQ(filed.size(), 3);
    QList<int> newestFirst;
    for (const auto& photo : filed) {
        newestFirst << photo->pID();
    }
    // Keys rise with each import. Example: keys 7, 8, 9 give 9, 8, 7 newest first, and 7, 8, 9 in
    // import order.
    std::sort(newestFirst.begin(), newestFirst.end(), std::greater<>());
    QList<int> importOrder = newestFirst;
    std::reverse(importOrder.begin(), importOrder.end());
    EXPECT_EQ(shownKeys(), importOrder) << "after the imports, each at the end";

    tapGridPhoto(0);
    tapMenuButton(AlbumImageBrowserController::kPreview);
    auto* viewer = qobject_cast<AlbumImagePreviewController*>(navigation->topViewController());
    ASSERT_NE(viewer, nullptr);
    // The viewer opens on the tapped photo, index 0, without reordering the list.
    EXPECT_EQ(viewer->centerPhoto(), 0);
    EXPECT_EQ(shownKeys(), importOrder) << "in the viewer, the photo tapped first";
    tap(viewer->backButton());
    settle();
    ASSERT_EQ(navigation->topViewController(), browser.data());
    // Going back reloads the list, which now shows newest first in this sort order.
    EXPECT_EQ(shownKeys(), newestFirst) << "back from the viewer";
}

std::string sortTypeName(const ::testing::TestParamInfo<int>& info) {
    // Indexed by sort type, so the parameter must lie between 0 and 3.
    const char* const names[] = {"Title", "DateCreated", "DateModified", "Star"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(SortTypes, AlbumImportOrderTest, ::testing::Values(0, 1, 2, 3),
                         sortTypeName);

TEST_F(AlbumImageBrowserControllerTest, TheHomeScreenOpensTheTappedAlbumIntoTheBrowser) {
    filePlainPhotos(2);
    // Registers the browser screens by name, so the home screen can make the browser by name.
    AlbumBrowserScreens::registerClasses();
    PelmoraAppDelegate application(window());
    // The application gets this delegate for the test and is cleared before the local object goes
    // out of scope.
    platform::Application::sharedApplication().setDelegate(&application);
    auto* home = new HomeController;
    navigation = new NavigationController(home, window());
    navigation->setNavigationBarHidden(true);
    window()->setRootViewController(navigation);
    settle();

    home->itemSelected(1);  // item 0 is the promotion, the albums follow
    settle();
    auto* presented = qobject_cast<NavigationController*>(home->presentedViewController());
    ASSERT_NE(presented, nullptr);
    browser = qobject_cast<AlbumImageBrowserController*>(presented->topViewController());
    ASSERT_NE(browser, nullptr);
    // The browser shows the album the home screen reports as browsed.
    EXPECT_EQ(browser->browsedAlbum(), home->albumForBrowse());
    EXPECT_EQ(browser->bars()->titleLabel->text(), QStringLiteral("Trips"));
    EXPECT_EQ(browser->photoArray()->size(), 2);
    EXPECT_FALSE(testsupport::isShown(&PubLoadingView::sharedPubLoadingView()));

    tap(browser->bars()->backButton);
    settle();
    EXPECT_EQ(home->presentedViewController(), nullptr);
    // Going back to the home screen leaves the lock flag unset.
    EXPECT_FALSE(PubDataObjectCache::sharedPubDataObjectCache().runtimeStatusDO()->needLock());
    window()->setRootViewController(nullptr);
    platform::Application::sharedApplication().setDelegate(nullptr);
    // Replaces the browser's registration with a factory that makes nothing, leaving the name in
    // the registry.
    platform::ClassRegistry::registerClass(QStringLiteral("AlbumImageBrowserController"),
                                           []() -> QObject* { return nullptr; });
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // Gives an empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Photos of every shape, as a user files them from the library: each grid cell is drawn from a
// picture that fills the cell's pixels at the window's scale (aspect-filled, as the cell shows
// it), and the stored renditions stay as they were.
class AlbumGridPictureTest : public AlbumImageBrowserControllerTest,
                             public ::testing::WithParamInterface<double> {};

TEST_P(AlbumGridPictureTest, CellsAreDrawnFromPicturesAsLargeAsTheirPixels) {
    const double scale = GetParam();
    window()->setScale(scale);
    // Five shapes: landscape, portrait, very wide, square and tall.
    const QSize shapes[] = {{4000, 3000}, {3000, 4000}, {1200, 400}, {640, 640}, {900, 1600}};
    QStringList renditions;
    for (const QSize& shape : shapes) {
        // Writes each shape to the same file, overwritten before its import.
        const QString path = QDir(home()).filePath(QStringLiteral("in.jpg"));
        ASSERT_TRUE(testsupport::writeJpegFile(path, testsupport::samplePicture(Qt::red, shape)));
        auto photo = COImage::create();
        ASSERT_TRUE(photo->setOriginImageWithFile(path));
        ASSERT_TRUE(AlbumService().importPhotoIntoAlbum(photo, opener.album));
        renditions << photo->getPreviewImageFilePath() << photo->getIconImageFilePath();
    }
    // Keeps the bytes of every preview and icon before the browser opens, to show later that
    // drawing the grid did not rewrite them.
    QHash<QString, QByteArray> stored;
    for (const QString& file : std::as_const(renditions)) {
        stored.insert(file, readAll(file));
    }
    open();
    // The cell's size in pixels at this scale, rounded up. Example: a side of 75 at scale 1.5
    // needs 113 pixels.
    const QSize pixels(qCeil(AlbumGridStyleCell::kPhotoWidth * scale),
                       qCeil(AlbumGridStyleCell::kPhotoHeight * scale));
    int checked = 0;
    for (int row = 0; row < rows(); ++row) {
        auto* cell = cellAt<AlbumGridStyleCell>(row);
        ASSERT_NE(cell, nullptr);
        for (int column = 0; column < AlbumGridStyleCell::kColumns; ++column) {
            if (!cell->isColumnShown(column)) {
                continue;
            }
            const QSize picture = cell->image(column).size();
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column << ": "
                                            << picture.width() << " x " << picture.height());
            // Aspect-filled into the cell, the picture is never enlarged.
            EXPECT_LE(std::max(double(pixels.width()) / picture.width(),
                               double(pixels.height()) / picture.height()),
                      1.0);
            ++checked;
        }
    }
    // Each of the five photos is checked exactly once.
    EXPECT_EQ(checked, int(std::size(shapes)));
    for (const QString& file : std::as_const(renditions)) {
        EXPECT_EQ(readAll(file), stored.value(file)) << file.toStdString();
    }
}

// Repeats the grid check at each checked window scale, naming each run by its scale.
INSTANTIATE_TEST_SUITE_P(Scales, AlbumGridPictureTest,
                         ::testing::ValuesIn(testsupport::kCheckedScales),
                         [](const auto& info) { return testsupport::scaleName(info.param); });

}  // namespace

#include "AlbumImageBrowserControllerTest.moc"
