/*
 * Builds and tears down the device-link tab screen. viewDidLoad creates the AlbumD2DManager,
 * starts peer browsing and assembles the tabs: the peer list (when the browser made one), the PC
 * transfer page and the profile page, each with a back button. The web server is started on the
 * first viewDidAppear. Back stops it, asks the home screen to reload albums and dismisses this
 * screen; the destructor stops it as well. Selecting a peer hands that peer to the manager, which
 * begins the message view with it.
 */
#include "d2d/screens/iPhoneCommunicationTabController.h"

#include <QPointer>

#include "d2d/protocol/AlbumD2DManager.h"
#include "d2d/screens/AlbumBonjourBrowser.h"
#include "d2d/screens/AlbumD2DLinkScreens.h"
#include "d2d/screens/D2DScreenStyle.h"
#include "d2d/screens/D2DWifiStatus.h"
#include "d2d/screens/ProfileViewController.h"
#include "d2d/screens/ServerStatusViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "shell/ShellNames.h"
#include "shell/widgets/PstActivityIndicator.h"

iPhoneCommunicationTabController::iPhoneCommunicationTabController(QObject* parent)
    : TabBarController(parent) {}

iPhoneCommunicationTabController::~iPhoneCommunicationTabController() {
    // The test is needed because m_manager stays null until viewDidLoad runs.
    if (m_manager) {
        m_manager->stopServer();
    }
    // The screens go before the manager they show (with them what they present): none of them
    // may reach it while it goes.
    const QList<platform::ViewController*> screens =
        findChildren<platform::ViewController*>(Qt::FindDirectChildrenOnly);
    // The screens are copied into guarded pointers first: deleting one screen can delete others it
    // presents, whose pointers then read null, and deleting null does nothing.
    for (const QPointer<platform::ViewController>& screen :
         QList<QPointer<platform::ViewController>>(screens.begin(), screens.end())) {
        delete screen.data();
    }
    m_manager.reset();
}

platform::BarButtonItem* iPhoneCommunicationTabController::makeBackButton() {
    auto* back = new platform::BarButtonItem(platform::localizedString(QStringLiteral("back")),
                                             platform::BarButtonItem::Style::Plain, this);
    // Every tab's back button leads to the same close.
    back->setTargetAction(this, [this] { closeCommucationFunctions(); });
    return back;
}

void iPhoneCommunicationTabController::viewDidLoad() {
    TabBarController::viewDidLoad();
    platform::AnalyticsClient::sharedClient().logEvent(QStringLiteral("D2D_iPhone"));
    view()->setBackgroundColor(Qt::transparent);
    m_manager = std::make_unique<AlbumD2DManager>();
    // The loading indicator stays up until viewDidAppear hides it after starting the server.
    PstActivityIndicator::currentIndicator()->displayActivity(
        platform::localizedString(QStringLiteral("Loading...")));
    m_manager->startBrowser();
    // Browses the "_http._tcp." service type in the given domain over the manager's peer model.
    // The two false flags are showDisclosureIndicators and showCancelButton, in that order.
    auto* browser =
        D2DBonjourBrowser::initForTypeInDomainCustomDomainsShowDisclosureIndicatorsShowCancelButton<
            AlbumBonjourBrowser>(QStringLiteral("_http._tcp."), QStringLiteral("quivra.local."), {},
                                 false, false, m_manager->peerModel(), this);
    // This tab screen is the delegate that receives peer taps. setScreens then gives the manager
    // the browser, wrapped in AlbumD2DLinkScreens.
    browser->setD2dDelegate(this);
    m_manager->setScreens(std::make_unique<AlbumD2DLinkScreens>(browser));

    m_status = new ServerStatusViewController;
    m_status->setTitle(platform::localizedString(QStringLiteral("PC transfer")));
    // Listens from now on, so status changes before its page is first shown are kept.
    m_status->setManager(m_manager.get());
    m_status->tabBarItem()->setImage(D2DScreenStyle::picture(QStringLiteral("pc_btn")));
    m_status->navigationItem()->setLeftBarButtonItem(makeBackButton());
    auto* statusTab = new platform::NavigationController(m_status);

    m_profile = new ProfileViewController;
    m_profile->setTitle(platform::localizedString(QStringLiteral("Profile")));
    m_profile->tabBarItem()->setImage(D2DScreenStyle::picture(QStringLiteral("xx_btn")));
    m_profile->navigationItem()->setLeftBarButtonItem(makeBackButton());
    auto* profileTab = new platform::NavigationController(m_profile);

    QList<platform::ViewController*> tabs;
    // The peer tab is added only when the browser produced its list screen. The tab itself is the
    // browser, while the title, image and back button go on the list it holds.
    if (browser->bvc()) {
        platform::ViewController* list = browser->bvc();
        list->navigationItem()->setLeftBarButtonItem(makeBackButton());
        list->setTitle(platform::localizedString(QStringLiteral("WIFI")));
        list->tabBarItem()->setImage(D2DScreenStyle::picture(QStringLiteral("wifi_btn")));
        tabs.append(browser);
    }
    tabs << statusTab << profileTab;
    setViewControllersAnimated(tabs, false);
    // Index 0 is the peer list when it is present, otherwise the PC transfer page.
    setSelectedIndex(0);
    // This flag lets the first viewDidAppear start the server; later appearances skip that step.
    m_serverIsRunning = false;
}

void iPhoneCommunicationTabController::viewDidAppear(bool animated) {
    TabBarController::viewDidAppear(animated);
    if (!m_serverIsRunning) {
        m_manager->startServer();
        m_serverIsRunning = true;
    }
    PstActivityIndicator::currentIndicator()->hide();
    // The alert only informs the user; the screen stays open without Wi-Fi.
    if (!D2DWifiStatus::isActive()) {
        auto* alert = new platform::AlertView(
            platform::localizedString(QStringLiteral("No Wifi Connection")),
            platform::localizedString(QStringLiteral("No Wifi Connection detail")), nullptr,
            platform::localizedString(QStringLiteral("OK")), {});
        alert->show();
    }
}

void iPhoneCommunicationTabController::bonjourBrowserDidSelectedInstance(
    D2DBrowserViewController*, const std::shared_ptr<D2DNetService>& entry) {
    m_manager->beginSendMessageView(entry);
}

void iPhoneCommunicationTabController::closeCommucationFunctions() {
    // This is posted before the server stops and the screen is dismissed, with this screen as the
    // sender.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS, this);
    if (m_manager) {
        m_manager->stopServer();
    }
    dismissModalViewControllerAnimated(true);
}
