// The device link's screen: it owns the device-link manager for as long as it lives, starts the
// peer browser when it loads and the server once, when it is first shown; Back stops the server
// and closes the screen, and its end stops the server again, so the server listens only while
// the screen is open. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

class AlbumD2DManager;
class ServerStatusViewController;

class iPhoneCommunicationTabController : public platform::ViewController {
    Q_OBJECT
public:
    explicit iPhoneCommunicationTabController(QObject* parent = nullptr);
    ~iPhoneCommunicationTabController() override;

    AlbumD2DManager* manager() const { return m_manager.get(); }
    bool serverIsRunning() const { return m_serverIsRunning; }
    ServerStatusViewController* statusScreen() const { return m_status; }

    // Back: tells the home screen to reload, stops the server and closes the screen.
    void closeCommucationFunctions();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::unique_ptr<AlbumD2DManager> m_manager;
    ServerStatusViewController* m_status = nullptr;
    bool m_serverIsRunning = false;
};
