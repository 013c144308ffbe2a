#include "platform/core/HandOverChannel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace platform {
namespace {

// A peer that connects and stays silent is cut off after this long.
constexpr int kPeerTimeoutMs = 5000;

// Text that goes on the wire for a URL, or empty when the URL cannot be handed over.
QByteArray encodeLine(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty()) {
        return {};
    }
    QByteArray line = url.toEncoded();
    line.append('\n');
    return line.size() > HandOverChannel::kMaxLineBytes ? QByteArray() : line;
}

}  // namespace

HandOverChannel::HandOverChannel(const QString& serverName, QObject* parent)
    : QObject(parent), m_serverName(serverName), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HandOverChannel::acceptConnections);
}

HandOverChannel::~HandOverChannel() = default;

bool HandOverChannel::isListening() const {
    return m_server->isListening();
}

bool HandOverChannel::listen() {
    if (m_server->isListening()) {
        return true;
    }
    // A live instance answers on the name; a socket file left by a crash does not. The check
    // must come first: listening with access options replaces any existing socket file.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(1000)) {
        probe.abort();
        return false;
    }
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        log(QStringLiteral("Error: cannot listen for hand-overs on %1: %2")
                .arg(m_serverName, m_server->errorString()));
        return false;
    }
    return true;
}

QString HandOverChannel::defaultServerName() {
    const QByteArray rootHash =
        QCryptographicHash::hash(Sandbox::root().toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("pelmora-%1-%2")
        .arg(QString::number(::getuid()), QString::fromLatin1(rootHash.left(16)));
}

bool HandOverChannel::sendToRunningInstance(const QString& serverName, const QUrl& url,
                                            int timeoutMs) {
    const QByteArray line = encodeLine(url);
    if (line.isEmpty()) {
        log(QStringLiteral("Error: cannot hand over the URL %1").arg(url.toString()));
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        return false;  // nothing listens: the caller becomes the running instance
    }
    socket.write(line);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            log(QStringLiteral("Error: cannot hand over %1: %2")
                    .arg(url.toString(), socket.errorString()));
            return false;
        }
    }
    socket.disconnectFromServer();
    return true;
}

void HandOverChannel::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setReadBufferSize(kMaxLineBytes);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kPeerTimeoutMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0) {
            readFrom(socket);
        }
    }
}

void HandOverChannel::readFrom(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kMaxLineBytes) {
            log(QStringLiteral("Error: dropped an over-long hand-over message"));
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine(kMaxLineBytes + 1).trimmed();
    socket->abort();  // one URL per connection
    const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        log(QStringLiteral("Error: ignored a hand-over message that is not a URL"));
        return;
    }
    emit urlReceived(url);
}

}  // namespace platform
