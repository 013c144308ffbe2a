// The device-link manager the application uses: the server on port 8013 with the web album's
// root and the status and address texts of the "PC transfer" screen. The device-link screens make
// one while they are open, and make the peer browser (a screen) from its peer model: the server
// listens only between startServer and stopServer (the screens stop it when they close), and the
// manager stops it when it goes. Main thread only.
#pragma once

#include <QString>

#include "d2d/D2DNames.h"
#include "d2d/protocol/D2DManager.h"

class AlbumD2DManager : public D2DManager {
    Q_OBJECT
public:
    static constexpr int kPort = 8013;
    // Posted with the list (status text, address text) under kStatusObjectKey while the server
    // runs, with nothing when it failed.
    static constexpr QLatin1String kStatusNotification = d2dnames::kHTTPServerStatusDidChange;
    static constexpr QLatin1String kStatusObjectKey{"object"};

    explicit AlbumD2DManager(QObject* parent = nullptr);
    ~AlbumD2DManager() override;

    bool startServer() override;
    void postSucceedNotice();
    QString httpServerStatus() const { return m_httpServerStatus; }
    QString httpServerAddress() const { return m_httpServerAddress; }
    // Tests choose a free port; the application keeps 8013.
    void setPort(int port) { m_port = port; }

private:
    QString m_httpServerStatus;
    QString m_httpServerAddress;
    int m_port = kPort;
};
