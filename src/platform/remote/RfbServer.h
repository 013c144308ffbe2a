// Shows one widget to remote framebuffer (VNC) viewers on this machine: the screen as pixels,
// the viewer's pointer and keys as the widget's mouse, wheel and key events. It is how the
// application is used where there is no display (offscreen platform).
//
// It listens on 127.0.0.1 only and serves only viewers run by the same user account (the
// kernel says who owns the peer's end), so it needs no password: the protocol's
// own scheme (DES with 8-character passwords) would add nothing worth having. People elsewhere
// come in through an SSH tunnel that has already checked who they are.
//
// Who owns a viewer's end is asked off the main thread when it connects; it hears nothing from the
// server until then. At most kMaxViewers are connected at once (more are closed at once), and one
// that has not finished the handshake after the handshake time-out is closed.
//
// Input is queued as it is read and handed to the widget from the event loop, one event per turn:
// a click that opens a question waiting in a nested event loop leaves the viewer working, so it
// can answer the question.
//
// Protocol 3.8, 3.7 and 3.3 clients, each its own pointer, modifiers and keys held down (a key-down
// for a key already down is that key's repeat and reaches the widget marked as one).
// Updates are Raw rectangles covering the tiles that changed since that client's last update, in
// any 32-bit true-colour pixel format. Not done: other encodings, a desktop that changes size
// while clients are connected (they keep the size they were told), clipboard text (dropped as it
// arrives, the session going on; text over the parser's limit is logged), the middle and right
// buttons.
#pragma once

#include <QHostAddress>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

#include <memory>
#include <optional>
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
    // Viewers connected at once, handshake done or not.
    static constexpr int kMaxViewers = 4;
    static constexpr int kHandshakeTimeoutMs = 5000;
    // Input events read from one viewer and not yet delivered, beyond which its socket waits.
    static constexpr std::size_t kMaxQueuedInput = 1024;

    explicit RfbServer(QWidget* shown, QObject* parent = nullptr);
    ~RfbServer() override;

    // Listens on 127.0.0.1:port (0 picks a free port); false, with a log line, when that fails.
    [[nodiscard]] bool listen(quint16 port);
    // Listens on the first free port of `first` and the `count - 1` ports after it. A taken port
    // is passed over in silence; only when none can be served is the failure logged.
    [[nodiscard]] bool listenOnFirstFreePort(quint16 first, int count);
    bool isListening() const;
    quint16 serverPort() const;
    QHostAddress serverAddress() const;
    // Clients connected now, handshake done or not.
    int clientCount() const { return int(m_clients.size()); }
    // Viewers connected from now on get `msec` for their handshake (tests shorten it).
    void setHandshakeTimeout(int msec) { m_handshakeTimeoutMs = msec; }

private:
    struct Client;

    void acceptConnections();
    void admit(const std::shared_ptr<Client>& client, std::optional<uint> owner);
    void readFrom(const std::shared_ptr<Client>& client);
    void handle(const std::shared_ptr<Client>& client, const rfb::ClientMessage& message);
    void scheduleInput(const std::shared_ptr<Client>& client);
    void deliverInput(const std::shared_ptr<Client>& client);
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
    QThreadPool m_peerChecks;  // waited for on destruction: its tasks call back into this
    int m_handshakeTimeoutMs = kHandshakeTimeoutMs;
    QImage m_frame;
    bool m_frameStale = true;
};

}  // namespace platform
