#include "d2d/screens/ServerStatusViewController.h"

#include "d2d/protocol/AlbumD2DManager.h"
#include "d2d/server/D2DServer.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/NetworkReachability.h"
#include "share/container/PstActivityIndicator.h"

namespace {

// Any address off this machine: reachable exactly while some local network is up (nothing is
// sent).
bool localNetworkUp() {
    return platform::NetworkReachability::currentReachabilityStatus(QStringLiteral("192.0.2.1")) !=
           platform::NetworkReachability::Status::NotReachable;
}

}  // namespace

ServerStatusViewController::ServerStatusViewController(QObject* parent)
    : QObject(parent), m_wifiActive(localNetworkUp) {}

ServerStatusViewController::~ServerStatusViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ServerStatusViewController::setManager(AlbumD2DManager* manager) {
    m_manager = manager;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(this, QString(AlbumD2DManager::kStatusNotification));
    if (!manager) {
        return;
    }
    m_serverInfo = manager->httpServerAddress();
    m_serverStatus = manager->httpServerStatus();
    center.addObserver(this, QString(AlbumD2DManager::kStatusNotification),
                       [this](const platform::Notification& notification) {
                           updateHttpServerStatus(notification.userInfo);
                       });
    viewDidLoad();
}

void ServerStatusViewController::viewDidLoad() {
    m_refreshButtonHidden = true;
    if (!m_wifiActive()) {
        showNoWifi();
        return;
    }
    if (!m_serverStatus.isEmpty()) {
        m_serverStatusLabelText = m_serverStatus;
    }
    if (!m_serverInfo.isEmpty()) {
        m_serverInfoLabelText = m_serverInfo;
    }
    showCredential();
}

void ServerStatusViewController::updateHttpServerStatus(const QVariantMap& notice) {
    if (!m_wifiActive()) {
        showNoWifi();
        return;
    }
    if (notice.isEmpty()) {
        m_serverStatusLabelText =
            platform::localizedString(QStringLiteral("Service is not running"));
        m_serverInfoLabelText.clear();
        m_credentialLabelText.clear();
        m_refreshButtonHidden = false;
        return;
    }
    const QVariant status = notice.value(QStringLiteral("status"));
    const QVariant address = notice.value(QStringLiteral("address"));
    if (status.typeId() != QMetaType::QString || address.typeId() != QMetaType::QString) {
        return;
    }
    m_serverStatus = status.toString();
    m_serverInfo = address.toString();
    m_serverStatusLabelText = m_serverStatus;
    m_serverInfoLabelText = m_serverInfo;
    showCredential();
}

void ServerStatusViewController::refresh() {
    if (!m_wifiActive()) {
        showNoWifi();
        return;
    }
    PstActivityIndicator* indicator = PstActivityIndicator::currentIndicator();
    indicator->displayActivity(platform::localizedString(QStringLiteral("Loading...")));
    // Hidden before the restart: a failure's notice arrives during startServer and shows it again.
    m_refreshButtonHidden = true;
    if (m_manager) {
        m_manager->stopServer();
        m_manager->startServer();
    }
    indicator->hide();
}

void ServerStatusViewController::showCredential() {
    const D2DServer* server = m_manager ? m_manager->d2dServer() : nullptr;
    if (!server || server->webAlbumPassword().isEmpty()) {
        m_credentialLabelText.clear();
        return;
    }
    m_credentialLabelText = platform::localizedString(QStringLiteral("D2D_web_album_login"))
                                .arg(server->webAlbumUser(), server->webAlbumPassword());
}

void ServerStatusViewController::showNoWifi() {
    m_serverInfoLabelText = platform::localizedString(QStringLiteral("No Wifi Connection"));
    m_credentialLabelText.clear();
    m_refreshButtonHidden = false;
}
