/*
 * Runs the origin server. The constructor ignores SIGPIPE and, for TLS, makes a context and a
 * certificate file in the temp folder through makeTestCertificate. It then listens on loopback and
 * starts acceptLoop, which gives each accepted socket a serve thread of its own. serve reads
 * request heads one after another, records each under m_mutex and answers by the request's target.
 * It stops when a write fails, an answer ends the connection, the peer closes or stopping is set.
 * The destructor passes the stop flag, acceptor, sockets and threads to stopServing, then frees
 * the context and removes the certificate file.
 */
#include "support/OriginServer.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "support/LoopbackListener.h"
#include "support/TestCertificate.h"

namespace testsupport {

namespace {

using namespace std::chrono_literals;

// One connection's reads and writes, plain or through TLS.
struct Stream {
    int socket = -1;
    // Null on plain connections, where read and write use the socket itself.
    SSL* ssl = nullptr;

    long read(char* into, int size) const {
        return ssl != nullptr ? SSL_read(ssl, into, size) : ::recv(socket, into, size_t(size), 0);
    }
    // Loops because both calls may take only part of the bytes; a result at or below 0 counts as
    // failure, and the rest goes unsent.
    bool write(const QByteArray& bytes) const {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const long n = ssl != nullptr
                               ? SSL_write(ssl, bytes.constData() + done, int(bytes.size() - done))
                               : ::send(socket, bytes.constData() + done,
                                        size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            done += n;
        }
        return true;
    }
};

// For example, answer(200, "hello") gives a status line, "Content-Length: 5", a blank line and
// hello; extra must end in its own CRLF.
QByteArray answer(int status, const QByteArray& body, const QByteArray& extra = {}) {
    return "HTTP/1.1 " + QByteArray::number(status) +
           " X\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra + "\r\n" +
           body;
}

}  // namespace

OriginServer::OriginServer(bool tls) : m_tls(tls) {
    // SSL_write has no MSG_NOSIGNAL, so a write to a client that has left would otherwise end the
    // test program.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls) {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        // The process id and this object's address keep servers in one or several test programs
        // from sharing a file.
        m_certificateFile = QDir(QDir::tempPath())
                                .filePath(QStringLiteral("origin-server-%1-%2.pem")
                                              .arg(::getpid())
                                              .arg(quintptr(this), 0, 16));
        // On failure the constructor returns without listening: isListening() is false and
        // m_context stays null.
        if (context == nullptr ||
            !makeTestCertificate(context, m_certificateFile,
                                 "IP:127.0.0.1,DNS:localhost,DNS:tiles.test.example")) {
            return;
        }
        m_context = context;
    }
    m_listener = listenOnLoopback(m_port);
    if (m_listener < 0) {
        return;
    }
    // Started last, once the listener and the context it serves with are set.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

OriginServer::~OriginServer() {
    stopServing({m_stopping, m_acceptor, m_mutex, m_sockets, m_threads}, m_listener, true);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_context));
    if (!m_certificateFile.isEmpty()) {
        QFile::remove(m_certificateFile);
    }
}

QUrl OriginServer::url(const QString& path, const QString& host) const {
    return QUrl(QStringLiteral("%1://%2:%3%4")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"), host)
                    .arg(m_port)
                    .arg(path));
}

// Copied under the lock, as serve threads may be appending.
std::vector<QByteArray> OriginServer::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

void OriginServer::acceptLoop() {
    for (int socket; (socket = acceptNext(m_listener, m_stopping)) >= 0;) {
        ++m_accepted;
        // Sockets and threads are added under the same lock that stopServing is given.
        const std::lock_guard lock(m_mutex);
        m_sockets.push_back(socket);
        m_threads.emplace_back([this, socket] { serve(socket); });
    }
}

