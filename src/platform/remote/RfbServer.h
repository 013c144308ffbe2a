// Shows one widget to remote framebuffer (VNC) viewers on this machine: the screen as pixels,
// the viewer's pointer and keys as the widget's mouse, wheel and key events. It is how the
// application is used where there is no display (offscreen platform).
//
// It listens on 127.0.0.1 only and serves only viewers run by the same user account (the
// kernel's socket table says who owns the peer's end), so it needs no password: the protocol's
// own scheme (DES with 8-character passwords) would add nothing worth having. People elsewhere
// come in through an SSH tunnel that has already checked who they are.
//
// Protocol 3.8, 3.7 and 3.3 clients, any number at once, each its own pointer and modifiers.
// Updates are Raw rectangles covering the tiles that changed since that client's last update, in
// any 32-bit true-colour pixel format. Not done: other encodings, a desktop that changes size
// while clients are connected (they keep the size they were told), clipboard text (ignored),
// the middle and right buttons.
#pragma once

#include <QHostAddress>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/remote/RfbProtocol.h"

class QTcpServer;
class QTimer;

namespace platform {

class RfbServer : public QObject {
    Q_OBJECT
public:
    // Bytes queued for a client beyond which its updates wait until it has read some.
    static constexpr qint64 kMaxQueuedBytes = 8 << 20;

    explicit RfbServer(QWidget* shown, QObject* parent = nullptr);
    ~RfbServer() override;

    // Listens on 127.0.0.1:port (0 picks a free port); false, with a log line, when that fails.
    [[nodiscard]] bool listen(quint16 port);
    bool isListening() const;
    quint16 serverPort() const;
    QHostAddress serverAddress() const;
    // Clients connected now, handshake done or not.
    int clientCount() const { return int(m_clients.size()); }

private:
    struct Client;

    void acceptConnections();
    void readFrom(const std::shared_ptr<Client>& client);
    void handle(Client& client, const rfb::ClientMessage& message);
    void close(Client& client, const QString& reason);
    void removeClosedClients();

    void sceneChanged();
    void scheduleFlush();
    void flush();
    void sendUpdate(Client& client);
    const QImage& currentFrame();

    void sendPointer(Client& client, const rfb::PointerEvent& event);
    void sendKey(Client& client, const rfb::KeyEvent& event);
    QWidget* pointerTarget() const;

    QPointer<QWidget> m_shown;
    QTcpServer* m_server;
    QTimer* m_flushTimer;
    QTimer* m_fallbackTimer;
    std::vector<std::shared_ptr<Client>> m_clients;
    QImage m_frame;
    bool m_frameStale = true;
};

}  // namespace platform
