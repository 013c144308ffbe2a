/*
 * Drives the application delegate through launch, locking, URL hand-over, crash reporting and
 * termination, and checks what each step leaves behind. The fixture gives the shared data-object
 * cache a fresh runtime status record, builds the delegate over the test window, installs it as
 * the application's delegate, and counts home-album reload notifications. TearDown undoes each of
 * these, so the shared singletons start clean for the next test. Nearly every test calls launch()
 * first, because the root controller, the settings record and the lock all depend on it. The
 * editor fixture adds a handler for the "caller" scheme that records each answer URL, and it
 * clears the clipboard afterwards.
 */
#include "app/PelmoraAppDelegate.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

#include <stdexcept>

#include <gtest/gtest.h>

#include "album/home/HomeController.h"
#include "factory/editor/FacUndoService.h"
#include "factory/editor/FactoryViewController.h"
#include "platform/core/Application.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Sandbox.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/OfferWallClient.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "share/services/Pst.h"
#include "shell/handover/CallFromUrlUtil.h"
#include "shell/image/COImage.h"
#include "shell/lock/SecurityViewController.h"
#include "shell/storage/PubDBService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubFactoryDO.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// Every test gets a new delegate and a new status record. The fixture owns the delegate, which
// must outlive its registration with the application.
class PelmoraAppDelegateTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        BaseMgrService seed;
        // Replaces any status record an earlier test left behind, so the entered, need-lock and
        // check-anyway flags start from a default-constructed record.
        cache().setRuntimeStatusDO(std::make_shared<RuntimeStatusDO>());
        m_delegate = std::make_unique<PelmoraAppDelegate>(window());
        // Registered so that application-wide calls reach this delegate. TearDown clears the
        // registration before destroying it, so the application never holds a dangling delegate
        // pointer.
        platform::Application::sharedApplication().setDelegate(m_delegate.get());
        // Each reload posted under this name bumps m_reloads. The lock tests count one per unlock
        // and one per resign.
        platform::NotificationCenter::defaultCenter().addObserver(
            &m_observer, QStringLiteral("NOTIFICATION_RELOAD_HOME_ALBUMS"),
            [this](const platform::Notification&) { ++m_reloads; });
    }
    void TearDown() override {
        // Unregister first and destroy second, so nothing can reach the delegate between the two
        // steps.
        platform::Application::sharedApplication().setDelegate(nullptr);
        m_delegate.reset();
        // Run here so that a controller shown by a hand-over in this test is not carried into the
        // next one.
        CallFromUrlUtil::closeDisplayedCalledController();
        // The home screen hides the status bar; later tests expect it back.
        platform::Application::sharedApplication().setStatusBarHidden(false);
        UiTest::TearDown();
    }

    static PubDataObjectCache& cache() { return PubDataObjectCache::sharedPubDataObjectCache(); }
    static RuntimeStatusDO& status() { return *cache().runtimeStatusDO(); }
    // An ASSERT inside a helper only returns from the helper. After a failed launch the calling
    // test keeps running and fails on its own later checks.
    void launch() { ASSERT_TRUE(m_delegate->applicationDidFinishLaunchingWithOptions({})); }
    // Turns the lock on by storing a password and the protect flag. The unlock tests enter this
    // same 1234.
    static void switchLockOn() {
        ASSERT_TRUE(cache().settingDO()->setProtectPass(QStringLiteral("1234")));
        ASSERT_TRUE(cache().settingDO()->setHasPassProtect(true));
    }
    // An album screen presented over the home screen, as the album browser is.
    platform::ViewController* presentAlbumScreen() {
        // The caller never deletes this screen. Tests that use it after its dismissal hold it in a
        // QPointer, because it may be gone by then.
        auto* album = new platform::ViewController;
        m_delegate->rootController()->presentModalViewControllerAnimated(album, false);
        // Lets the presentation finish, so the album's view is in place under the root before any
        // password check runs.
        testsupport::settle();
        return album;
    }
    // Returns nullptr when no lock screen is up, so callers can compare the result directly.
    platform::View* lockView() const {
        SecurityViewController* lock = m_delegate->securityViewController();
        return lock ? lock->view() : nullptr;
    }

    std::unique_ptr<PelmoraAppDelegate> m_delegate;
    QObject m_observer;
    int m_reloads = 0;
};

