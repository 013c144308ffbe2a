// The device link's "PC transfer" page: what the embedded web server says about itself, the
// address a desktop browser opens and the credential of this run, or why there is none. The
// refresh button restarts the server and is offered only after a problem. Status changes are
// heard from the moment the manager is set, so changes before the page is first shown are kept.
// Main thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

#include "platform/ui/ViewController.h"

class AlbumD2DManager;

namespace platform {
class Button;
class ImageView;
class Label;
}  // namespace platform

class ServerStatusViewController : public platform::ViewController {
    Q_OBJECT
public:
    using WifiCheck = std::function<bool()>;

    explicit ServerStatusViewController(QObject* parent = nullptr);
    ~ServerStatusViewController() override;

    // Keeps the manager (not owned), copies its last status and address and listens for changes.
    void setManager(AlbumD2DManager* manager);
    // Whether a local network is up; tests replace it.
    void setWifiCheck(WifiCheck check) { m_wifiActive = std::move(check); }

    // A status notice of the manager (its user info): under "object" the status and address
    // texts while running, nothing when the server failed to start.
    void updateHttpServerStatus(const QVariantMap& notice);
    // Restarts the server; the new status arrives as a notice.
    void refresh();

    QString serverStatusLabelText() const { return m_serverStatusLabelText; }
    QString serverInfoLabelText() const { return m_serverInfoLabelText; }
    // "user / password" of this run; empty while the server does not run.
    QString credentialLabelText() const { return m_credentialLabelText; }
    bool refreshButtonHidden() const { return m_refreshButtonHidden; }

    platform::Label* serverStatusLabel() const { return m_serverStatusLabel; }
    platform::Label* serverInfoLabel() const { return m_serverInfoLabel; }
    platform::Label* credentialLabel() const { return m_credentialLabel; }
    platform::Button* refreshButton() const { return m_refreshButton; }
    platform::ImageView* pcImageView() const { return m_pcImageView; }

    void viewWillAppear(bool animated) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void showStoredStatus();
    void showCredential();
    void showNoWifi();
    // Puts the texts and the refresh button's state on the view, once it exists.
    void showTexts();

    QPointer<AlbumD2DManager> m_manager;
    WifiCheck m_wifiActive;
    QString m_serverStatus;
    QString m_serverInfo;
    QString m_serverStatusLabelText;
    QString m_serverInfoLabelText;
    QString m_credentialLabelText;
    bool m_refreshButtonHidden = true;
    platform::Label* m_serverStatusLabel = nullptr;
    platform::Label* m_serverInfoLabel = nullptr;
    platform::Label* m_credentialLabel = nullptr;
    platform::ImageView* m_pcImageView = nullptr;
    platform::Button* m_refreshButton = nullptr;
};
