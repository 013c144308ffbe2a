/*
 * Wraps the base manager's server start with the status and address texts. startServer subscribes
 * to the server's start-success notification, sets the port only on a newly made server, then runs
 * the base start. On failure it posts the status notification with no object; on success, and on
 * each later matching notification, postSucceedNotice posts both texts.
 */
#include "d2d/protocol/AlbumD2DManager.h"

#include "d2d/D2DNames.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"

AlbumD2DManager::AlbumD2DManager(QObject* parent) : D2DManager(parent) {}

AlbumD2DManager::~AlbumD2DManager() {
    // The observer goes before the server stops, so the callback capturing this cannot run on a
    // manager being destroyed.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    stopServer();
}

bool AlbumD2DManager::startServer() {
    auto& center = platform::NotificationCenter::defaultCenter();
    // Removed first so that repeated starts do not register a second observer.
    center.removeObserver(this, d2dnames::kServerStartSuccessfully);
    center.addObserver(
        this, d2dnames::kServerStartSuccessfully,
        [this](const platform::Notification& notification) {
            // Only a listening server is reported running.
            if (d2dServer() && notification.sender == d2dServer() && d2dServer()->isRunning()) {
                postSucceedNotice();
            }
        });
    if (!d2dServer()) {
        // Only a server made here gets m_port; an existing server keeps its port.
        makeServer()->setPort(m_port);
    }
    if (!D2DManager::startServer()) {
        center.postNotificationName(QString(kStatusNotification), this);
        return false;
    }
    postSucceedNotice();
    return true;
}

void AlbumD2DManager::postSucceedNotice() {
    m_httpServerStatus = platform::localizedString(QStringLiteral("http server is running"));
    D2DServer* server = d2dServer();
    // Until the server has a local IP the address is a placeholder; a later start-success
    // notification posts again and can replace it.
    if (!server || server->localIP().isEmpty()) {
        m_httpServerAddress = platform::localizedString(QStringLiteral("Loading address..."));
    } else {
        // "%@" is replaced by the host name, so "visit %@" becomes "visit " followed by that name.
        m_httpServerAddress = platform::localizedString(QStringLiteral("visit %@"))
                                  .replace(QStringLiteral("%@"), server->hostName());
    }
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString(kStatusNotification), this,
        {{QString(kStatusObjectKey), QStringList{m_httpServerStatus, m_httpServerAddress}}});
}