void OriginServer::serve(int socket) {
    Stream stream{socket, nullptr};
    if (m_context != nullptr) {
        stream.ssl = SSL_new(static_cast<SSL_CTX*>(m_context));
        SSL_set_fd(stream.ssl, socket);
        // The handshake runs on the serve thread; a failed one returns before m_ended is counted.
        if (SSL_accept(stream.ssl) != 1) {
            SSL_free(stream.ssl);
            return;
        }
    }
    QByteArray pending;
    char buffer[4096];
    bool open = true;
    int served = 0;
    while (open && !m_stopping) {
        // A head ends at the first blank line; the bytes after it stay in pending, as a body or
        // the next request.
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0) {
            const long n = stream.read(buffer, int(sizeof(buffer)));
            if (n <= 0) {
                break;
            }
            pending.append(buffer, n);
            continue;
        }
        const QByteArray head = pending.left(end + 4);
        pending.remove(0, end + 4);
        {
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(head);
        }
        // The second word of the request line: 'GET /status?503 HTTP/1.1' gives /status?503. A
        // line without one gives an empty target and the default answer.
        const QByteArray target = head.left(head.indexOf("\r\n")).split(' ').value(1);
        // Counts every head on this connection, so /late asked first takes the default answer.
        const bool first = served++ == 0;
        if (target == "/late" && !first) {
            // What a client reads when bytes of an earlier answer come late: no answer at all.
            open = stream.write("stray bytes\r\n\r\n");
        } else if (target == "/noise") {
            // No HTTP at all: what a client reads from a server that speaks something else.
            open = stream.write("stray bytes\r\n\r\n");
            open = false;
        } else if (target == "/small") {
            open = stream.write(answer(200, "hello"));
        } else if (target == "/endless") {
            open = stream.write("HTTP/1.1 200 X\r\nTransfer-Encoding: chunked\r\n\r\n");
            // Chunks of 0x4000 bytes (16384) go out until a write fails or stopping is set.
            const QByteArray piece = "4000\r\n" + QByteArray(0x4000, 'x') + "\r\n";
            while (open && !m_stopping) {
                open = stream.write(piece);
            }
        } else if (target == "/slow") {
            open = stream.write("HTTP/1.1 200 X\r\nContent-Length: 100\r\n\r\n0123456789");
            // Nothing more; the client ends it.
            while (open && !m_stopping && stream.read(buffer, int(sizeof(buffer))) > 0) {
            }
            open = false;
        } else if (target == "/stray") {
            open = stream.write(answer(200, "hello"));
            std::this_thread::sleep_for(100ms);
            open = open && stream.write(answer(200, "stray"));
            // Set even when the second write failed.
            m_strayed = true;
        } else if (target == "/excess") {
            // A whole answer and, in the same write, one more no one asked for.
            open = stream.write(answer(200, "hello") + answer(200, "stray"));
            m_strayed = true;
        } else if (target == "/nocontent") {
            open = stream.write(answer(204, {}) + answer(200, "stray"));
            m_strayed = true;
        } else if (target == "/bighead") {
            // One byte over the 64 KiB a head may take, in headers of 1 KiB.
            QByteArray bytes = "HTTP/1.1 200 X\r\nContent-Length: 5\r\n";
            // Each filler line is 1012 bytes, so the loop stops at the first size above 65537.
            while (bytes.size() < 64 * 1024 + 1) {
                bytes += "X-Filler: " + QByteArray(1000, 'f') + "\r\n";
            }
            open = stream.write(bytes + "\r\nhello");
        } else if (target == "/badchunk") {
            open = stream.write("HTTP/1.1 200 X\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n");
        } else if (target == "/missing") {
            open = stream.write(answer(404, "none"));
        } else if (target.startsWith("/status?")) {
            // /status?503 gives 503; a non-number gives 0.
            const int status = target.mid(8).toInt();
            open = stream.write(answer(status, "status " + QByteArray::number(status)));
        } else if (target == "/cuthead") {
            // The answer has begun: a whole line of its head is out when the connection is cut,
            // reset as a failing server's is rather than closed in order.
            stream.write("HTTP/1.1 200 X\r\nContent-Le");
            // Linger on with a zero timeout makes the close that dup2 does below reset the
            // connection; the descriptor number then names the spare socket.
            const linger abrupt{1, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abrupt, sizeof(abrupt));
            // Its number goes to a socket connected nowhere, for the serving's own end to close.
            const int spare = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ::dup2(spare, socket);
            ::close(spare);
            open = false;
        } else if (target == "/swallow") {
            // Acted on, never answered: what a client sees of a server that ends as it works.
            const QByteArray length = head.mid(head.toLower().indexOf("content-length:") + 15);
            const qsizetype size = head.toLower().contains("content-length:")
                                       ? length.left(length.indexOf('\r')).trimmed().toLongLong()
                                       : 0;
            // Reads until pending holds the announced body or the client closes.
            while (pending.size() < size) {
                const long n = stream.read(buffer, int(sizeof(buffer)));
                if (n <= 0) {
                    break;
                }
                pending.append(buffer, n);
            }
            open = false;
        } else if (target.startsWith("/to?")) {
            const QByteArray location = QByteArray::fromPercentEncoding(target.mid(4));
            open = stream.write(answer(302, {}, "Location: " + location + "\r\n"));
        } else {
            open = stream.write(answer(200, "landed"));
        }
    }
    if (stream.ssl != nullptr) {
        SSL_free(stream.ssl);
    }
    ::shutdown(socket, SHUT_RDWR);
    // Counted for every connection that got past the handshake, however it ended.
    ++m_ended;
}

}  // namespace testsupport
