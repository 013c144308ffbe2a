/*
 * Runs the application's life cycle. At launch it installs the crash report, loads the settings,
 * registers the screens that are opened by class name, puts the home screen under a navigation
 * root, and waits for the first frame before it starts location updates, the file repair and the
 * network kits. It also lays the password lock over the albums and opens the editor for a picture
 * handed over by URL. For the lock, passwordCheck shows a SecurityViewController, whose callbacks
 * doEnteredPassWithController and doCancelWithController close it; m_securityViewController and
 * m_passwordCalledController carry the state between these calls, and the runtime status flags
 * decide whether a lock is needed.
 */
#include "app/PelmoraAppDelegate.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <exception>

#include "album/browser/AlbumBrowserScreens.h"
#include "album/edit/AlbumEditScreens.h"
#include "album/edit/PubEntranceViewController.h"
#include "album/home/HomeController.h"
#include "app/LaunchRepair.h"
#include "d2d/screens/D2DScreens.h"
#include "factory/FactoryNames.h"
#include "factory/editor/FacUndoService.h"
#include "factory/editor/FactoryViewController.h"
#include "factory/effects/ImageKernels.h"
#include "jigsaw/screen/JigsawScreens.h"
#include "jigsaw/screen/PhotoJigsawViewController.h"
#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/BuildSetting.h"
#include "platform/services/CredentialStore.h"
#include "platform/services/OfferWallClient.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "share/ShareNames.h"
#include "share/container/ShareContainerScreens.h"
#include "share/services/Pst.h"
#include "share/services/quivra/PstQuivra.h"
#include "shell/ShellNames.h"
#include "shell/handover/CallFromUrlUtil.h"
#include "shell/image/COImage.h"
#include "shell/lock/SecurityViewController.h"
#include "shell/notices/RateMeUtility.h"
#include "shell/notices/UpdateUtility.h"
#include "shell/settings/PubSettingController.h"
#include "shell/storage/BaseMgrService.h"
#include "shell/storage/PubDBService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubFactoryDO.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/ModalAlert.h"
#include "shell/widgets/PubHintViewController.h"

// Keys of the analytics and offer-wall kits are build settings (src/CMakeLists.txt).

namespace {

// Where the lock screen slides to: just below the 320 x 480 screen.
const QRectF kLockHiddenFrame(0, 480, 320, 480);

// The handler that was installed before ours; it runs after the report, so whatever it does still
// happens.
std::terminate_handler g_previousTerminateHandler = nullptr;

// Reports what ended the process and which screen was on top, then lets it end.
[[noreturn]] void reportUncaughtException() {
    QString exceptionText = QStringLiteral("no exception");
    // Rethrowing is the only way to reach the exception's type. With no active exception, for
    // example when std::terminate was called directly, the text stays "no exception".
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& exception) {
            exceptionText = QString::fromLocal8Bit(exception.what());
        } catch (...) {
            exceptionText = QStringLiteral("an exception of unknown type");
        }
    }
    QString className = QStringLiteral("(none)");
    // Each step can be null, for example during a crash before the root exists, so the class name
    // stays "(none)".
    if (PelmoraAppDelegate* delegate = PelmoraAppDelegate::sharedDelegate()) {
        if (platform::NavigationController* root = delegate->rootController()) {
            if (platform::ViewController* top = root->topViewController()) {
                className = QString::fromLatin1(top->metaObject()->className());
            }
        }
    }
    platform::AnalyticsClient::sharedClient().logErrorMessageException(
        QStringLiteral("Uncaught"), QStringLiteral("Crash Class: %1").arg(className),
        exceptionText);
    if (g_previousTerminateHandler != nullptr) {
        g_previousTerminateHandler();
    }
    // Reached when there is no earlier handler, or when it returns; this keeps the noreturn
    // promise.
    std::abort();
}

void installUncaughtExceptionHandler() {
    // Installing twice would make our handler its own previous handler, and it would then call
    // itself without end.
    if (std::get_terminate() != &reportUncaughtException) {
        g_previousTerminateHandler = std::set_terminate(&reportUncaughtException);
    }
}

void postReloadHomeAlbums() {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS);
}

}  // namespace

PelmoraAppDelegate::PelmoraAppDelegate(platform::Window* window, QObject* parent)
    : QObject(parent), m_window(window) {
    // The window's background picture, behind every screen.
    auto* background = new platform::ImageView(window->screenBounds());
    // Index 0 puts the picture under every other subview of the window.
    window->windowView()->insertSubviewAtIndex(background, 0);
    m_bgImageView = background;
}

