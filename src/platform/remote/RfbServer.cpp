#include "platform/remote/RfbServer.h"

#include "platform/remote/LoopbackPeer.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWheelEvent>
#include <QtEndian>

#include <algorithm>
#include <deque>

#include "platform/core/Log.h"
#include "platform/core/Worker.h"
#include "platform/remote/RfbClientMessageParser.h"
#include "platform/remote/RfbEncoder.h"
#include "platform/remote/RfbKeyMap.h"

namespace platform {
namespace {

constexpr QByteArrayView kServerVersion = "RFB 003.008\n";
// Socket reads are taken in pieces of this size, so one client never fills memory.
constexpr qint64 kReadChunkBytes = 64 * 1024;
// Scene changes within this time make one update.
constexpr int kFlushDelayMs = 15;
// Changes that nothing announces (widgets outside a scene) are looked for this often.
constexpr int kFallbackIntervalMs = 500;
// A client closed with data still queued gets this long to read it.
constexpr int kCloseGraceMs = 2000;

constexpr quint8 kLeftButton = 1 << 0;
constexpr quint8 kWheelUp = 1 << 3;
constexpr quint8 kWheelDown = 1 << 4;
constexpr int kWheelStep = 120;  // one notch, as QWheelEvent counts

template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;  // clang 14 does not deduce aggregates yet

QByteArray u32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Makes the pixels of `rect` in `to` those of `from` (same size and format).
void copyRect(const QImage& from, QImage& to, const QRect& rect) {
    QPainter painter(&to);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(rect.topLeft(), from, rect);
}

}  // namespace

struct RfbServer::Client {
    QPointer<QTcpSocket> socket;
    QString peer;
    RfbClientMessageParser parser;
    int minorVersion = 8;
    bool admitted = false;  // its owner is this user: the handshake may begin
    bool ready = false;     // ServerInit sent: updates and input may flow
    bool closed = false;    // nothing more is read from or sent to it
    bool heldBack = false;
    rfb::PixelFormat format;
    QSize size;
    // What the client shows, as far as it was sent; alpha 0 (never rendered) where nothing was.
    QImage sent;
    QRect refreshArea;  // non-incremental requests not answered yet
    QRect changeArea;   // incremental requests not answered yet
    quint8 buttons = 0;
    QPoint position;
    Qt::KeyboardModifiers modifiers;
    QSet<quint32> keysDown;                // keysyms with a key here, pressed and not yet released
    std::deque<rfb::ClientMessage> input;  // key and pointer events not delivered yet
    bool inputScheduled = false;
};

RfbServer::RfbServer(QWidget* shown, QObject* parent)
    : QObject(parent),
      m_shown(shown),
      m_server(new QTcpServer(this)),
      m_flushTimer(new QTimer(this)),
      m_fallbackTimer(new QTimer(this)) {
    m_peerChecks.setMaxThreadCount(kMaxViewers);
    Worker::joinAtQuit(&m_peerChecks);
    connect(m_server, &QTcpServer::newConnection, this, &RfbServer::acceptConnections);
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(kFlushDelayMs);
    connect(m_flushTimer, &QTimer::timeout, this, &RfbServer::flush);
    m_fallbackTimer->setInterval(kFallbackIntervalMs);
    connect(m_fallbackTimer, &QTimer::timeout, this, &RfbServer::sceneChanged);
    if (!shown) {
        return;
    }
    if (auto* view = qobject_cast<QGraphicsView*>(shown); view && view->scene()) {
        connect(view->scene(), &QGraphicsScene::changed, this, &RfbServer::sceneChanged);
    }
    connect(shown, &QObject::destroyed, this, [this] {
        for (const std::shared_ptr<Client>& client : m_clients) {
            close(*client, QStringLiteral("the shown window is gone"));
        }
    });
}

RfbServer::~RfbServer() {
    m_peerChecks.clear();
    m_peerChecks.waitForDone();
    for (const std::shared_ptr<Client>& client : m_clients) {
        if (client->socket) {
            client->socket->disconnect(this);
            client->socket->abort();
        }
    }
}

bool RfbServer::listen(quint16 port) {
    m_server->close();
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        log(QStringLiteral("Error: cannot serve the screen on 127.0.0.1:%1: %2")
                .arg(port)
                .arg(m_server->errorString()));
        return false;
    }
    return true;
}

