/*
 * Drives the home screen inside a test window. showHome() puts a HomeController under a
 * NavigationController with a hidden bar, makes that the window's root and settles the event loop.
 * The tests then tap buttons and tiles and check which screen was presented, pushed or shown as a
 * sheet by the modal manager. The home screen looks its screens up by name in ClassRegistry, so
 * the tests register their own classes under those names. Albums and photos are filed through
 * AlbumService into the database reopened in SetUp. Because the registry, application delegate and
 * modal manager are singletons, TearDown resets them all.
 */
#include "album/home/HomeController.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "album/browser/AlbumImageBrowserController.h"
#include "album/edit/AlbumFolderEditInfoController.h"
#include "album/edit/AlbumFolderSortController.h"
#include "album/edit/PubEntranceViewController.h"
#include "album/home/AlbumHomeGridStyleButtonItemView.h"
#include "album/home/AlbumHomeGridStyleView.h"
#include "album/home/AlbumItemPage.h"
#include "album/store/AlbumService.h"
#include "app/PelmoraAppDelegate.h"
#include "factory/editor/FactoryViewController.h"
#include "jigsaw/screen/QmvMultiImagePicker.h"
#include "platform/core/Application.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "shell/lock/SecurityViewController.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubFactoryDO.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PubLoadingView.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "support/AlertHelpers.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/ScreenStandIns.h"
#include "support/UiHelpers.h"

using platform::ClassRegistry;
using platform::NavigationController;
using platform::ViewController;
using testsupport::CollageStandIn;
using testsupport::EditorStandIn;
using testsupport::registerStandIn;

namespace {

// TearDown unregisters every name listed here, so any screen name a test registers must appear in
// this list, or it stays registered for every later test in the process.
const QStringList kScreenNames = {
    QStringLiteral("PubSettingController"),
    QStringLiteral("AlbumFolderSortController"),
    QStringLiteral("AlbumFolderEditInfoController"),
    QStringLiteral("iPhoneCommunicationTabController"),
    QStringLiteral("PubShareController"),
    QStringLiteral("PubEntranceViewController"),
    QStringLiteral("AlbumImageBrowserController"),
    QStringLiteral("FactoryViewController"),
    QStringLiteral("PhotoJigsawViewController"),
};

// The browser as the home screen opens it, but without loading the album when it appears, so the
// loading overlay it would remove stays for the test to see.
class BrowserStandIn : public AlbumImageBrowserController {
public:
    // Calls the base ViewController's viewDidAppear directly and skips
    // AlbumImageBrowserController's own override.
    void viewDidAppear(bool animated) override { ViewController::viewDidAppear(animated); }
};

class HomeControllerTest : public testsupport::UiTest {
protected:
    // The factory object is replaced too, because quick edit and the editor read and write
    // currentEditingCOImage on it.
    void SetUp() override {
        UiTest::SetUp();
        BaseMgrService reopen;  // seeds this test's database
        PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
        cache.setRuntimeStatusDO(std::make_shared<RuntimeStatusDO>());
        cache.setSettingDO(std::make_shared<PubSettingDO>());
        cache.setFactoryDO(std::make_shared<PubFactoryDO>());
    }
    // The delegate and the modal manager's current controller are cleared before UiTest::TearDown,
    // so no singleton keeps pointing at this test's window or screens.
    void TearDown() override {
        // The registry outlives the test: leave every screen unavailable again.
        testsupport::unregisterScreens(kScreenNames);
        platform::Application::sharedApplication().setDelegate(nullptr);
        PubPresentModalMng::sharedPubPresentModalMng().removeCurController();
        UiTest::TearDown();
    }

    // Each call builds a new home and navigation controller and overwrites both members. Loops
    // that call it again clear the window's root and delete the previous navigation first.
    void showHome() {
        home = new HomeController;
        navigation = new NavigationController(home, window());
        navigation->setNavigationBarHidden(true);
        window()->setRootViewController(navigation);
        testsupport::settle();
    }