PelmoraAppDelegate::~PelmoraAppDelegate() {
    // Each root is detached only while it is still ours, so a root that another owner set later
    // stays.
    if (m_window && m_window->rootViewController() == m_rootController) {
        m_window->setRootViewController(nullptr);
    }
    if (Pst::currentHelper().rootViewController() == m_rootController) {
        Pst::currentHelper().setRootViewController(nullptr);
    }
}

platform::Window* PelmoraAppDelegate::window() const {
    return m_window;
}

platform::ImageView* PelmoraAppDelegate::bgImageView() const {
    return m_bgImageView;
}

SecurityViewController* PelmoraAppDelegate::securityViewController() const {
    return m_securityViewController;
}

platform::ViewController* PelmoraAppDelegate::passwordCalledController() const {
    return m_passwordCalledController;
}

PelmoraAppDelegate* PelmoraAppDelegate::sharedDelegate() {
    // Null when there is no application delegate or it is of another type.
    return dynamic_cast<PelmoraAppDelegate*>(platform::Application::sharedApplication().delegate());
}

bool PelmoraAppDelegate::applicationDidFinishLaunchingWithOptions(const QVariantMap& options) {
    Q_UNUSED(options);
    // Installed first, so a crash during the rest of the launch is reported too.
    installUncaughtExceptionHandler();
    platform::AnalyticsClient::sharedClient().startSession(
        platform::BuildSetting::value("PELMORA_ANALYTICS_APP_KEY", PELMORA_ANALYTICS_APP_KEY));

    PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
    {
        PubDBService dbService;
        const QList<std::shared_ptr<PubSettingDO>> settings = dbService.getSettingInfo();
        // Only the first settings row is used.
        if (!settings.isEmpty()) {
            cache.setSettingDO(settings.first());
        } else {
            // The cache's own settings record keeps the defaults.
            platform::log(QStringLiteral("Error: no settings row; launching with the defaults"));
        }
        cache.setHintViewController(new PubHintViewController(this));
    }

    // The album screens the home screen opens by class name.
    AlbumEditScreens::registerClasses();
    AlbumBrowserScreens::registerClasses();
    // The export screens the editor and the album browser open by class name.
    ShareContainerScreens::registerClasses();
    // The sharers the share dialog and the share settings list by class name.
    platform::ClassRegistry::registerClass<PstQuivra>(sharenames::kPstQuivra);
    // The collage screens the home screen opens by class name.
    JigsawScreens::registerClasses();
    // The device-link screens the home screen opens by class name.
    D2DScreens::registerClasses();
    // The album store is mended beside the running application; the home screen reads it again
    // if it changed.
    m_launchRepair = new LaunchRepair([] { postReloadHomeAlbums(); }, this);
    platform::ClassRegistry::registerClass<FactoryViewController>(
        factorynames::kFactoryViewController);
    platform::ClassRegistry::registerClass<PubSettingController>(shellnames::kPubSettingController);

    if (m_bgImageView) {
        m_bgImageView->setImage(
            PublicStyleManager::sharedPublicStyleManager().getStyledImageWithTypeWithType(
                QStringLiteral("ma_all_bk"), QStringLiteral("jpg")));
    }
    auto* home = new HomeController;
    // Built only after every registration, because the home screen opens those screens by class
    // name.
    m_rootController = new platform::NavigationController(home, this);
    Pst::currentHelper().setRootViewController(m_rootController);
    m_rootController->setNavigationBarHidden(true);
    if (m_window) {
        m_window->setRootViewController(m_rootController);
        m_window->makeKeyAndVisible();
    }

    // Runs once the home screen is the window's root; the alerts it schedules show over that
    // screen.
    tellAboutRepairs();

    m_locationManager = new platform::LocationManager(this);
    m_locationManager->setDelegate(this);
    m_locationManager->setDesiredAccuracy(
        platform::LocationManager::kLocationAccuracyNearestTenMeters);
    // A camera picture carries the last fix; none before the first one.
    const QPointer<platform::LocationManager> locations = m_locationManager;
    PubEntranceViewController::setLocationSource(
        [locations] { return locations ? locations->location() : std::nullopt; });
    PhotoJigsawViewController::setLocationSource(
        [locations] { return locations ? locations->location() : std::nullopt; });

    // What is not needed to show the home screen waits for it to show.
    if (m_window && !m_window->hasDrawnFirstFrame()) {
        connect(m_window, &platform::Window::firstFrameDrawn, this,
                &PelmoraAppDelegate::startAfterFirstFrame, Qt::SingleShotConnection);
    } else {
        startAfterFirstFrame();
    }
    return true;
}

