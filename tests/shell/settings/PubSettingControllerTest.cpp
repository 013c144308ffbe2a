/*
 * Drives the settings screen through its table, as a user would. The lock switch opens
 * SecurityViewController to set, change or remove a password, and the privacy section grows to two
 * rows while the lock is on. Photo size and album options are picked in
 * PubSettingItemSelectController lists, and the version screen is opened from the info section.
 * SetUp puts fresh setting, album and runtime status records into the shared cache and counts
 * reload notifications; open() must run before any helper that uses settings or navigation.
 */
#include "shell/settings/PubSettingController.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/CredentialStore.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "shell/lock/PasswordInputView.h"
#include "shell/lock/SecurityViewController.h"
#include "shell/settings/PubSettingCell.h"
#include "shell/settings/PubSettingItemSelectController.h"
#include "shell/settings/PubSettingVersionsController.h"
#include "shell/storage/AlbumSettingDO.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "support/AlertHelpers.h"
#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::IndexPath;
using platform::TableView;
using testsupport::settle;

namespace {

class PubSettingControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
        cache.setSettingDO(std::make_shared<PubSettingDO>());
        cache.setAlbumSettingDO(std::make_shared<AlbumSettingDO>());
        cache.setRuntimeStatusDO(std::make_shared<RuntimeStatusDO>());
        // Each lock change that succeeds posts this notification once, so reloads shows how many
        // changes took effect.
        platform::NotificationCenter::defaultCenter().addObserver(
            &m_observer, QStringLiteral("NOTIFICATION_RELOAD_HOME_ALBUMS"),
            [this](const platform::Notification&) { ++reloads; });
    }

    // Opens the screen as the home screen does: at the root of a navigation controller shown
    // modally.
    void open() {
        // The settings screen is the root of a navigation controller presented on a shown root, so
        // lists are pushed onto navigation and the lock screen is presented on it.
        root = showRoot(new platform::ViewController);
        settings = new PubSettingController;
        navigation = new platform::NavigationController(settings);
        root->presentModalViewControllerAnimated(navigation, false);
        settle();
    }

    TableView* table() const { return settings->tableview(); }
    int privacyRows() const {
        return table()->numberOfRowsInSection(PubSettingController::PrivacySection);
    }
    // Scrolls the row to the middle and settles first, so the row is on screen before its cell is
    // fetched.
    PubSettingCell* cell(int section, int row) const {
        table()->scrollToRowAtIndexPathAtScrollPositionAnimated(
            {section, row}, platform::TableViewScrollPosition::Middle, false);
        settle();
        return qobject_cast<PubSettingCell*>(table()->cellForRowAtIndexPath({section, row}));
    }
    void tapRow(int section, int row) {
        // Privacy row 0 is the lock row, which the controller keeps as passCell, so it is tapped
        // directly rather than looked up through cell().
        platform::TableViewCell* shown = section == PubSettingController::PrivacySection && row == 0
                                             ? settings->passCell()
                                             : cell(section, row);
        ASSERT_NE(shown, nullptr);
        testsupport::tap(shown);
        settle();
    }
    SecurityViewController* lockScreen() const {
        return qobject_cast<SecurityViewController*>(navigation->presentedViewController());
    }
    // Types the digits on the lock screen shown.
    void enter(const QString& digits) {
        ASSERT_NE(lockScreen(), nullptr);
        testsupport::typeText(window(), digits);
        settle();
    }
    void cancelLockScreen() {
        ASSERT_NE(lockScreen(), nullptr);
        platform::View* cancel =
            testsupport::findViewWithText(lockScreen()->currentInputView(), "Cancel");
        ASSERT_NE(cancel, nullptr);
        testsupport::tap(cancel);
        settle();
    }
    void toggleLock() {
        testsupport::tap(settings->passCellSwitch());
        settle();
    }
    // Returns null when the tap did not push a list screen.
    PubSettingItemSelectController* openList(int section, int row) {
        tapRow(section, row);
        return qobject_cast<PubSettingItemSelectController*>(navigation->topViewController());
    }
    static QStringList listTitles(PubSettingItemSelectController* list) {
        QStringList titles;
        TableView* rows = list->tableView();
        for (int row = 0; row < rows->numberOfRowsInSection(0); ++row) {
            titles << rows->cellForRowAtIndexPath({0, row})->textLabel()->text();
        }
        return titles;
    }
    static PubSettingDO& setting() {
        return *PubDataObjectCache::sharedPubDataObjectCache().settingDO();
    }
    // Whether a password was entered during this run, kept in the runtime status record and
    // separate from the stored lock.
    static bool passwordEntered() {
        return PubDataObjectCache::sharedPubDataObjectCache()
            .runtimeStatusDO()
            ->hasInputedPassword();
    }

    platform::ViewController* root = nullptr;
    PubSettingController* settings = nullptr;
    platform::NavigationController* navigation = nullptr;
    QObject m_observer;
    int reloads = 0;
};

