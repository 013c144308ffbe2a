// The device link's "PC transfer" page: what the embedded web server says about itself, the
// address a desktop browser opens and the credential of this run, or why there is none. The
// refresh button restarts the server and is offered only after a problem. Status changes are
// heard from the moment the manager is set, so changes before the page is first shown are kept.
// Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class AlbumD2DManager;

class ServerStatusViewController : public QObject {
    Q_OBJECT
public:
    using WifiCheck = std::function<bool()>;

    explicit ServerStatusViewController(QObject* parent = nullptr);
    ~ServerStatusViewController() override;

    // Keeps the manager (not owned), copies its last status and address and listens for changes.
    void setManager(AlbumD2DManager* manager);
    // Whether a local network is up; tests replace it.
    void setWifiCheck(WifiCheck check) { m_wifiActive = std::move(check); }

    void viewDidLoad();
    // A status notice of the manager: {"status", "address"} while running, empty on failure.
    void updateHttpServerStatus(const QVariantMap& notice);
    // Restarts the server; the new status arrives as a notice.
    void refresh();

    QString serverStatusLabelText() const { return m_serverStatusLabelText; }
    QString serverInfoLabelText() const { return m_serverInfoLabelText; }
    // "user / password" of this run; empty while the server does not run.
    QString credentialLabelText() const { return m_credentialLabelText; }
    bool refreshButtonHidden() const { return m_refreshButtonHidden; }

private:
    void showCredential();
    void showNoWifi();

    QPointer<AlbumD2DManager> m_manager;
    WifiCheck m_wifiActive;
    QString m_serverStatus;
    QString m_serverInfo;
    QString m_serverStatusLabelText;
    QString m_serverInfoLabelText;
    QString m_credentialLabelText;
    bool m_refreshButtonHidden = true;
};