bool RfbServer::listenOnFirstFreePort(quint16 first, int count) {
    m_server->close();
    const int last = std::min(int(first) + count - 1, 0xFFFF);
    for (int port = first; port <= last; ++port) {
        if (m_server->listen(QHostAddress::LocalHost, quint16(port))) {
            return true;
        }
    }
    log(QStringLiteral("Error: cannot serve the screen on 127.0.0.1, ports %1 to %2: %3")
            .arg(first)
            .arg(last)
            .arg(m_server->errorString()));
    return false;
}

bool RfbServer::isListening() const {
    return m_server->isListening();
}

quint16 RfbServer::serverPort() const {
    return m_server->serverPort();
}

QHostAddress RfbServer::serverAddress() const {
    return m_server->serverAddress();
}

void RfbServer::acceptConnections() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const auto open = std::count_if(m_clients.begin(), m_clients.end(),
                                        [](const auto& client) { return !client->closed; });
        if (open >= kMaxViewers) {
            log(QStringLiteral("VNC: refused a viewer: %1 are connected already").arg(open));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto client = std::make_shared<Client>();
        client->socket = socket;
        client->peer =
            QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
        socket->setReadBufferSize(kReadChunkBytes);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const std::weak_ptr<Client> weak = client;
        connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
            if (const std::shared_ptr<Client> client = weak.lock()) {
                readFrom(client);
            }
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, weak] {
            const std::shared_ptr<Client> client = weak.lock();
            if (client && client->heldBack && client->socket->bytesToWrite() <= kMaxQueuedBytes) {
                client->heldBack = false;
                scheduleFlush();
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, weak] {
            if (const std::shared_ptr<Client> client = weak.lock()) {
                client->closed = true;
            }
            // Not at once: the client may be in the middle of being served.
            QTimer::singleShot(0, this, &RfbServer::removeClosedClients);
        });
        // A viewer that never finishes the handshake makes room for others.
        QTimer::singleShot(m_handshakeTimeoutMs, socket, [this, weak] {
            const std::shared_ptr<Client> client = weak.lock();
            if (client && !client->ready) {
                close(*client,
                      QStringLiteral("no handshake within %1 ms").arg(m_handshakeTimeoutMs));
            }
        });
        m_clients.push_back(client);
        m_fallbackTimer->start();

        // Only the account running the application sees its screen. Asking who that is may wait
        // on the kernel, so it is asked on a worker; the answer comes back through the event loop.
        const LoopbackConnection connection{socket->peerAddress(), socket->peerPort(),
                                            socket->localAddress(), socket->localPort()};
        m_peerChecks.start([this, weak, connection] {
            const std::optional<uint> owner = LoopbackPeer::ownerOf(connection);
            QMetaObject::invokeMethod(
                this,
                [this, weak, owner] {
                    if (const std::shared_ptr<Client> client = weak.lock()) {
                        admit(client, owner);
                    }
                },
                Qt::QueuedConnection);
        });
    }
}

void RfbServer::admit(const std::shared_ptr<Client>& client, std::optional<uint> owner) {
    if (client->closed || !client->socket) {
        return;
    }
    if (owner != LoopbackPeer::currentUser()) {
        log(QStringLiteral("VNC: refused the viewer at %1: %2")
                .arg(client->peer, owner ? QStringLiteral("it belongs to another user")
                                         : QStringLiteral("its owner is unknown")));
        client->closed = true;
        client->socket->abort();
        QTimer::singleShot(0, this, &RfbServer::removeClosedClients);
        return;
    }
    client->admitted = true;
    client->socket->write(kServerVersion.data(), kServerVersion.size());
    readFrom(client);  // what it sent while it waited
}

