// The device link's screen: three tabs (the peer list "WIFI", the web server's "PC transfer"
// page and the "Profile"), each with Back on its root. It owns the device-link manager for as
// long as it lives; when it loads it starts the manager's discovery and makes the peer browser
// (AlbumBonjourBrowser) showing the manager's peer model, onto which chats are pushed, and a
// tapped peer opens the manager's chat. It starts the server once, when it is first shown; Back
// stops the server and closes the screen, and its end stops the server again, so the server
// listens only while the screen is open. Main thread only.
#pragma once

#include <memory>

#include "d2d/screens/D2DBrowserViewController.h"
#include "platform/ui/TabBarController.h"

class AlbumD2DManager;
class ProfileViewController;
class ServerStatusViewController;

namespace platform {
class BarButtonItem;
}

class iPhoneCommunicationTabController : public platform::TabBarController,
                                         public D2DBonjourBrowserDelegate {
    Q_OBJECT
public:
    explicit iPhoneCommunicationTabController(QObject* parent = nullptr);
    ~iPhoneCommunicationTabController() override;

    AlbumD2DManager* manager() const { return m_manager.get(); }
    bool serverIsRunning() const { return m_serverIsRunning; }
    ServerStatusViewController* statusScreen() const { return m_status; }
    ProfileViewController* profileScreen() const { return m_profile; }

    // Back: tells the home screen to reload, stops the server and closes the screen.
    void closeCommucationFunctions();

    void viewDidAppear(bool animated) override;
    // A peer tapped in the peer browser: its chat opens.
    void bonjourBrowserDidSelectedInstance(D2DBrowserViewController* list,
                                           const std::shared_ptr<D2DNetService>& entry) override;

protected:
    void viewDidLoad() override;

private:
    // A Back item for one tab's root screen.
    platform::BarButtonItem* makeBackButton();

    std::unique_ptr<AlbumD2DManager> m_manager;
    ServerStatusViewController* m_status = nullptr;
    ProfileViewController* m_profile = nullptr;
    bool m_serverIsRunning = false;
};