TEST_F(PelmoraAppDelegateTest, LaunchShowsHomeUnderHiddenBarWithSettingsAndSharingRoot) {
    // Read before launch, so the later comparison counts only the requests that launch itself
    // causes.
    const int offerWallRequests = platform::OfferWallClient::sharedClient().connectionRequests();
    const std::shared_ptr<PubSettingDO> before = cache().settingDO();
    launch();

    platform::NavigationController* root = m_delegate->rootController();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(qobject_cast<HomeController*>(root->topViewController()), nullptr);
    EXPECT_TRUE(root->isNavigationBarHidden());
    EXPECT_EQ(window()->rootViewController(), root);
    EXPECT_EQ(Pst::currentHelper().rootViewController(), root);
    EXPECT_NE(cache().settingDO(), before);  // the settings row replaced the cache's own record
    EXPECT_NE(cache().hintViewController(), nullptr);
    EXPECT_FALSE(m_delegate->bgImageView()->image().isNull());
    EXPECT_TRUE(platform::AnalyticsClient::sharedClient().isSessionStarted());
    EXPECT_EQ(platform::OfferWallClient::sharedClient().connectionRequests(), offerWallRequests)
        << "the offer wall waits for the home screen to show";
    EXPECT_FALSE(m_delegate->locationManager()->isUpdatingLocation())
        << "so does the location source";
    // Before settling, no frame has been drawn, so the location source and the offer wall are both
    // still waiting. After settling, both have started, with exactly one offer-wall request.
    testsupport::settle();
    EXPECT_TRUE(window()->hasDrawnFirstFrame());
    EXPECT_TRUE(m_delegate->locationManager()->isUpdatingLocation());
    EXPECT_EQ(m_delegate->locationManager()->desiredAccuracy(),
              platform::LocationManager::kLocationAccuracyNearestTenMeters);
    EXPECT_EQ(platform::OfferWallClient::sharedClient().connectionRequests(),
              offerWallRequests + 1);
    // No position configured: the coordinate stays {0, 0}.
    EXPECT_EQ(m_delegate->location(), (platform::LocationCoordinate2D{0, 0}));
}

// With the settings table emptied, launch keeps the cache's default record, logs the missing row
// and still builds the root.
TEST_F(PelmoraAppDelegateTest, LaunchKeepsTheDefaultsWithoutASettingsRow) {
    PubDBService db;
    ASSERT_TRUE(db.executeNonQuery(QStringLiteral("DELETE FROM pelmora_setting")));
    const std::shared_ptr<PubSettingDO> before = cache().settingDO();
    LogCapture log;
    launch();
    EXPECT_EQ(cache().settingDO(), before);
    EXPECT_TRUE(log.contains(QStringLiteral("no settings row")));
    EXPECT_NE(m_delegate->rootController(), nullptr);
}

TEST_F(PelmoraAppDelegateTest, LocationReportIsKept) {
    // The position comes from this variable. It is read during launch or the settle after it, so
    // it is unset only afterwards.
    qputenv("PELMORA_LOCATION", "48.5,2.25");
    launch();
    testsupport::settle();
    qunsetenv("PELMORA_LOCATION");
    EXPECT_EQ(m_delegate->location(), (platform::LocationCoordinate2D{48.5, 2.25}));
}

TEST_F(PelmoraAppDelegateTest, PasswordCheckShowsTheLockOnlyWhenDue) {
    struct Case {
        bool lockOn, entered, needLock, checkAnyway, shown;
    };
    // Each row is one check: lock on or off plus the three status flags, and whether the lock must
    // appear over the album. The rows bear out that the lock shows only when it is on and not yet
    // entered, and either needLock or checkAnyway is set.
    const Case cases[] = {
        {false, false, true, true, false},   // lock off: never, whatever the flags say
        {true, true, true, false, false},    // already entered in this activation
        {true, false, false, false, false},  // no album screen open
        {true, false, true, false, true},    // album browser
        {true, false, false, true, true},    // album picker
    };
    launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lockOn << c.entered << c.needLock << c.checkAnyway);
        if (c.lockOn) {
            switchLockOn();
        } else {
            // An empty password turns the lock off for the first row.
            ASSERT_TRUE(cache().settingDO()->setProtectPass(QString()));
        }
        status().setHasInputedPassword(c.entered);
        status().setNeedLock(c.needLock);
        status().setCheckPasswordAnyway(c.checkAnyway);
        // A fresh album screen each round; the end of the loop dismisses it.
        platform::ViewController* album = presentAlbumScreen();
        EXPECT_EQ(m_delegate->passwordCheck(album), c.shown);
        EXPECT_EQ(lockView() != nullptr && lockView()->superview() == album->view(), c.shown);
        EXPECT_EQ(m_delegate->passwordCalledController() == album, c.shown);
        if (c.shown) {
            // Clears the shown lock so that the next row starts with none.
            m_delegate->doEnteredPassWithController(QString(),
                                                    m_delegate->securityViewController());
            testsupport::settle();
        }
        album->dismissModalViewControllerAnimated(false);
        testsupport::settle();
    }
}