void RfbServer::readFrom(const std::shared_ptr<Client>& client) {
    // Reading pauses while the client's input queue is full; delivering resumes it.
    while (client->admitted && !client->closed && client->input.size() < kMaxQueuedInput) {
        if (const std::optional<rfb::ClientMessage> message = client->parser.next()) {
            handle(client, *message);
            continue;
        }
        if (client->parser.failed()) {
            close(*client, client->parser.error());
            return;
        }
        if (!client->socket || client->socket->bytesAvailable() <= 0) {
            return;
        }
        client->parser.append(client->socket->read(kReadChunkBytes));
    }
}

void RfbServer::scheduleInput(const std::shared_ptr<Client>& client) {
    if (client->inputScheduled) {
        return;
    }
    client->inputScheduled = true;
    QTimer::singleShot(0, this, [this, weak = std::weak_ptr<Client>(client)] {
        if (const std::shared_ptr<Client> client = weak.lock()) {
            deliverInput(client);
        }
    });
}

void RfbServer::deliverInput(const std::shared_ptr<Client>& client) {
    client->inputScheduled = false;
    if (client->closed || client->input.empty()) {
        return;
    }
    const bool wasFull = client->input.size() >= kMaxQueuedInput;
    const rfb::ClientMessage event = std::move(client->input.front());
    client->input.pop_front();
    // The event may open a question that waits in a nested event loop: the next event, perhaps
    // the answer, is scheduled first so that loop delivers it, and the socket is read on.
    if (!client->input.empty()) {
        scheduleInput(client);
    }
    if (wasFull) {
        readFrom(client);
    }
    // `client` stays alive through this call; the server itself may not (see sendPointer).
    if (const auto* key = std::get_if<rfb::KeyEvent>(&event)) {
        sendKey(*client, *key);
    } else if (const auto* pointer = std::get_if<rfb::PointerEvent>(&event)) {
        sendPointer(*client, *pointer);
    }
}

void RfbServer::handle(const std::shared_ptr<Client>& shared, const rfb::ClientMessage& message) {
    Client& client = *shared;
    std::visit(
        Overloaded{
            [&](const rfb::ProtocolVersion& version) {
                client.minorVersion = version.minor;
                if (version.minor == 3) {
                    client.socket->write(u32(rfb::kSecurityNone));  // the server decides
                } else {
                    client.socket->write(QByteArray(1, 1) +
                                         char(rfb::kSecurityNone));  // a list of one
                }
            },
            [&](const rfb::SecurityChoice& choice) {
                if (choice.type != rfb::kSecurityNone) {
                    if (client.minorVersion >= 8) {
                        const QByteArray reason = "only security type None is offered";
                        client.socket->write(u32(1) + u32(quint32(reason.size())) + reason);
                    }
                    close(client, QStringLiteral("chose security type %1").arg(choice.type));
                    return;
                }
                if (client.minorVersion >= 8) {
                    client.socket->write(u32(0));  // 3.7 sends no result for None
                }
            },
            [&](const rfb::ClientInit&) {
                // Every client shares the screen with the others, whatever it asked.
                const QSize size = m_shown ? m_shown->size().boundedTo({65535, 65535}) : QSize();
                client.size = size;
                client.sent = QImage(size, QImage::Format_RGB32);
                if (!client.sent.isNull()) {
                    std::fill_n(client.sent.bits(), client.sent.sizeInBytes(), uchar(0));
                }
                QString name = m_shown ? m_shown->windowTitle() : QString();
                if (name.isEmpty()) {
                    name = QCoreApplication::applicationName();
                }
                client.socket->write(rfb::serverInit(size, name));
                client.ready = true;
            },
            [&](const rfb::SetPixelFormat& request) {
                if (!rfb::canEncode(request.format)) {
                    close(client, QStringLiteral("unsupported pixel format (%1 bits per pixel%2)")
                                      .arg(request.format.bitsPerPixel)
                                      .arg(request.format.trueColour ? "" : ", colour map"));
                    return;
                }
                client.format = request.format;
            },
            [&](const rfb::SetEncodings&) {
                // Raw, the only encoding sent, needs no announcement.
            },
            [&](const rfb::FramebufferUpdateRequest& request) {
                const QRect area = request.area.intersected(QRect(QPoint(), client.size));
                if (area.isEmpty()) {
                    return;
                }
                if (request.incremental) {
                    client.changeArea |= area;
                } else {
                    client.refreshArea |= area;
                    m_frameStale = true;  // asked for a fresh picture: take one
                }
                scheduleFlush();
            },
            [&](const rfb::KeyEvent& event) {
                client.input.emplace_back(event);
                scheduleInput(shared);
            },
            [&](const rfb::PointerEvent& event) {
                client.input.emplace_back(event);
                scheduleInput(shared);
            },
            [&](const rfb::OversizedClientCutText& text) {
                log(QStringLiteral("VNC: dropped clipboard text of %1 bytes from %2: more than %3")
                        .arg(text.length)
                        .arg(client.peer)
                        .arg(RfbClientMessageParser::kMaxCutTextBytes));
            },
        },
        message);
}