void PelmoraAppDelegate::startAfterFirstFrame() {
    // Opening the position source loads a plugin and talks to the location service: not before
    // the home screen shows. Updates then run for the life of the process.
    if (m_locationManager) {
        m_locationManager->startUpdatingLocation();
    }
    if (m_launchRepair) {
        // lookThroughFiles starts its workers only once and does nothing after finishNow, so
        // calling it here is harmless in every case.
        m_launchRepair->lookThroughFiles();
    }
    // The editor's first effect then finds the kernels (and OpenCV) loaded.
    ImageKernels::preload();
    RateMeUtility::initAndCheckRate(
        platform::BuildSetting::value("PELMORA_STORE_APP_ID", PELMORA_STORE_APP_ID));
    UpdateUtility::initAndCheckUpdateWithUpdateURLWithRootController(QString(), m_rootController);
    platform::OfferWallClient::sharedClient().connectWithAppIdWithSecretKey(
        platform::BuildSetting::value("PELMORA_OFFER_WALL_APP_ID", PELMORA_OFFER_WALL_APP_ID),
        platform::BuildSetting::value("PELMORA_OFFER_WALL_SECRET_KEY",
                                      PELMORA_OFFER_WALL_SECRET_KEY));
}

void PelmoraAppDelegate::tellAboutRepairs() {
    // Asking whether the lock is on reads the credential store, so its damage shows now.
    static_cast<void>(PubDataObjectCache::sharedPubDataObjectCache().settingDO()->hasPassProtect());
    const QString damagedDatabase = BaseMgrService::takeDamagedDatabaseCopy();
    const bool lockReset = platform::CredentialStore::takeDamageFound();
    // When neither repair happened, no alert is scheduled.
    if (damagedDatabase.isEmpty() && !lockReset) {
        return;
    }
    if (lockReset) {
        // The switch would otherwise stay on with nothing to check against.
        static_cast<void>(
            PubDataObjectCache::sharedPubDataObjectCache().settingDO()->setHasPassProtect(false));
    }
    // Deferred to the event loop, so each alert opens once the launch has returned. The values are
    // captured by copy, and the database alert comes before the lock alert.
    QTimer::singleShot(0, this, [damagedDatabase, lockReset] {
        const QString ok = platform::localizedString(QStringLiteral("MODAL_ALERT_OK_BTN"));
        if (!damagedDatabase.isEmpty()) {
            static_cast<void>(ModalAlert::askQuestionWithCancelWithButtons(
                platform::localizedString(QStringLiteral("LAUNCH_DatabaseRepaired_Title")),
                platform::localizedString(QStringLiteral("LAUNCH_DatabaseRepaired_Message"))
                    .arg(QFileInfo(damagedDatabase).fileName()),
                ok, {}));
        }
        if (lockReset) {
            static_cast<void>(ModalAlert::askQuestionWithCancelWithButtons(
                platform::localizedString(QStringLiteral("LAUNCH_LockReset_Title")),
                platform::localizedString(QStringLiteral("LAUNCH_LockReset_Message")), ok, {}));
        }
    });
}

void PelmoraAppDelegate::applicationWillResignActive() {
    // Leaving the application forgets the entered password, so the next check asks for it again.
    PubDataObjectCache::sharedPubDataObjectCache().runtimeStatusDO()->setHasInputedPassword(false);
    // Skipped while a lock is already up, so two locks are never stacked.
    if (!m_securityViewController) {
        passwordCheck(screenShownFor(m_passwordCalledController));
    }
    postReloadHomeAlbums();
}

void PelmoraAppDelegate::applicationWillTerminate() {
    if (m_launchRepair) {
        // Repairs on this thread now, because the workers' reports would come after the process
        // ends.
        m_launchRepair->finishNow();
    }
    platform::Application::sharedApplication().setApplicationIconBadgeNumber(0);
    const std::shared_ptr<PubFactoryDO> factory =
        PubDataObjectCache::sharedPubDataObjectCache().factoryDO();
    // Saves the picture of a quick edit that is still open, so it is not lost.
    if (const std::shared_ptr<COImage> photo = factory->currentEditingCOImage()) {
        if (!photo->saveImageToDoc()) {
            platform::log(QStringLiteral("Error: the quick-edit photo could not be saved"));
        }
    }
    if (const std::shared_ptr<FacUndoService> history = factory->pubUndoService()) {
        // Clears the undo history before the process ends; its step files are copies of photos.
        history->clear();
    }
}