// Reload count traced: the unlock gives 1 and the resign 2. The second unlock gives 3, and the
// last resign gives 4 while showing no lock.
TEST_F(PelmoraAppDelegateTest, ResignLocksAgainAndUnlockSlidesTheLockAway) {
    launch();
    switchLockOn();
    status().setNeedLock(true);
    platform::ViewController* album = presentAlbumScreen();
    ASSERT_TRUE(m_delegate->passwordCheck(album));

    m_delegate->doEnteredPassWithController(QStringLiteral("1234"),
                                            m_delegate->securityViewController());
    testsupport::settle();
    EXPECT_TRUE(status().hasInputedPassword());
    EXPECT_EQ(m_delegate->securityViewController(), nullptr);
    EXPECT_EQ(m_delegate->passwordCalledController(), album);  // kept after an unlock
    EXPECT_EQ(m_reloads, 1);

    // Resign forgets the entered password and lays the lock again over the album recorded by the
    // last check.
    m_delegate->applicationWillResignActive();
    EXPECT_FALSE(status().hasInputedPassword());
    ASSERT_NE(lockView(), nullptr);
    EXPECT_EQ(lockView()->superview(), album->view());
    EXPECT_TRUE(testsupport::isShown(lockView()));
    EXPECT_EQ(m_reloads, 2);

    // The browser closes after a second unlock: a later resign shows no lock.
    m_delegate->doEnteredPassWithController(QStringLiteral("1234"),
                                            m_delegate->securityViewController());
    // The album is closed and needLock cleared before the next resign, leaving no album screen to
    // cover.
    album->dismissModalViewControllerAnimated(false);
    status().setNeedLock(false);
    testsupport::settle();
    m_delegate->applicationWillResignActive();
    EXPECT_EQ(m_delegate->securityViewController(), nullptr);
    EXPECT_EQ(m_reloads, 4);
}

// The lock goes over whichever album screen shows at resign time, and that screen becomes the
// recorded caller even though its own check showed nothing.
TEST_F(PelmoraAppDelegateTest, ResignLaysTheLockOverTheAlbumScreenShownNow) {
    launch();
    switchLockOn();
    status().setNeedLock(true);
    // Held in a QPointer because it is dismissed before the test ends.
    QPointer<platform::ViewController> first = presentAlbumScreen();
    ASSERT_TRUE(m_delegate->passwordCheck(first));
    m_delegate->doEnteredPassWithController(QString(), m_delegate->securityViewController());
    first->dismissModalViewControllerAnimated(false);
    testsupport::settle();
    // A second album opens while the password still counts: no lock, nothing recorded.
    platform::ViewController* second = presentAlbumScreen();
    EXPECT_FALSE(m_delegate->passwordCheck(second));

    m_delegate->applicationWillResignActive();
    ASSERT_NE(lockView(), nullptr);
    EXPECT_EQ(lockView()->superview(), second->view());
    EXPECT_EQ(m_delegate->passwordCalledController(), second);
}

TEST_F(PelmoraAppDelegateTest, CancelNeverRevealsAnAlbumScreen) {
    launch();
    switchLockOn();
    // Runs once with the calling album and once with none; cancel must hide the album in both
    // cases.
    for (const bool withCallingScreen : {true, false}) {
        SCOPED_TRACE(withCallingScreen);
        status().setNeedLock(true);
        status().setCheckPasswordAnyway(true);
        QPointer<platform::ViewController> album = presentAlbumScreen();
        ASSERT_TRUE(m_delegate->passwordCheck(withCallingScreen ? album.data() : nullptr));
        QPointer<SecurityViewController> lock = m_delegate->securityViewController();

        // Cancelling verification dismisses what the root presents and clears both lock flags, so
        // the user lands on the home screen rather than the covered album.
        m_delegate->doCancelWithController(SecurityPassStatus::VerifyPass, lock);
        testsupport::settle();
        EXPECT_EQ(m_delegate->rootController()->presentedViewController(), nullptr);
        // The album may be deleted or merely hidden; either passes.
        EXPECT_TRUE(album.isNull() || !testsupport::isShown(album->view()));
        EXPECT_FALSE(status().needLock());
        EXPECT_FALSE(status().checkPasswordAnyway());
        EXPECT_EQ(m_delegate->securityViewController(), nullptr);
        EXPECT_EQ(m_delegate->passwordCalledController(), nullptr);
        EXPECT_TRUE(lock.isNull() || !testsupport::isShown(lock->view()));
        EXPECT_FALSE(status().hasInputedPassword());
    }
}

