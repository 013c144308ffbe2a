#include "platform/core/HandOverChannel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace platform {
namespace {

// A peer that connects and stays silent is cut off after this long.
constexpr int kPeerTimeoutMs = 5000;

QString lastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool fitsSocketAddress(const QString& path) {
    return size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

enum class MissingFolder { Make, Refuse };

// Whether the socket's folder is ours alone: a folder owned by us that no other account may
// enter. Only then can nobody else take the socket's place or reach it.
bool isOwnFolderOf(const QString& socketPath, MissingFolder missing) {
    if (!QFileInfo(socketPath).isAbsolute()) {
        log(QStringLiteral("Error: the hand-over socket %1 is not an absolute path")
                .arg(socketPath));
        return false;
    }
    const QString folder = QFileInfo(socketPath).absolutePath();
    const QByteArray encoded = QFile::encodeName(folder);
    if (missing == MissingFolder::Make && !QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(encoded.constData(), S_IRWXU);  // stat below tells whether it worked
    }
    struct stat info = {};
    if (::stat(encoded.constData(), &info) != 0) {
        if (missing == MissingFolder::Make) {
            log(QStringLiteral("Error: cannot make the hand-over folder %1: %2")
                    .arg(folder, lastError()));
        }
        return false;  // for a sender: nothing can listen there
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        log(QStringLiteral("Error: the hand-over folder %1 is not this user's alone").arg(folder));
        return false;
    }
    return true;
}

// Clears the way for listening at path: a socket of ours (nothing answered on it) goes; anything
// else stays and is reported.
bool removeStaleSocket(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(encoded.constData(), &info) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid()) {
        log(QStringLiteral("Error: %1 is in the way of the hand-over socket").arg(path));
        return false;
    }
    if (::unlink(encoded.constData()) != 0 && errno != ENOENT) {
        log(QStringLiteral("Error: cannot remove the old hand-over socket %1: %2")
                .arg(path, lastError()));
        return false;
    }
    return true;
}

// The user the process at the other end of a connected local socket runs as.
std::optional<uid_t> peerUid(qintptr descriptor) {
    ucred credentials = {};
    socklen_t size = sizeof credentials;
    if (descriptor < 0 ||
        ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials) {
        return std::nullopt;
    }
    return credentials.uid;
}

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
    if (!fitsSocketAddress(m_serverName)) {
        log(QStringLiteral("Error: the hand-over socket path %1 is too long").arg(m_serverName));
        return false;
    }
    if (!isOwnFolderOf(m_serverName, MissingFolder::Make)) {
        return false;
    }
    // A live instance answers on the path; a socket file left by a crash does not. The check
    // must come first: listening with access options replaces any existing socket file.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(1000)) {
        probe.abort();
        return false;
    }
    if (!removeStaleSocket(m_serverName)) {
        return false;
    }
    if (!m_server->listen(m_serverName)) {
        log(QStringLiteral("Error: cannot listen for hand-overs on %1: %2")
                .arg(m_serverName, m_server->errorString()));
        return false;
    }
    return true;
}

QString HandOverChannel::defaultServerName() {
    const QString inSandbox = Sandbox::tmpPath() + QStringLiteral("/handover.socket");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (fitsSocketAddress(inSandbox) || runtime.isEmpty()) {
        return inSandbox;
    }
    const QByteArray rootHash =
        QCryptographicHash::hash(Sandbox::root().toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir::cleanPath(runtime) +
           QStringLiteral("/pelmora-%1.socket").arg(QString::fromLatin1(rootHash.left(16)));
}

bool HandOverChannel::mayHandOverTo(uid_t listenerUid) {
    return listenerUid == ::geteuid();
}

bool HandOverChannel::sendToRunningInstance(const QString& serverName, const QUrl& url,
                                            int timeoutMs) {
    const QByteArray line = encodeLine(url);
    if (line.isEmpty()) {
        log(QStringLiteral("Error: cannot hand over the URL %1").arg(url.toString()));
        return false;
    }
    if (!isOwnFolderOf(serverName, MissingFolder::Refuse)) {
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        return false;  // nothing listens: the caller becomes the running instance
    }
    const std::optional<uid_t> listener = peerUid(socket.socketDescriptor());
    if (!listener || !mayHandOverTo(*listener)) {
        socket.abort();
        log(QStringLiteral("Error: refused to hand over %1: the listener on %2 is not this user's")
                .arg(url.toString(), serverName));
        return false;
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
