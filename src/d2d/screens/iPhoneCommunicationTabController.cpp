#include "d2d/screens/iPhoneCommunicationTabController.h"

#include "d2d/protocol/AlbumD2DManager.h"
#include "d2d/screens/ServerStatusViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "share/container/PstActivityIndicator.h"

iPhoneCommunicationTabController::iPhoneCommunicationTabController(QObject* parent)
    : ViewController(parent) {}

iPhoneCommunicationTabController::~iPhoneCommunicationTabController() {
    if (m_manager) {
        m_manager->stopServer();
    }
}

void iPhoneCommunicationTabController::viewDidLoad() {
    m_manager = std::make_unique<AlbumD2DManager>();
    PstActivityIndicator::currentIndicator()->displayActivity(
        platform::localizedString(QStringLiteral("Loading...")));
    m_manager->startBrowser();
    // Listens from now on, so status changes before its page is first shown are kept.
    m_status = new ServerStatusViewController(this);
    m_status->setManager(m_manager.get());
    m_serverIsRunning = false;
}

void iPhoneCommunicationTabController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (!m_serverIsRunning) {
        m_manager->startServer();
        m_serverIsRunning = true;
    }
    PstActivityIndicator::currentIndicator()->hide();
}

void iPhoneCommunicationTabController::closeCommucationFunctions() {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("NOTIFICATION_RELOAD_HOME_ALBUMS"), this);
    if (m_manager) {
        m_manager->stopServer();
    }
    dismissModalViewControllerAnimated(true);
}