TEST_F(PelmoraAppDelegateTest, HandOverUrls) {
    QStringList answers;
    platform::Application& application = platform::Application::sharedApplication();
    for (const char* scheme : {"caller", "first"}) {
        // Each URL opened with these schemes is recorded here instead of leaving the process.
        application.registerSchemeHandler(QString::fromLatin1(scheme), [&answers](const QUrl& u) {
            answers.append(u.toString());
            return true;
        });
    }
    struct Case {
        QString url;
        bool accepted;
        QString answer;  // what the caller hears at once; empty: nothing
    };
    // The URLs take the form pelmora:<return scheme>:<operation>. The rows show that an empty
    // return scheme is refused, as are http, https and file in any case, and schemes that start
    // with a digit or contain _ or +.
    const QList<Case> cases = {
        {QString(), false, {}},            // no URL
        {"pelmora:edit", true, {}},        // no return scheme: accepted, nothing opens
        {"pelmora:http:edit", false, {}},  // web, file and malformed schemes are refused
        {"pelmora:HTTPS:edit", false, {}},
        {"pelmora:file:edit", false, {}},
        {"pelmora:1caller:edit", false, {}},
        {"pelmora::edit", false, {}},
        {"pelmora:call_er:edit", false, {}},
        {"pelmora:+caller:edit", false, {}},
        // No picture on the pasteboard: refused, and the caller is answered at once.
        {"pelmora:caller:edit", false, "caller:DornvaleNew:CANCEL"},
    };
    launch();
    // With an empty clipboard, the caller:edit row is refused and the caller gets CANCEL at once.
    QGuiApplication::clipboard()->clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        answers.clear();
        EXPECT_EQ(m_delegate->applicationHandleOpenURL(QUrl(c.url)), c.accepted);
        EXPECT_EQ(answers, c.answer.isEmpty() ? QStringList() : QStringList{c.answer});
        // No row leaves the app marked as called from another app.
        EXPECT_FALSE(CallFromUrlUtil::isCalledFromOtherApp());
    }
    // A second hand-over first answers the caller of the first.
    CallFromUrlUtil::setCalledFromisCalledFromOtherApp(true);
    CallFromUrlUtil::setCalledAppUrl(QStringLiteral("first"));
    answers.clear();
    m_delegate->applicationHandleOpenURL(QUrl(QStringLiteral("pelmora:caller:edit")));
    ASSERT_FALSE(answers.isEmpty());
    EXPECT_EQ(answers.first(), QStringLiteral("first:DornvaleNew:CANCEL"));
    // Unregistered because the handlers capture answers by reference, and answers dies with this
    // test.
    for (const char* scheme : {"caller", "first"}) {
        application.unregisterSchemeHandler(QString::fromLatin1(scheme));
    }
}

TEST_F(PelmoraAppDelegateTest, UncaughtExceptionIsReportedWithTheTopScreen) {
    // Forked, so the dying child writes into this test's sandbox.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(
        {
            launch();
            try {
                throw std::runtime_error("disk on fire");
            } catch (...) {
                // std::terminate is called inside the catch, so the exception is still active when
                // the crash handler runs and its message can be reported.
                std::terminate();
            }
        },
        "");
    // The child wrote this line, with HomeController as the top screen after launch and the
    // exception's message.
    QFile log(platform::AnalyticsClient::logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral("\terror\tUncaught\tCrash Class: HomeController\t"
                                             "disk on fire\n")));
}

TEST_F(PelmoraAppDelegateTest, TerminateClearsTheBadge) {
    launch();
    // Any non-zero badge shows that termination resets it to 0.
    platform::Application::sharedApplication().setApplicationIconBadgeNumber(5);
    m_delegate->applicationWillTerminate();
    EXPECT_EQ(platform::Application::sharedApplication().applicationIconBadgeNumber(), 0);
}

}  // namespace