    // Uses EXPECT_TRUE because gtest's ASSERT macros cannot be used in a function that returns a
    // value. On failure the album is returned anyway.
    std::shared_ptr<AlbumFolderDO> createAlbum(const QString& title) {
        auto album = std::make_shared<AlbumFolderDO>();
        album->setAlbumTitle(title);
        EXPECT_TRUE(AlbumService().createAlbumOfCategory(album));
        return album;
    }
    // A 64 x 48 dark cyan image with its top-left 32 x 24 quarter painted yellow, wrapped as a
    // COImage's origin image.
    static std::shared_ptr<COImage> picture() {
        QImage image(QSize(64, 48), QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QPainter(&image).fillRect(0, 0, 32, 24, Qt::yellow);
        auto photo = COImage::create();
        photo->setOriginImage(image);
        return photo;
    }

    // The filled tiles, keyed by the album title they show.
    QHash<QString, AlbumHomeGridStyleButtonItemView*> shownTiles() const {
        QHash<QString, AlbumHomeGridStyleButtonItemView*> tiles;
        // Only pages in the visible item pool are walked, so tiles on pages not built yet are
        // absent. A repeated title keeps the last tile inserted under it.
        for (AlbumItemPage* page : home->albumItemView()->visiableItemPool()) {
            for (AlbumItemButton* item : page->itemPool()) {
                auto* tile = qobject_cast<AlbumHomeGridStyleButtonItemView*>(item);
                if (tile && !tile->view()->isHidden() && !tile->name().isEmpty()) {
                    tiles.insert(tile->name(), tile);
                }
            }
        }
        return tiles;
    }
    // A screen presented inside its own NavigationController is named by its top view controller;
    // a null controller gives an empty name.
    static QString presentedName(ViewController* presented) {
        if (auto* nav = qobject_cast<NavigationController*>(presented)) {
            return nav->topViewController() ? nav->topViewController()->objectName() : QString();
        }
        return presented ? presented->objectName() : QString();
    }
    // Loads the themed image under the given name, so tile placeholders can be compared with the
    // art the style manager serves.
    static QImage art(const QString& name) {
        return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
    }

    HomeController* home = nullptr;
    NavigationController* navigation = nullptr;
};

TEST_F(HomeControllerTest, ShowsTheStoredAlbumsAndRereadsThemOnTheReloadNotification) {
    auto trips = createAlbum(QStringLiteral("Trips"));
    createAlbum(QStringLiteral("Empty"));
    ASSERT_TRUE(AlbumService().importPhotoIntoAlbum(picture(), trips));
    showHome();

    EXPECT_EQ(home->numberOfItems(), 4);  // promotion, two albums, "Add Album"
    auto tiles = shownTiles();
    ASSERT_TRUE(tiles.contains(QStringLiteral("Trips")));
    ASSERT_TRUE(tiles.contains(QStringLiteral("Empty")));
    EXPECT_EQ(tiles.value(QStringLiteral("Empty"))->photoImage(),
              art(QStringLiteral("Home/ma_dt_bg")));
    EXPECT_FALSE(home->coImageForAlbum(*home->albumFolders()->at(1))->loadingImage());
    // The cover arrives from the background and refills the tile.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !shownTiles().value(QStringLiteral("Trips"))->photoImage().isNull(); },
        10000));
    // The count label shows the number of photos in the album, here the one imported.
    EXPECT_EQ(shownTiles().value(QStringLiteral("Trips"))->countLabel()->text(),
              QStringLiteral("1"));

    // The home screen rereads the store only on the notification. With a third album the count
    // becomes 5: the promotion, three albums and the add tile.
    createAlbum(QStringLiteral("Garden"));
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("NOTIFICATION_RELOAD_HOME_ALBUMS"));
    EXPECT_EQ(home->numberOfItems(), 5);
    EXPECT_TRUE(shownTiles().contains(QStringLiteral("Garden")));
}

// Uses its own Window at scale 1.0 instead of the fixture's window, so the test can watch a window
// that has not drawn a frame yet.
TEST_F(HomeControllerTest, CoversAreLoadedOnceTheWindowHasDrawnItsFirstFrame) {
    auto trips = createAlbum(QStringLiteral("Trips"));
    ASSERT_TRUE(AlbumService().importPhotoIntoAlbum(picture(), trips));
    platform::Window fresh(1.0);
    home = new HomeController;
    navigation = new NavigationController(home, &fresh);
    fresh.setRootViewController(navigation);
    // The cover object already exists before the window is shown; the checks below watch that same
    // object fill in.
    const std::shared_ptr<COImage> cover = home->coImageForAlbum(*home->albumFolders()->at(0));
    ASSERT_NE(cover, nullptr);
    EXPECT_FALSE(cover->loadingImage()) << "waits for the first frame";

    fresh.show();
    // Both waits poll for up to 10000 ms: first until the window reports its first frame, then
    // until the cover's icon image has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.hasDrawnFirstFrame(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cover->iconImage().isNull(); }, 10000));
    // The root is cleared before navigation is deleted, and both happen before the local window
    // goes out of scope at the end of the test.
    fresh.setRootViewController(nullptr);
    delete navigation;
}