// Turning the lock on asks for a new password twice; changing it asks for the old one and then the
// new one twice; turning it off asks to verify once. Each of the three changes posts one reload.
TEST_F(PubSettingControllerTest, LockGoesOnIsChangedAndGoesOff) {
    open();
    EXPECT_EQ(settings->title(), "Settings");
    EXPECT_FALSE(settings->passCellSwitch()->isOn());
    EXPECT_EQ(privacyRows(), 1);

    toggleLock();
    ASSERT_NE(lockScreen(), nullptr);
    EXPECT_EQ(lockScreen()->passIntent(), SecurityPassStatus::NewPass);
    enter(QStringLiteral("1234"));
    enter(QStringLiteral("1234"));
    EXPECT_EQ(lockScreen(), nullptr);
    EXPECT_TRUE(setting().hasPassProtect());
    EXPECT_TRUE(setting().verifyProtectPass(QStringLiteral("1234")));
    EXPECT_TRUE(settings->passCellSwitch()->isOn());
    EXPECT_TRUE(passwordEntered());
    EXPECT_EQ(privacyRows(), 2);
    EXPECT_EQ(cell(PubSettingController::PrivacySection, 1)->nametitleLabel()->text(),
              "Change Password");
    EXPECT_EQ(reloads, 1);

    tapRow(PubSettingController::PrivacySection, 1);
    ASSERT_NE(lockScreen(), nullptr);
    EXPECT_EQ(lockScreen()->passIntent(), SecurityPassStatus::ModifyPass);
    enter(QStringLiteral("1234"));
    enter(QStringLiteral("5678"));
    enter(QStringLiteral("5678"));
    EXPECT_EQ(lockScreen(), nullptr);
    EXPECT_TRUE(setting().verifyProtectPass(QStringLiteral("5678")));
    EXPECT_TRUE(setting().hasPassProtect());
    EXPECT_EQ(reloads, 2);

    toggleLock();
    ASSERT_NE(lockScreen(), nullptr);
    EXPECT_EQ(lockScreen()->passIntent(), SecurityPassStatus::VerifyPass);
    enter(QStringLiteral("5678"));
    settle();
    EXPECT_EQ(lockScreen(), nullptr);
    EXPECT_FALSE(setting().hasPassProtect());
    EXPECT_FALSE(setting().hasProtectPass());
    EXPECT_FALSE(settings->passCellSwitch()->isOn());
    EXPECT_FALSE(passwordEntered());
    EXPECT_EQ(privacyRows(), 1);
    EXPECT_EQ(reloads, 3);
}

TEST_F(PubSettingControllerTest, CancellingTheLockScreenUndoesTheSwitch) {
    open();
    toggleLock();
    cancelLockScreen();
    EXPECT_FALSE(settings->passCellSwitch()->isOn());
    EXPECT_FALSE(setting().hasProtectPass());

    // Turns the lock on directly in the record and the switch, then reloads the table so the
    // change row appears, without going through the lock screen.
    ASSERT_TRUE(setting().setProtectPass(QStringLiteral("1234")));
    ASSERT_TRUE(setting().setHasPassProtect(true));
    settings->passCellSwitch()->setOn(true);
    table()->reloadData();
    toggleLock();  // off: asks for the password
    cancelLockScreen();
    EXPECT_TRUE(settings->passCellSwitch()->isOn());
    EXPECT_TRUE(setting().hasPassProtect());

    tapRow(PubSettingController::PrivacySection, 1);  // change, then cancel
    cancelLockScreen();
    EXPECT_TRUE(settings->passCellSwitch()->isOn());
    EXPECT_TRUE(setting().verifyProtectPass(QStringLiteral("1234")));
    // None of the cancelled steps posted a reload.
    EXPECT_EQ(reloads, 0);
}

TEST_F(PubSettingControllerTest, APasswordThatCannotBeStoredLeavesTheLockOff) {
    // A folder stands where the credential store's file goes (and where an unreadable one would
    // be kept aside), so no password can be written, whoever runs the test.
    const QString store = platform::CredentialStore::defaultFilePath();
    for (const QString& blocker : {store, store + QStringLiteral(".unreadable")}) {
        // A directory at each of the two paths stops the store from writing a file there.
        ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/held")));
    }
    open();
    toggleLock();
    enter(QStringLiteral("1234"));
    enter(QStringLiteral("1234"));
    // The password was confirmed but could not be stored, so the lock stays off, the privacy
    // section keeps one row, and an alert tells the user.
    EXPECT_FALSE(settings->passCellSwitch()->isOn());
    EXPECT_FALSE(setting().hasPassProtect());
    EXPECT_FALSE(passwordEntered());
    EXPECT_EQ(privacyRows(), 1);
    ASSERT_NE(testsupport::visibleAlert(), nullptr);
    EXPECT_EQ(testsupport::visibleAlert()->title(), "Password Not Saved");
    ASSERT_TRUE(testsupport::answerAlert(0));
}

