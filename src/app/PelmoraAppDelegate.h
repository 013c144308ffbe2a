// The application delegate: the process's entry into the system. It builds the first screen (the
// home screen inside a navigation controller with a hidden bar), reads the settings row into the
// shared data cache, keeps the last known position for geotagging new photos, lays the lock
// screen over an album screen when the password is due, and accepts the URL with which another
// application hands a picture over for editing. Launching also installs the report of uncaught
// exceptions to the analytics client.
//
// The lock is laid over the screen actually shown: the remembered calling screen only while it
// is still in the window. A cancel never reveals an album screen: without a calling screen it
// closes the screens presented over the root. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

#include "platform/core/ApplicationDelegate.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/lock/PasswordCheck.h"
#include "shell/lock/SecurityViewController.h"
#include "shell/lock/SecurityViewControllerDelegate.h"

class COImage;
class LaunchRepair;
class SecurityViewController;
namespace platform {
class ImageView;
class NavigationController;
class Window;
}  // namespace platform

class PelmoraAppDelegate : public QObject,
                           public platform::ApplicationDelegate,
                           public platform::LocationManagerDelegate,
                           public SecurityViewControllerDelegate,
                           public PasswordCheck {
    Q_OBJECT
public:
    // The identifier of the lock screen's slide-out.
    static constexpr QLatin1String kDisappearAnimationID{"SecurityViewController_DisAppear"};

    // The window and its background picture view are what the main interface file supplies;
    // the window is not owned and must outlive the delegate's screens.
    explicit PelmoraAppDelegate(platform::Window* window, QObject* parent = nullptr);
    ~PelmoraAppDelegate() override;

    // The application's delegate as this class, or nullptr.
    static PelmoraAppDelegate* sharedDelegate();

    bool applicationDidFinishLaunchingWithOptions(const QVariantMap& options) override;
    void applicationWillResignActive() override;
    void applicationWillTerminate() override;
    bool applicationHandleOpenURL(const QUrl& url) override;

    // Lays the lock screen over controller's view (the window's when nullptr) when it is due;
    // true when the lock screen was shown, false when nothing was done.
    bool passwordCheck(platform::ViewController* controller) override;

    platform::Window* window() const;
    platform::NavigationController* rootController() const { return m_rootController; }
    platform::ImageView* bgImageView() const;
    // The lock screen while this delegate shows it, else nullptr.
    SecurityViewController* securityViewController() const;
    // The screen the lock was last laid over (kept after an unlock, cleared by a cancel).
    platform::ViewController* passwordCalledController() const;
    // The last reported coordinate; {0, 0} until the first report.
    platform::LocationCoordinate2D location() const { return m_location; }
    platform::LocationManager* locationManager() const { return m_locationManager; }

    // The lock screen's delegate.
    bool currentPassMatches(const QString& text) override;
    bool currentHasPass() override;
    void doEnteredPassWithController(const QString& password,
                                     SecurityViewController* controller) override;
    void doCancelWithController(SecurityPassStatus passIntent,
                                SecurityViewController* controller) override;

    void locationManagerDidUpdateToLocationFromLocation(
        platform::LocationManager* manager, const platform::LocationCoordinate2D& newLocation,
        const platform::LocationCoordinate2D& oldLocation) override;

    // The stop action of the lock screen's slide-out (context: the lock screen that slid out);
    // other identifiers do nothing.
    void animationDidStopFinishedContext(const QString& animationID, bool finished,
                                         SecurityViewController* context);

    // A caller's return scheme the hand-over accepts: a letter, then letters, digits, "+", "-"
    // or "."; never http, https or file.
    static bool isWellFormedCallerScheme(const QString& scheme);

private:
    // Tells the user, once the first screen shows, what was found damaged while starting: a main
    // database replaced by a fresh one, a lock password that could not be read.
    void tellAboutRepairs();
    // Once the home screen shows: the start-up repair's look through the files, the rating
    // count, the maker's notice chain and the offer wall's connection.
    void startAfterFirstFrame();
    void slideOutLock(SecurityViewController* lock);
    // The screen the lock must cover on resign: the calling screen while it is in the window,
    // else the innermost screen presented over the root (nullptr: the window).
    platform::ViewController* screenShownFor(platform::ViewController* controller) const;
    // False when the editor cannot be opened on photo.
    bool openEditorForHandOver(const std::shared_ptr<COImage>& photo);

    QPointer<platform::Window> m_window;
    platform::NavigationController* m_rootController = nullptr;
    QPointer<platform::ImageView> m_bgImageView;
    QPointer<SecurityViewController> m_securityViewController;
    QPointer<platform::ViewController> m_passwordCalledController;
    platform::LocationCoordinate2D m_location;
    platform::LocationManager* m_locationManager = nullptr;
    QPointer<LaunchRepair> m_launchRepair;
};