void RfbServer::close(Client& client, const QString& reason) {
    if (client.closed) {
        return;
    }
    log(QStringLiteral("Error: closed the screen connection of %1: %2").arg(client.peer, reason));
    client.closed = true;
    if (QTcpSocket* socket = client.socket) {
        socket->disconnectFromHost();  // after what is queued, such as the reason for a refusal
        QTimer::singleShot(kCloseGraceMs, socket, &QTcpSocket::abort);
    }
    QTimer::singleShot(0, this, &RfbServer::removeClosedClients);
}

void RfbServer::removeClosedClients() {
    std::erase_if(m_clients, [](const std::shared_ptr<Client>& client) {
        if (!client->closed) {
            return false;
        }
        if (client->socket && client->socket->state() != QAbstractSocket::UnconnectedState) {
            return false;  // still writing; its disconnected signal comes back here
        }
        if (client->socket) {
            client->socket->deleteLater();
        }
        return true;
    });
    if (m_clients.empty()) {
        m_fallbackTimer->stop();
    }
}

void RfbServer::sceneChanged() {
    m_frameStale = true;
    scheduleFlush();
}

void RfbServer::scheduleFlush() {
    if (!m_flushTimer->isActive()) {
        m_flushTimer->start();
    }
}

void RfbServer::flush() {
    const std::vector<std::shared_ptr<Client>> clients = m_clients;
    for (const std::shared_ptr<Client>& client : clients) {
        if (!client->closed && client->ready &&
            (!client->refreshArea.isEmpty() || !client->changeArea.isEmpty())) {
            sendUpdate(*client);
        }
    }
}

void RfbServer::sendUpdate(Client& client) {
    if (!client.socket) {
        return;
    }
    if (client.socket->bytesToWrite() > kMaxQueuedBytes) {
        client.heldBack = true;  // answered once it has read some
        return;
    }
    const QImage& frame = currentFrame();
    const QImage image =
        frame.size() == client.size ? frame : frame.copy(QRect(QPoint(), client.size));
    if (image.isNull()) {
        return;
    }
    QList<QRect> rects;
    if (!client.refreshArea.isEmpty()) {
        rects.append(client.refreshArea);
    }
    if (!client.changeArea.isEmpty()) {
        for (const QRect& rect : rfb::changedRects(client.sent, image, client.changeArea)) {
            if (!client.refreshArea.contains(rect)) {
                rects.append(rect);
            }
        }
    }
    if (rects.isEmpty()) {
        return;  // nothing changed: the request waits for a change
    }
    client.socket->write(rfb::framebufferUpdate(image, rects, client.format));
    for (const QRect& rect : rects) {
        copyRect(image, client.sent, rect);
    }
    client.refreshArea = QRect();
    client.changeArea = QRect();
}

