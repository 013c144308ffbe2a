/*
 * Tests of the album information form in both of its uses: creating an album from the home screen,
 * and editing one opened from the album sort list. They check the title, default colour and art
 * the form shows, that blank titles and store failures raise alerts and leave the form open with
 * its text, and that edits reach the store only on Save. A database trigger makes the store refuse
 * inserts, and a notification observer counts home reloads. The last test checks that the keyboard
 * bar covers neither form row.
 */
#include "album/edit/AlbumFolderEditInfoController.h"

#include <gtest/gtest.h>

#include "AlbumEditTest.h"
#include "album/edit/AlbumFolderSortController.h"
#include "album/edit/AlbumFolderStyleSelectController.h"
#include "album/home/AlbumHomeGridStyleButtonItemView.h"
#include "album/home/AlbumItemPage.h"
#include "album/store/AlbumDBService.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "shell/theme/PublicStyleManager.h"
#include "support/AlertHelpers.h"
#include "support/KeyboardHelpers.h"
#include "support/LogCapture.h"

namespace {

using testsupport::settle;
using testsupport::tap;

class AlbumFolderEditInfoControllerTest : public AlbumEditTest {
protected:
    // The "Add Album" tile of the home screen, as the user taps it.
    void tapAddAlbumTile() {
        // Scans every visible page of the home grid for a shown tile named "Add Album" and taps
        // its frame button, as a user would.
        for (AlbumItemPage* page : home->albumItemView()->visiableItemPool()) {
            for (AlbumItemButton* item : page->itemPool()) {
                auto* tile = qobject_cast<AlbumHomeGridStyleButtonItemView*>(item);
                if (tile && testsupport::isShown(tile->view()) &&
                    tile->name() == QStringLiteral("Add Album")) {
                    tap(tile->frameButton());
                    settle();
                    return;
                }
            }
        }
        // Reached only when no visible tile matches, so the test fails here instead of at a null
        // form.
        ADD_FAILURE() << "no Add Album tile";
    }
    void typeInto(platform::View* input, const QString& text) {
        tap(input);
        testsupport::typeText(window(), text);
    }
    // Returns an empty string when no alert is visible, so a missing alert fails the comparison
    // instead of crashing.
    static QString alertMessage() {
        platform::AlertView* alert = testsupport::visibleAlert();
        return alert ? alert->message() : QString();
    }
    // The expected images come from the shared style manager so they can be compared with the
    // images the screens show.
    static QImage art(const QString& name) {
        return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
    }
};

TEST_F(AlbumFolderEditInfoControllerTest, AnAlbumMadeFromTheHomeTileIsStoredAndShown) {
    showHome();
    tapAddAlbumTile();
    auto* form = presentedScreen<AlbumFolderEditInfoController>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->titleLabel()->text(), QStringLiteral("Add Album"));
    // A new album starts with colour "al_sl_ys1_bg", and the style image shows that colour's "_s"
    // variant.
    EXPECT_EQ(form->editingAlbumFolder()->colorType(), QStringLiteral("al_sl_ys1_bg"));
    EXPECT_EQ(form->styleImageView()->image(), art(QStringLiteral("AlbumBrowser/al_sl_ys1_bg_s")));
    EXPECT_EQ(form->backButton()->imageForState(platform::ControlState::Normal),
              art(QStringLiteral("FacTopBar/fa_qx_btn")));

    typeInto(form->titleTextField(), QStringLiteral("  Trips "));
    typeInto(form->descriptionTextView(), QStringLiteral("Summer"));
    tap(form->saveButton());
    settle();

    // The leading and trailing spaces are kept, even though a title made only of white space is
    // refused in the next test.
    EXPECT_EQ(testsupport::storedAlbumTitles(), QStringList{QStringLiteral("  Trips ")})
        << "the title is stored as typed";
    EXPECT_EQ(homeTitles(), QStringList{QStringLiteral("  Trips ")});
    // A successful save also dismisses the form.
    EXPECT_EQ(home->presentedViewController(), nullptr);
    const auto stored =
        AlbumDBService::sharedAlbumDBService().getAllCategoryAlbumsWithPhotos(false);
    EXPECT_EQ(stored.first()->descrption(), QStringLiteral("Summer"));
    EXPECT_EQ(stored.first()->colorType(), QStringLiteral("al_sl_ys1_bg"));
}