TEST_F(HomeControllerTest, AnAlbumOpensBehindTheLockOnlyWhileTheLockIsOn) {
    registerStandIn<BrowserStandIn>(QStringLiteral("AlbumImageBrowserController"));
    createAlbum(QStringLiteral("Private"));
    // The same album is opened with the lock off and then on. The runtime status is replaced each
    // round, so needLock set by the first round cannot decide the second.
    for (const bool lockOn : {false, true}) {
        SCOPED_TRACE(lockOn ? "lock on" : "lock off");
        PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
        cache.setRuntimeStatusDO(std::make_shared<RuntimeStatusDO>());
        if (lockOn) {
            // The lock counts as on only when the setting holds both a protect password and the
            // has-protect flag.
            ASSERT_TRUE(cache.settingDO()->setProtectPass(QStringLiteral("1234")));
            ASSERT_TRUE(cache.settingDO()->setHasPassProtect(true));
        }
        PelmoraAppDelegate application(window());
        // The application delegate is registered so the home screen can reach its security view
        // controller when the lock is on.
        platform::Application::sharedApplication().setDelegate(&application);
        showHome();

        AlbumHomeGridStyleButtonItemView* tile = shownTiles().value(QStringLiteral("Private"));
        ASSERT_NE(tile, nullptr);
        // A locked album's tile shows the lock art in place of its cover.
        EXPECT_EQ(tile->photoImage() == art(QStringLiteral("Home/ma_st_bg")), lockOn);
        testsupport::tap(tile->frameButton());
        testsupport::settle();

        EXPECT_EQ(home->albumForBrowse(), home->albumFolders()->at(0));
        // needLock is expected to be true after opening the album whether or not the lock is on.
        EXPECT_TRUE(cache.runtimeStatusDO()->needLock());
        EXPECT_EQ(presentedName(home->presentedViewController()),
                  QStringLiteral("AlbumImageBrowserController"));
        SecurityViewController* lock = application.securityViewController();
        EXPECT_EQ(lock != nullptr, lockOn);
        if (lock) {
            // With the lock on, the lock's view sits inside the presented browser's view, so the
            // album stays covered until it is unlocked.
            EXPECT_TRUE(lock->view()->isDescendantOfView(home->presentedViewController()->view()));
        }
        // Without the lock the album loads under the overlay, which the browser removes.
        PubLoadingView& loading = PubLoadingView::sharedPubLoadingView();
        EXPECT_EQ(testsupport::isShown(&loading), !lockOn);
        // The overlay and the window root are cleared each round, so the second round starts
        // without the first round's overlay or screens.
        loading.dismissLoadingViewWithMessage();
        window()->setRootViewController(nullptr);
        delete navigation;
        // The local delegate dies at the end of the loop body, so it is unregistered before then.
        platform::Application::sharedApplication().setDelegate(nullptr);
    }
}