TEST_F(PubSettingControllerTest, PhotoSizeIsChosenFromTheList) {
    setting().setPhotoSizePixel(0);  // reads as 1200
    open();
    EXPECT_EQ(cell(PubSettingController::PhotoSection, 0)->detailTextLabel()->text(), "1200 px");
    PubSettingItemSelectController* list = openList(PubSettingController::PhotoSection, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "Photo Size");
    // The sizes are listed from largest to smallest, so 1200 px is index 0 and 800 px is index 2.
    EXPECT_EQ(listTitles(list), (QStringList{"1200 px", "1000 px", "800 px", "500 px"}));
    EXPECT_EQ(list->currentSelectIndex(), 0);

    // Tapping a row stores its size at once and moves the checkmark, without closing the list.
    testsupport::tap(list->tableView()->cellForRowAtIndexPath({0, 2}));
    settle();
    EXPECT_EQ(setting().photoSizePixel(), 800);
    EXPECT_EQ(list->currentSelectIndex(), 2);
    EXPECT_EQ(list->tableView()->cellForRowAtIndexPath({0, 2})->accessoryType(),
              platform::TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(list->tableView()->cellForRowAtIndexPath({0, 0})->accessoryType(),
              platform::TableViewCellAccessoryType::None);
    EXPECT_EQ(navigation->topViewController(), list) << "the list stays open";

    navigation->popViewControllerAnimated(false);
    settle();
    // After going back, the row's detail shows the size just stored.
    EXPECT_EQ(cell(PubSettingController::PhotoSection, 0)->detailTextLabel()->text(), "800 px");
}

TEST_F(PubSettingControllerTest, AlbumDefaultsAreKept) {
    // Separate AlbumSettingDO instances read and write the same stored values, which is why a
    // temporary can set them here and read them back later. Sort type 7 matches no list entry, so
    // the detail is empty and nothing is selected.
    AlbumSettingDO().setAlbumSortType(7);  // names no sort type
    open();
    EXPECT_EQ(cell(PubSettingController::AlbumSection, 1)->detailTextLabel()->text(), "");
    PubSettingItemSelectController* sort = openList(PubSettingController::AlbumSection, 1);
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(listTitles(sort), (QStringList{"Title", "Date Created", "Date Modified", "Star"}));
    EXPECT_EQ(sort->currentSelectIndex(), -1);
    // Row 2 is Date Modified, stored as sort type 2.
    testsupport::tap(sort->tableView()->cellForRowAtIndexPath({0, 2}));
    navigation->popViewControllerAnimated(false);
    settle();

    PubSettingItemSelectController* style = openList(PubSettingController::AlbumSection, 0);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(listTitles(style), (QStringList{"Grid Style", "List Style"}));
    EXPECT_EQ(style->currentSelectIndex(), 0);
    // Row 1 is List Style, stored as view style 1.
    testsupport::tap(style->tableView()->cellForRowAtIndexPath({0, 1}));
    navigation->popViewControllerAnimated(false);
    settle();

    // Leaving with the bar button keeps what was chosen: a later screen and record read it.
    settings->backButtonClicked();
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(AlbumSettingDO().albumSortType(), 2);
    EXPECT_EQ(AlbumSettingDO().albumViewStyle(), 1);
    open();
    EXPECT_EQ(cell(PubSettingController::AlbumSection, 0)->detailTextLabel()->text(), "List Style");
    EXPECT_EQ(cell(PubSettingController::AlbumSection, 1)->detailTextLabel()->text(),
              "Date Modified");
}

// The version screen shows the app name and a non-empty detail on its row, which does nothing when
// tapped, while the web button opens the site.
TEST_F(PubSettingControllerTest, VersionScreenShowsTheVersionAndTheWebSite) {
    open();
    tapRow(PubSettingController::InfoSection, 0);
    auto* versions = qobject_cast<PubSettingVersionsController*>(navigation->topViewController());
    ASSERT_NE(versions, nullptr);
    EXPECT_EQ(versions->title(), "Version");
    EXPECT_EQ(versions->appNameLabel()->text(), "Pelmora");
    platform::TableViewCell* row = versions->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->detailTextLabel()->text().isEmpty());
    testsupport::tap(row);
    EXPECT_EQ(navigation->topViewController(), versions) << "the row does nothing";

    platform::Application& application = platform::Application::sharedApplication();
    // Only the links opened after this point are compared, so links opened earlier in the run do
    // not count.
    const qsizetype before = application.openedURLs().size();
    testsupport::tap(versions->httpButton());
    EXPECT_EQ(application.openedURLs().mid(before),
              QList<QUrl>{QUrl(QStringLiteral("https://www.pelmora.example/"))});
}

}  // namespace