TEST_F(AlbumFolderEditInfoControllerTest, ABlankTitleIsRefusedAndTheFormStays) {
    showHome();
    // Empty, spaces only, and spaces with a tab: each must count as blank.
    for (const QString& title : {QString(), QStringLiteral("   "), QStringLiteral(" \t ")}) {
        SCOPED_TRACE(title.toStdString());
        home->addButtonClicked();
        settle();
        auto* form = presentedScreen<AlbumFolderEditInfoController>();
        ASSERT_NE(form, nullptr);
        form->titleTextField()->setText(title);
        tap(form->saveButton());
        EXPECT_EQ(alertMessage(), QStringLiteral("Please enter a name for the album."));
        // Answers with the first button; this is asserted because the later steps need the alert
        // gone.
        ASSERT_TRUE(testsupport::answerAlert(0));
        settle();
        EXPECT_EQ(presentedScreen<AlbumFolderEditInfoController>(), form);
        // The refused title stays in the field as typed.
        EXPECT_EQ(form->titleTextField()->text(), title);
        tap(form->backButton());
        settle();
        EXPECT_EQ(home->presentedViewController(), nullptr);
    }
    // None of the three attempts reached the store.
    EXPECT_TRUE(testsupport::storedAlbumTitles().isEmpty());
}

TEST_F(AlbumFolderEditInfoControllerTest, AFailedCreateShowsAnErrorAndKeepsWhatWasTyped) {
    showHome();
    // The store refuses every new album until the trigger goes.
    ASSERT_TRUE(AlbumDBService::sharedAlbumDBService().executeNonQuery(
        QStringLiteral("create trigger refuse_album before insert on trevask_category "
                       "begin select raise(abort, 'refused by the test'); end")));
    home->addButtonClicked();
    settle();
    auto* form = presentedScreen<AlbumFolderEditInfoController>();
    ASSERT_NE(form, nullptr);
    form->titleTextField()->setText(QStringLiteral("Garden"));
    form->descriptionTextView()->setText(QStringLiteral("Roses"));
    // Counts posts of the home reload notification; the observer lives until the test ends, so it
    // also sees the later successful save.
    int reloads = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, QStringLiteral("NOTIFICATION_RELOAD_HOME_ALBUMS"),
        [&reloads](const platform::Notification&) { ++reloads; });
    {
        // The capture covers only the refused save.
        LogCapture log;
        tap(form->saveButton());
    }
    EXPECT_EQ(alertMessage(), QStringLiteral("The album could not be saved. Please try again."));
    ASSERT_TRUE(testsupport::answerAlert(0));
    settle();
    EXPECT_EQ(presentedScreen<AlbumFolderEditInfoController>(), form);
    EXPECT_EQ(form->titleTextField()->text(), QStringLiteral("Garden"));
    EXPECT_EQ(form->descriptionTextView()->text(), QStringLiteral("Roses"));
    EXPECT_TRUE(testsupport::storedAlbumTitles().isEmpty());
    // A failed create sends no reload notification.
    EXPECT_EQ(reloads, 0);

    // Once the store takes it, the same form saves what the user typed.
    ASSERT_TRUE(AlbumDBService::sharedAlbumDBService().executeNonQuery(
        QStringLiteral("drop trigger refuse_album")));
    // The same form is saved again after the trigger is dropped.
    tap(form->saveButton());
    settle();
    EXPECT_EQ(testsupport::storedAlbumTitles(), QStringList{QStringLiteral("Garden")});
    EXPECT_EQ(home->presentedViewController(), nullptr);
    // Exactly one reload, from the successful save.
    EXPECT_EQ(reloads, 1);
}