TEST_F(HomeControllerTest, TheAddAlbumTileShowsOnlyBelowTheAlbumLimit) {
    registerStandIn<AlbumFolderEditInfoController>(QStringLiteral("AlbumFolderEditInfoController"));
    registerStandIn<BrowserStandIn>(QStringLiteral("AlbumImageBrowserController"));
    PelmoraAppDelegate application(window());
    platform::Application::sharedApplication().setDelegate(&application);
    // The counter survives both rounds, so the second round adds just one album to the 23 from the
    // first.
    int created = 0;
    for (const int albums : {23, 24}) {
        SCOPED_TRACE(albums);
        while (created < albums) {
            createAlbum(QStringLiteral("Album %1").arg(created++));
        }
        showHome();
        // 24 is the album limit this test checks: at 24 albums the add tile is gone.
        const bool withAdd = albums < 24;
        // Both ways 25 items on five pages: the promotion, the albums and, below 24, "Add Album".
        EXPECT_EQ(home->numberOfItems(), 25);
        AlbumHomeGridStyleView* itemView = home->albumItemView();
        ASSERT_EQ(itemView->visiableItemPool().size(), 5);
        // Scrolls to page index 4, taking each page as 320 points wide. Item 24 opening that page
        // means each of the first four pages holds six items.
        itemView->scrollView()->setContentOffset(QPointF(4 * 320, 0));
        testsupport::settle();

        // Item 24 opens the last page and nothing follows it.
        const QList<AlbumItemButton*>& lastPage = itemView->visiableItemPool().at(4)->itemPool();
        auto* last = qobject_cast<AlbumHomeGridStyleButtonItemView*>(lastPage.at(0));
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(testsupport::isShown(last->view()));
        for (int position = 1; position < lastPage.size(); ++position) {
            EXPECT_FALSE(testsupport::isShown(lastPage.at(position)->view())) << position;
        }
        EXPECT_EQ(last->name(), withAdd ? QStringLiteral("Add Album") : QStringLiteral("Album 23"));
        // The add tile hides its count label, while an album tile shows one.
        EXPECT_EQ(last->countLabel()->isHidden(), withAdd);

        // Tapping the add tile opens the album edit screen, and tapping the last album opens the
        // browser on that album, the 24th in albumFolders().
        testsupport::tap(last->frameButton());
        testsupport::settle();
        EXPECT_EQ(presentedName(home->presentedViewController()),
                  withAdd ? QStringLiteral("AlbumFolderEditInfoController")
                          : QStringLiteral("AlbumImageBrowserController"));
        if (!withAdd) {
            EXPECT_EQ(home->albumForBrowse(), home->albumFolders()->at(23));
        }
        // Opening the browser shows the loading overlay, which would otherwise stay up into the
        // next round.
        PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
        window()->setRootViewController(nullptr);
        delete navigation;
    }
    platform::Application::sharedApplication().setDelegate(nullptr);
}