namespace {

class PelmoraAppDelegateEditorTest : public PelmoraAppDelegateTest {
protected:
    void SetUp() override {
        PelmoraAppDelegateTest::SetUp();
        platform::Application::sharedApplication().registerSchemeHandler(
            QStringLiteral("caller"), [this](const QUrl& url) {
                m_answers.append(url.toString());
                return true;
            });
    }
    void TearDown() override {
        platform::Application::sharedApplication().unregisterSchemeHandler(
            QStringLiteral("caller"));
        // Cleared so that a picture from this test cannot satisfy a hand-over in the next one.
        QGuiApplication::clipboard()->clear();
        PelmoraAppDelegateTest::TearDown();
    }
    static QImage picture(QRgb colour) {
        // A single flat colour, so that one pixel tells which picture came back.
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
    // The editor the hand-over presented over the home screen, or nullptr.
    FactoryViewController* handedOverEditor() const {
        // The hand-over presents a navigation controller with the editor on top. Any other
        // arrangement gives nullptr.
        auto* shown = qobject_cast<platform::NavigationController*>(
            m_delegate->rootController()->presentedViewController());
        return shown ? qobject_cast<FactoryViewController*>(shown->topViewController()) : nullptr;
    }

    QStringList m_answers;
};

TEST_F(PelmoraAppDelegateEditorTest, HandOverEditAnswersSaveWithTheEditAndCancelWithNothing) {
    constexpr QRgb kHanded = qRgb(20, 140, 60);
    constexpr QRgb kEdited = qRgb(210, 40, 40);
    launch();
    // Save must answer SAVE and leave the edited picture on the clipboard. Back must answer CANCEL
    // and leave the handed picture there.
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "Save" : "Back");
        m_answers.clear();
        QGuiApplication::clipboard()->setImage(picture(kHanded));
        ASSERT_TRUE(
            m_delegate->applicationHandleOpenURL(QUrl(QStringLiteral("pelmora:caller:op"))));
        testsupport::settle();
        const QPointer<FactoryViewController> editor = handedOverEditor();
        ASSERT_FALSE(editor.isNull());
        // Export stays disabled while editing for another app.
        EXPECT_FALSE(editor->exportButton()->isEnabled());
        EXPECT_TRUE(m_answers.isEmpty());
        // The edit's steps live apart from the user's own.
        EXPECT_TRUE(QFileInfo::exists(QDir(platform::Sandbox::documentsPath())
                                          .filePath("CalledUrlUndoRedo/nameUndoModifyImage0.jpg")));

        // A tool applied a change.
        editor->image()->setImageHaveChanged(true);
        editor->image()->setModifyImage(picture(kEdited));
        // Posted as a tool would after a change, so the save path has something to hand back.
        platform::NotificationCenter::defaultCenter().postNotificationName(
            QStringLiteral("NOTIFICATION_ENABLE_FACHOME_SAVEBTN"));
        testsupport::tap(save ? editor->saveButton() : editor->backButton());
        testsupport::settle();

        EXPECT_EQ(m_answers, QStringList{save ? QStringLiteral("caller:DornvaleNew:SAVE")
                                              : QStringLiteral("caller:DornvaleNew:CANCEL")});
        EXPECT_TRUE(editor.isNull());
        EXPECT_EQ(m_delegate->rootController()->presentedViewController(), nullptr);
        EXPECT_FALSE(CallFromUrlUtil::isCalledFromOtherApp());
        const QImage answered = QGuiApplication::clipboard()->image();
        ASSERT_FALSE(answered.isNull());
        // The centre of the 80 by 60 picture is (40, 30); its colour tells which picture was
        // answered.
        EXPECT_EQ(answered.pixel(answered.width() / 2, answered.height() / 2),
                  save ? kEdited : kHanded);
    }
}

TEST_F(PelmoraAppDelegateEditorTest, UndoStepsGoAtStartUpAndAtTermination) {
    const QDir documents(platform::Sandbox::documentsPath());
    // An undo step file with no history behind it; launch must delete it.
    QFile orphan(documents.filePath(QStringLiteral("nameUndoModifyImage3.jpg")));
    ASSERT_TRUE(orphan.open(QIODevice::WriteOnly));
    orphan.close();
    launch();
    EXPECT_FALSE(orphan.exists());

    QGuiApplication::clipboard()->setImage(picture(qRgb(20, 140, 60)));
    ASSERT_TRUE(m_delegate->applicationHandleOpenURL(QUrl(QStringLiteral("pelmora:caller:op"))));
    testsupport::settle();
    // The hand-over's history starts at step 0. Termination then resets its maximum index to -1
    // and deletes the step-0 file.
    const std::shared_ptr<FacUndoService> history = cache().factoryDO()->pubUndoService();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->currentStep(), 0);
    m_delegate->applicationWillTerminate();
    EXPECT_EQ(history->maxFileIndex(), -1);
    EXPECT_FALSE(QFileInfo::exists(history->docPathFromString("nameUndoModifyImage0.jpg")));
}

}  // namespace