bool PelmoraAppDelegate::passwordCheck(platform::ViewController* controller) {
    PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
    const std::shared_ptr<PubSettingDO> settings = cache.settingDO();
    const std::shared_ptr<RuntimeStatusDO> status = cache.runtimeStatusDO();
    // No lock when no password is set, when it was already entered in this session, or when
    // neither needLock nor checkPasswordAnyway asks for one. In each of these cases the call
    // returns false.
    if (!settings->hasPassProtect() || status->hasInputedPassword() ||
        (!status->needLock() && !status->checkPasswordAnyway())) {
        return false;
    }
    platform::View* host =
        controller ? controller->view() : (m_window ? m_window->windowView() : nullptr);
    if (host == nullptr) {
        platform::log(QStringLiteral("Error: no screen to lay the lock over"));
        return false;
    }
    auto* lock = new SecurityViewController(this);
    lock->setDelegate(this);
    lock->showToVerifyPass();
    m_securityViewController = lock;
    // Added last, so the lock sits on top of the host's subviews.
    host->addSubview(lock->view());
    // Remembered so that a cancel can close this screen, and a later resign can find what is shown
    // in its place.
    m_passwordCalledController = controller;
    return true;
}

platform::ViewController* PelmoraAppDelegate::screenShownFor(
    platform::ViewController* controller) const {
    // The controller is returned as it is only while its view is loaded and still in this window.
    if (controller && controller->isViewLoaded() && m_window &&
        controller->view()->window() == m_window) {
        return controller;
    }
    // Covered meanwhile: what it presents is shown. Closed meanwhile (or never set): what is
    // presented over the root is shown, if anything.
    platform::ViewController* base =
        controller && controller->presentedViewController() ? controller : m_rootController;
    platform::ViewController* top = nullptr;
    for (platform::ViewController* p = base ? base->presentedViewController() : nullptr; p;
         p = p->presentedViewController()) {
        top = p;
    }
    return top;
}

bool PelmoraAppDelegate::currentPassMatches(const QString& text) {
    return PubDataObjectCache::sharedPubDataObjectCache().settingDO()->verifyProtectPass(text);
}

bool PelmoraAppDelegate::currentHasPass() {
    return PubDataObjectCache::sharedPubDataObjectCache().settingDO()->hasPassProtect();
}

void PelmoraAppDelegate::doEnteredPassWithController(const QString& password,
                                                     SecurityViewController* controller) {
    Q_UNUSED(password);
    // Marks the password as entered, so passwordCheck returns false until the application next
    // resigns.
    PubDataObjectCache::sharedPubDataObjectCache().runtimeStatusDO()->setHasInputedPassword(true);
    slideOutLock(controller);
    postReloadHomeAlbums();
}

void PelmoraAppDelegate::doCancelWithController(SecurityPassStatus passIntent,
                                                SecurityViewController* controller) {
    Q_UNUSED(passIntent);
    const std::shared_ptr<RuntimeStatusDO> status =
        PubDataObjectCache::sharedPubDataObjectCache().runtimeStatusDO();
    // A lock called over a screen is not slid out: that screen is closed with its animation, and
    // the lock is freed in the completion, if it still exists then.
    if (platform::ViewController* called = m_passwordCalledController) {
        // The album screen closes with the lock still over it; the lock goes once it is gone.
        QPointer<SecurityViewController> lock = controller;
        called->dismissViewControllerAnimatedCompletion(true, [lock] {
            if (lock) {
                lock->deleteLater();
            }
        });
        m_securityViewController = nullptr;
        m_passwordCalledController = nullptr;
        // Both flags are reset, so the next check asks for a lock only when something sets them
        // again.
        status->setCheckPasswordAnyway(false);
        status->setNeedLock(false);
        return;
    }
    // Nothing to return to: the album screens behind the lock close before it slides away.
    if ((status->needLock() || status->checkPasswordAnyway()) && m_rootController &&
        m_rootController->presentedViewController()) {
        m_rootController->dismissModalViewControllerAnimated(false);
        status->setCheckPasswordAnyway(false);
        status->setNeedLock(false);
    }
    slideOutLock(controller);
}