TEST_F(HomeControllerTest, QuickEditAsksToContinueOnlyWithATemporaryPhoto) {
    registerStandIn<PubEntranceViewController>(QStringLiteral("PubEntranceViewController"));
    registerStandIn<EditorStandIn>(QStringLiteral("FactoryViewController"));
    struct Case {
        const char* name;
        bool withTempPhoto;
        int answer;  // -1: no question expected
        const char* opened;
    };
    const Case cases[] = {
        {"no temporary photo", false, -1, "PubEntranceViewController"},
        {"continue", true, 0, "FactoryViewController"},
        {"start anew", true, 1, "PubEntranceViewController"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every temporary photo is deleted first, so each case starts with none and tempID names
        // the only one.
        for (const auto& photo : AlbumDBService::sharedAlbumDBService().getAllTempPhotos()) {
            ASSERT_TRUE(AlbumService().deletePhoto(photo));
        }
        int tempID = 0;
        if (c.withTempPhoto) {
            ASSERT_TRUE(AlbumService().importTempPhoto(picture()));
            tempID = AlbumDBService::sharedAlbumDBService().getAllTempPhotos().first()->pID();
        }
        showHome();
        // Clears any sheet left over from showing the home screen, so curController below reflects
        // only the quick-edit tap.
        PubPresentModalMng::sharedPubPresentModalMng().removeCurController();
        // The answer is queued before the tap because the question is asked during it. The "no
        // temporary photo" case queues nothing, since no question is expected.
        if (c.answer >= 0) {
            testsupport::answerAlertLater(c.answer);
        }
        testsupport::tap(home->quickEditButton());
        testsupport::settle();

        ViewController* sheet = PubPresentModalMng::sharedPubPresentModalMng().curController();
        // The editor is pushed onto the navigation stack, while the entrance screen is shown as a
        // sheet through the modal manager. Whichever is not home names what opened.
        const QString opened = navigation->topViewController() != home
                                   ? navigation->topViewController()->objectName()
                                   : (sheet ? sheet->objectName() : QString());
        EXPECT_EQ(opened, QString::fromLatin1(c.opened));
        const auto editing =
            PubDataObjectCache::sharedPubDataObjectCache().factoryDO()->currentEditingCOImage();
        // Answer 0 continues the earlier edit: the factory's editing image is the stored temporary
        // photo, with its modified image loaded and the photo kept in the store.
        if (c.answer == 0) {
            ASSERT_NE(editing, nullptr);
            EXPECT_EQ(editing->photo()->pID(), tempID);
            EXPECT_FALSE(editing->modifyImage().isNull());
            EXPECT_EQ(AlbumDBService::sharedAlbumDBService().getAllTempPhotos().size(), 1);
        }
        window()->setRootViewController(nullptr);
        delete navigation;
        // A fresh factory object keeps one case's editing image out of the next case.
        PubDataObjectCache::sharedPubDataObjectCache().setFactoryDO(
            std::make_shared<PubFactoryDO>());
    }
}

TEST_F(HomeControllerTest, APickedPhotoReplacesTheTemporaryPhotoAndOpensTheEditor) {
    registerStandIn<EditorStandIn>(QStringLiteral("FactoryViewController"));
    ASSERT_TRUE(AlbumService().importTempPhoto(picture()));
    // The earlier temporary photo's key is kept so the test can check below that its row is gone.
    const int earlierID = AlbumDBService::sharedAlbumDBService().getAllTempPhotos().first()->pID();
    // A later photo keeps the new temporary photo from reusing the earlier one's key.
    ASSERT_TRUE(AlbumService().importPhotoIntoAlbum(picture(), createAlbum(QStringLiteral("A"))));
    showHome();

    const auto picked = picture();
    // Calls the entrance screen's delegate method directly with a null entrance controller, as if
    // the user had just picked this photo.
    home->entranceViewControllerDidFinishPickingImage(nullptr, picked);
    testsupport::settle();

    const auto temps = AlbumDBService::sharedAlbumDBService().getAllTempPhotos();
    // Picking replaces the temporary photo: exactly one remains, it is the picked photo with its
    // new key, and the earlier key finds no row.
    ASSERT_EQ(temps.size(), 1);
    ASSERT_NE(picked->photo(), nullptr);
    EXPECT_EQ(temps.first()->pID(), picked->photo()->pID());
    EXPECT_EQ(AlbumDBService::sharedAlbumDBService().getPhotoByID(earlierID), nullptr);
    auto* editor = qobject_cast<EditorStandIn*>(navigation->topViewController());
    ASSERT_NE(editor, nullptr);
    // The editor on top holds the very COImage that was picked, and the factory's editing image
    // points at it too.
    EXPECT_EQ(editor->image, picked);
    EXPECT_EQ(PubDataObjectCache::sharedPubDataObjectCache().factoryDO()->currentEditingCOImage(),
              picked);
}

TEST_F(HomeControllerTest, ButtonsOpenTheirScreensOnceTheyExist) {
    struct Case {
        const char* screen;
        // The pointer to a HomeController member function is stored in the std::function, which
        // calls it on whichever home it is given.
        std::function<platform::Button*(HomeController*)> button;
        bool asSheet;
        std::function<void(const QString&)> registerScreen;
        // The home screen hands this screen its delegate: a screen of another class under its
        // name counts as none.
        bool typed;
    };
    // The settings, communication and share screens are registered as plain ViewController because
    // nothing is handed to them. The sort screen needs its own class because it is handed a
    // delegate.
    const Case cases[] = {
        {"PubSettingController", &HomeController::settingButton, false,
         &registerStandIn<ViewController>, false},
        {"AlbumFolderSortController", &HomeController::editAlbumButton, false,
         &registerStandIn<AlbumFolderSortController>, true},
        {"iPhoneCommunicationTabController", &HomeController::d2dButton, false,
         &registerStandIn<ViewController>, false},
        {"PubShareController", &HomeController::shareButton, true, &registerStandIn<ViewController>,
         false},
    };
    showHome();
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.screen);
        SCOPED_TRACE(c.screen);
        // For an untyped screen both rounds run unregistered. For a typed screen the second round
        // registers a plain ViewController under its name, which must still be turned down.
        for (const bool otherScreen : {false, c.typed}) {
            if (otherScreen) {
                registerStandIn<ViewController>(name);
            }
            LogCapture log;
            testsupport::tap(c.button(home));
            testsupport::settle();
            // Each refused tap logs "Not available yet: " followed by the screen name and presents
            // nothing, either modally or as a sheet.
            EXPECT_TRUE(log.contains(QStringLiteral("Not available yet: ") + name));
            EXPECT_EQ(home->presentedViewController(), nullptr);
            EXPECT_EQ(PubPresentModalMng::sharedPubPresentModalMng().curController(), nullptr);
        }
        c.registerScreen(name);
        testsupport::tap(c.button(home));
        testsupport::settle();
        // The share screen arrives as a modal-manager sheet, and the others as the home screen's
        // presented controller.
        ViewController* shown = c.asSheet
                                    ? PubPresentModalMng::sharedPubPresentModalMng().curController()
                                    : home->presentedViewController();
        EXPECT_EQ(presentedName(shown), name);
        // Both ways of showing a screen are undone after each case, so the next case starts from a
        // bare home screen.
        home->dismissModalViewControllerAnimated(false);
        PubPresentModalMng::sharedPubPresentModalMng().removeCurController();
        testsupport::settle();
    }
}

}  // namespace