TEST_F(AlbumFolderEditInfoControllerTest, EditingFromTheListChangesTheAlbumOnlyOnSave) {
    // The album is locked with a password first, to show that editing its title and colour keeps
    // both.
    auto album = testsupport::createAlbum(QStringLiteral("Pets"));
    album->setIsLock(true);
    album->setPass(QStringLiteral("secret"));
    ASSERT_TRUE(AlbumService().updateAlbumOfCategory(album));
    showHome();
    home->editButtonClicked();
    settle();
    auto* editor = presentedScreen<AlbumFolderSortController>();
    ASSERT_NE(editor, nullptr);
    // Holds the home screen's own album object, to check afterwards that the form never changed
    // it.
    const std::shared_ptr<AlbumFolderDO> shown = home->albumFolders()->first();

    // The first pass leaves without saving, so the second pass opens the album still stored as
    // "Pets" with its first colour.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "left without saving");
        auto* cell = editor->tableView()->cellForRowAtIndexPath({0, 0});
        ASSERT_NE(cell, nullptr);
        // The first button found in the row's cell is taken as its edit button.
        platform::Button* edit = testsupport::findViewsOfType<platform::Button>(cell).value(0);
        ASSERT_NE(edit, nullptr);
        tap(edit);
        settle();
        auto* form = qobject_cast<AlbumFolderEditInfoController*>(
            editor->navigationController()->topViewController());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->titleLabel()->text(), QStringLiteral("Edit Album"));
        EXPECT_EQ(form->backButton()->imageForState(platform::ControlState::Normal),
                  art(QStringLiteral("AlbumBrowser/al_fh_btn")));
        EXPECT_EQ(form->titleTextField()->text(), QStringLiteral("Pets"));

        // A colour pick moves the tick at once; nothing is stored before Save.
        tap(form->tableView()->cellForRowAtIndexPath({0, 1}));
        settle();
        auto* colours = qobject_cast<AlbumFolderStyleSelectController*>(
            editor->navigationController()->topViewController());
        ASSERT_NE(colours, nullptr);
        const int third = colours->indexOfColor(QStringLiteral("al_sl_ys3_bg"));
        // Guards against a negative index when the colour is not in the list.
        ASSERT_GE(third, 0);
        // Scrolls the row to the middle without animation before the cell is fetched, so the tap
        // lands on a row in view.
        colours->tableView()->scrollToRowAtIndexPathAtScrollPositionAnimated(
            {0, third}, platform::TableViewScrollPosition::Middle, false);
        settle();
        tap(colours->tableView()->cellForRowAtIndexPath({0, third}));
        EXPECT_EQ(colours->tableView()->cellForRowAtIndexPath({0, third})->accessoryType(),
                  platform::TableViewCellAccessoryType::Checkmark);
        // The form's style image follows the pick at once, before anything is saved.
        EXPECT_EQ(form->styleImageView()->image(),
                  art(QStringLiteral("AlbumBrowser/al_sl_ys3_bg_s")));
        tap(colours->backButton());
        settle();
        form->titleTextField()->setText(QStringLiteral("Cats"));
        tap(save ? form->saveButton() : form->backButton());
        settle();
        // Save and Back both return to the sort list.
        EXPECT_EQ(editor->navigationController()->topViewController(), editor);

        const auto stored =
            AlbumDBService::sharedAlbumDBService().getAllCategoryAlbumsWithPhotos(false).first();
        EXPECT_EQ(stored->albumTitle(), save ? QStringLiteral("Cats") : QStringLiteral("Pets"));
        EXPECT_EQ(stored->colorType(),
                  save ? QStringLiteral("al_sl_ys3_bg") : QStringLiteral("al_sl_ys1_bg"));
        // Lock and password survive both passes.
        EXPECT_TRUE(stored->isLock());
        EXPECT_EQ(stored->pass(), QStringLiteral("secret"));
        // The home screen's object keeps "Pets" even after the save.
        EXPECT_EQ(shown->albumTitle(), QStringLiteral("Pets")) << "the opener's album is untouched";
    }
}

TEST_F(AlbumFolderEditInfoControllerTest, TheKeyboardBarLeavesBothRowsInSightWhileTyping) {
    showHome();
    tapAddAlbumTile();
    auto* form = presentedScreen<AlbumFolderEditInfoController>();
    ASSERT_NE(form, nullptr);
    // The bar rests on a 216-point keyboard at the foot of the 480-point screen.
    constexpr qreal kBarTop = 480 - 216 - 40;
    for (platform::View* input : std::initializer_list<platform::View*>{
             form->titleTextField(), form->descriptionTextView()}) {
        tap(input);
        settle();
        const QRectF bar =
            form->keyboardTabbar()->convertRectToView(form->keyboardTabbar()->bounds(), nullptr);
        // Converting to a null view gives window coordinates, where the bar's top must be 224.
        ASSERT_EQ(bar.top(), kBarTop);
        // Both row bottoms, in window coordinates, must sit at or above the bar's top.
        for (int row = 0; row < 2; ++row) {
            platform::TableViewCell* cell = form->tableView()->cellForRowAtIndexPath({0, row});
            ASSERT_NE(cell, nullptr);
            EXPECT_LE(cell->convertRectToView(cell->bounds(), nullptr).bottom(), bar.top())
                << "row " << row;
        }
        // Cancelling closes the keyboard before the next input is tapped.
        testsupport::tap(form->keyboardTabbar()->cancelButton());
        settle();
    }
}

}  // namespace