void PelmoraAppDelegate::slideOutLock(SecurityViewController* lock) {
    // A null lock is ignored.
    if (lock == nullptr) {
        return;
    }
    platform::View* view = lock->view();
    QPointer<PelmoraAppDelegate> self = this;
    QPointer<SecurityViewController> guard = lock;
    // Slides the lock below the screen in 0.5 s. Both pointers are QPointers, so a delegate or
    // lock deleted during the animation is skipped: a null guard reaches the handler as null, and
    // the handler returns early.
    platform::Animation::animate(
        0.5, [view] { view->setFrame(kLockHiddenFrame); },
        [self, guard](bool finished) {
            if (self) {
                self->animationDidStopFinishedContext(kDisappearAnimationID, finished, guard);
            }
        });
}

void PelmoraAppDelegate::animationDidStopFinishedContext(const QString& animationID, bool finished,
                                                         SecurityViewController* context) {
    Q_UNUSED(finished);
    // Only the disappear animation frees a lock.
    if (animationID != kDisappearAnimationID || context == nullptr) {
        return;
    }
    context->view()->removeFromSuperview();
    // Cleared only when it still points to this lock; a newer lock shown during the slide stays.
    if (m_securityViewController == context) {
        m_securityViewController = nullptr;
    }
    // Deleted later, because this runs from the animation's completion.
    context->deleteLater();
}

void PelmoraAppDelegate::locationManagerDidUpdateToLocationFromLocation(
    platform::LocationManager* manager, const platform::LocationCoordinate2D& newLocation,
    const platform::LocationCoordinate2D& oldLocation) {
    Q_UNUSED(manager);
    Q_UNUSED(oldLocation);
    // Keeps the latest fix; the earlier one is not used.
    m_location = newLocation;
}

bool PelmoraAppDelegate::isWellFormedCallerScheme(const QString& scheme) {
    // The scheme syntax: a letter, then letters, digits, "+", "." or "-".
    static const QRegularExpression wellFormed(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
    if (!wellFormed.match(scheme).hasMatch()) {
        return false;
    }
    const QString lower = scheme.toLower();
    // "my-app" passes. "HTTPS" fails after lowering, as do "http" and "file", so a hand-over can
    // never send the picture back through a web or file URL.
    return lower != QLatin1String("http") && lower != QLatin1String("https") &&
           lower != QLatin1String("file");
}

bool PelmoraAppDelegate::applicationHandleOpenURL(const QUrl& url) {
    if (url.isEmpty()) {
        return false;
    }
    // The second colon-separated part is the caller's scheme: "x:caller:y" gives "caller". With
    // two parts or fewer there is no caller, and the URL is accepted without doing anything.
    const QStringList parts = url.toString().split(QLatin1Char(':'));
    if (parts.size() <= 2) {
        return true;
    }
    const QString callerScheme = parts[1];
    if (!isWellFormedCallerScheme(callerScheme)) {
        platform::log(QStringLiteral("Error: refused a hand-over with the caller scheme \"%1\"")
                          .arg(callerScheme));
        return false;
    }
    if (CallFromUrlUtil::isCalledFromOtherApp()) {
        // The first caller is told its edit ended before the second one starts.
        CallFromUrlUtil::goBackToCalledAppWithImageWithType(QImage(), CallFromUrlUtil::kCancelType);
    }
    // The caller is recorded before the editor opens, so a later cancel or finish goes back to it.
    CallFromUrlUtil::setCalledFromisCalledFromOtherApp(true);
    CallFromUrlUtil::setCalledAppUrl(callerScheme);
    const std::shared_ptr<COImage> photo = COImage::createFromOperationImage();
    if (!photo || !openEditorForHandOver(photo)) {
        // When no picture could be made, or the editor cannot open, the caller is told the edit
        // was cancelled.
        CallFromUrlUtil::goBackToCalledAppWithImageWithType(QImage(), CallFromUrlUtil::kCancelType);
        return false;
    }
    return true;
}

bool PelmoraAppDelegate::openEditorForHandOver(const std::shared_ptr<COImage>& photo) {
    if (!m_rootController) {
        platform::log(QStringLiteral("Error: no screen to open the editor over"));
        return false;
    }
    auto* editor = new FactoryViewController;
    editor->setImage(photo);
    // Recorded so that the hand-over can return from this editor.
    CallFromUrlUtil::setCalledDisplayedController(editor);
    auto* navigation = new platform::NavigationController(editor);
    // Unlike the root's bar, this navigation bar is shown, so the editor has its bar.
    navigation->setNavigationBarHidden(false);
    // Any screen presented over the root is closed first, so the editor is presented directly over
    // the home screen.
    CallFromUrlUtil::dismissChildModalController(m_rootController->presentedViewController());
    m_rootController->presentModalViewControllerAnimated(navigation, false);
    return true;
}