namespace {

TEST_F(HomeControllerTest, PhotosWallPicksTwoToTenPhotosThenPushesTheCollageWithThem) {
    registerStandIn<CollageStandIn>(QStringLiteral("PhotoJigsawViewController"));
    showHome();
    // 720 x 720 pixels on a 640 x 960 pixel screen (the window at scale 2), else 360 x 360.
    const std::pair<qreal, QSizeF> limits[] = {{2, QSizeF(720, 720)}, {1, QSizeF(360, 360)}};
    QmvMultiImagePicker* picker = nullptr;
    // Scale 2 runs first, then scale 1. The picker is rebuilt on each tap, so limitedSize follows
    // the window scale at the time of the tap.
    for (const auto& [scale, limit] : limits) {
        window()->setScale(scale);
        testsupport::tap(home->jigButton());
        testsupport::settle();
        picker = home->picker();
        ASSERT_NE(picker, nullptr);
        // Every round requires at least 2 and at most 10 photos.
        EXPECT_EQ(picker->limitedMin(), 2u);
        EXPECT_EQ(picker->limitedMax(), 10u);
        EXPECT_EQ(picker->limitedSize(), limit);
        EXPECT_NE(navigation->presentedViewController(), nullptr);
        // Cancel: no collage.
        picker->pickerController()->cancel();
        testsupport::settle();
        EXPECT_EQ(navigation->presentedViewController(), nullptr);
        EXPECT_EQ(navigation->topViewController(), home);
    }

    const QList<QImage> photos{picture()->originImage(), picture()->originImage()};
    // The picker from the last round is passed back with two images, as if the user had finished
    // picking.
    home->multiImagePickerDidFinishLoadImages(picker, photos);
    testsupport::settle();
    auto* collage = qobject_cast<CollageStandIn*>(navigation->topViewController());
    ASSERT_NE(collage, nullptr);
    EXPECT_EQ(collage->images, photos);
}

// The editor and the collage screen are handed what they show: a screen of another class
// registered under their names would show without it, so it counts as none.
TEST_F(HomeControllerTest, TheEditorAndTheCollageOpenOnlyAsScreensThatTakeTheirPictures) {
    // Both open calls get the same pictures and COImage that handedOver checks against later.
    const QList<QImage> pictures{picture()->originImage(), picture()->originImage()};
    const auto picked = picture();
    struct Case {
        const char* screen;
        std::function<void(HomeController*)> open;
        std::function<void(const QString&)> registerScreen;
        // True when the shown screen holds what the home screen handed it.
        std::function<bool(ViewController*)> handedOver;
    };
    const Case cases[] = {
        {"FactoryViewController", [&](HomeController* h) { h->gotoFactoryWithImag(picked); },
         &registerStandIn<EditorStandIn>,
         [&](ViewController* shown) {
             auto* editor = qobject_cast<EditorStandIn*>(shown);
             return editor && editor->image == picked;
         }},
        {"PhotoJigsawViewController",
         [&](HomeController* h) { h->multiImagePickerDidFinishLoadImages(nullptr, pictures); },
         &registerStandIn<CollageStandIn>,
         [&](ViewController* shown) {
             auto* collage = qobject_cast<CollageStandIn*>(shown);
             return collage && collage->images == pictures;
         }},
    };
    showHome();
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.screen);
        // Each screen is first registered as a plain ViewController, which must be refused with
        // the log line, and then as its own class, which must be pushed holding what it was given.
        for (const bool rightType : {false, true}) {
            SCOPED_TRACE(QString(name + (rightType ? " as its own type" : " as another screen"))
                             .toStdString());
            if (rightType) {
                c.registerScreen(name);
            } else {
                registerStandIn<ViewController>(name);
            }
            LogCapture log;
            c.open(home);
            testsupport::settle();
            EXPECT_EQ(log.contains(QStringLiteral("Not available yet: ") + name), !rightType);
            if (rightType) {
                EXPECT_TRUE(c.handedOver(navigation->topViewController()));
                // Popping back to home leaves the next round's check of the top screen meaningful.
                navigation->popToRootViewControllerAnimated(false);
                testsupport::settle();
            } else {
                // A refused screen pushes nothing, so the home screen stays on top.
                EXPECT_EQ(navigation->topViewController(), home);
            }
        }
    }
}