const QImage& RfbServer::currentFrame() {
    if (m_frameStale && m_shown) {
        QImage image(m_shown->size().boundedTo({65535, 65535}), QImage::Format_RGB32);
        if (!image.isNull()) {
            image.fill(Qt::black);
            m_shown->render(&image);
        }
        m_frame = image;
        m_frameStale = false;
    }
    return m_frame;
}

QWidget* RfbServer::pointerTarget() const {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(m_shown.data())) {
        return area->viewport();
    }
    return m_shown.data();
}

void RfbServer::sendPointer(Client& client, const rfb::PointerEvent& event) {
    if (!m_shown) {
        return;
    }
    const QPoint at(std::clamp(event.position.x(), 0, std::max(0, m_shown->width() - 1)),
                    std::clamp(event.position.y(), 0, std::max(0, m_shown->height() - 1)));
    const bool wasDown = client.buttons & kLeftButton;
    const bool isDown = event.buttonMask & kLeftButton;
    const quint8 pressed = event.buttonMask & ~client.buttons;
    const bool moved = at != client.position;
    client.buttons = event.buttonMask;
    client.position = at;
    const Qt::KeyboardModifiers modifiers = client.modifiers;

    // Each event may change the widget tree: the target is looked up again for every one. An
    // event may also run a nested event loop that takes the widget or this server away.
    const QPointer<RfbServer> self(this);
    auto send = [this, &self](QEvent* sent) {
        if (QWidget* target = pointerTarget()) {
            QApplication::sendEvent(target, sent);
        }
        return self && m_shown;
    };
    auto local = [this, at] { return QPointF(pointerTarget()->mapFrom(m_shown, at)); };
    const QPointF global = m_shown->mapToGlobal(QPointF(at));
    if (moved) {
        QMouseEvent move(QEvent::MouseMove, local(), global, Qt::NoButton,
                         wasDown ? Qt::LeftButton : Qt::NoButton, modifiers);
        if (!send(&move)) {
            return;
        }
    }
    if (isDown != wasDown) {
        QMouseEvent press(isDown ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local(),
                          global, Qt::LeftButton, isDown ? Qt::LeftButton : Qt::NoButton,
                          modifiers);
        if (!send(&press)) {
            return;
        }
    }
    for (const quint8 wheel : {kWheelUp, kWheelDown}) {
        if (pressed & wheel) {
            const QPoint delta(0, wheel == kWheelUp ? kWheelStep : -kWheelStep);
            QWheelEvent turn(local(), global, QPoint(), delta,
                             isDown ? Qt::LeftButton : Qt::NoButton, modifiers, Qt::NoScrollPhase,
                             false);
            if (!send(&turn)) {
                return;
            }
        }
    }
}

void RfbServer::sendKey(Client& client, const rfb::KeyEvent& event) {
    const std::optional<rfb::MappedKey> mapped = rfb::keyFromKeysym(event.keysym);
    if (!mapped || !m_shown) {
        return;
    }
    if (mapped->modifier != Qt::NoModifier) {
        client.modifiers.setFlag(mapped->modifier, event.down);
    }
    // A viewer sends a held key as further key-downs with no key-up between them: those are the
    // key's repeats and are marked so, as the desktop marks them, for the screens that answer a
    // key once however long it is held.
    const bool repeat = event.down && client.keysDown.contains(event.keysym);
    if (event.down) {
        client.keysDown.insert(event.keysym);
    } else {
        client.keysDown.remove(event.keysym);
    }
    QWidget* target = m_shown->focusWidget();
    if (!target) {
        target = m_shown;
    }
    QKeyEvent key(event.down ? QEvent::KeyPress : QEvent::KeyRelease, mapped->key, client.modifiers,
                  mapped->text, repeat);
    QApplication::sendEvent(target, &key);
}

}  // namespace platform