TEST_F(HomeControllerTest, QuickEditHandsThePhotoToTheEditor) {
    // Registers the real editor class rather than a test class, so this checks what the real
    // screen shows. TearDown unregisters it because its name is in kScreenNames.
    ClassRegistry::registerClass<FactoryViewController>(QStringLiteral("FactoryViewController"));
    ASSERT_TRUE(AlbumService().importTempPhoto(picture()));
    showHome();
    // Answer 0 continues the earlier edit with the stored temporary photo.
    testsupport::answerAlertLater(0);  // continue the earlier edit
    testsupport::tap(home->quickEditButton());
    testsupport::settle();

    auto* editor = qobject_cast<FactoryViewController*>(navigation->topViewController());
    ASSERT_NE(editor, nullptr);
    const auto editing =
        PubDataObjectCache::sharedPubDataObjectCache().factoryDO()->currentEditingCOImage();
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(editor->image(), editing);
    // The editor's preview shows the editing image's preview image, not its origin image.
    EXPECT_EQ(editor->previewImageView()->image(), editing->previewImage());
    EXPECT_TRUE(editor->saveButton()->isEnabled());  // a temporary photo
    // The root is cleared before the navigation controller that holds the editor is deleted.
    window()->setRootViewController(nullptr);
    delete navigation;
}

}  // namespace

TEST_F(HomeControllerTest, ThePromotionOffersTheStorePageOfTheBuildSettingWhenTheAppIsMissing) {
    // Only the text is compared: the test checks that the URL opened equals the one set in the
    // environment.
    const QByteArray storePage = "https://store.test.example/app/photo-sharing";
    // The setting the build declares, pointed elsewhere by its environment variable.
    struct StorePageSetting {
        // qgetenv gives a null QByteArray when the variable is unset. The destructor uses that to
        // unset it again, instead of leaving it set to an empty value, even when an assertion ends
        // the test early.
        QByteArray previous = qgetenv("PELMORA_QUIVRA_STORE_URL");
        explicit StorePageSetting(const QByteArray& value) {
            qputenv("PELMORA_QUIVRA_STORE_URL", value);
        }
        ~StorePageSetting() {
            if (previous.isNull()) {
                qunsetenv("PELMORA_QUIVRA_STORE_URL");
            } else {
                qputenv("PELMORA_QUIVRA_STORE_URL", previous);
            }
        }
    } setting(storePage);
    platform::Application& application = platform::Application::sharedApplication();
    // The other app's URL must not open, so the promotion tap asks whether to visit the store
    // page.
    ASSERT_FALSE(application.canOpenURL(QUrl(QStringLiteral("QUIVRA:DornvaleNew"))));
    // Answer 0 is Cancel and opens nothing; answer 1 is OK and opens exactly the store page from
    // the environment.
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer == 1 ? "OK" : "Cancel");
        showHome();
        // openedURLs() keeps every URL opened in the process, so only those opened after this
        // snapshot are compared.
        const qsizetype openedBefore = application.openedURLs().size();
        AlbumHomeGridStyleView* itemView = home->albumItemView();
        ASSERT_FALSE(itemView->visiableItemPool().isEmpty());
        // The promotion is the first item on the first page.
        auto* promotion = qobject_cast<AlbumHomeGridStyleButtonItemView*>(
            itemView->visiableItemPool().at(0)->itemPool().at(0));
        ASSERT_NE(promotion, nullptr);
        testsupport::answerAlertLater(answer);
        testsupport::tap(promotion->frameButton());
        testsupport::settle();

        const QList<QUrl> opened = application.openedURLs().mid(openedBefore);
        EXPECT_EQ(opened,
                  answer == 1 ? QList<QUrl>{QUrl(QString::fromLatin1(storePage))} : QList<QUrl>{});
        window()->setRootViewController(nullptr);
        delete navigation;
    }
}
