/*
 * Holds one client TCP socket bound to a chosen loopback source address, driven step by step from
 * the main thread. Every wait goes through QTest::qWaitFor, so the in-process server keeps being
 * served. drain() is the only reader: it appends what has arrived to m_received and latches
 * m_closedByServer. readResponse() hands out one response at a time by advancing m_consumed.
 */
#include "support/RawHttpConnection.h"

#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

RawHttpConnection::RawHttpConnection(quint16 port, const char* sourceAddress) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    // Binding before connect makes the server see the given address as the peer. A bad address
    // leaves the connection unconnected.
    if (m_fd < 0 || ::inet_pton(AF_INET, sourceAddress, &source.sin_addr) != 1 ||
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
        return;
    }
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes a loopback connection without the server's accept, but for a full
    // queue of them: the event loop (the server's) runs while it waits, for at most 20 s.
    const int flags = ::fcntl(m_fd, F_GETFL);
    ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        if (errno != EINPROGRESS) {
            return;
        }
        pollfd writable{m_fd, POLLOUT, 0};
        // Polling with no timeout inside qWaitFor lets the server's event loop accept while
        // connect finishes.
        if (!QTest::qWaitFor([&] { return ::poll(&writable, 1, 0) > 0; }, 20000)) {
            return;
        }
        int error = 0;
        socklen_t size = sizeof error;
        // Being writable alone does not mean connected; SO_ERROR tells a refused connection apart.
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            return;
        }
    }
    ::fcntl(m_fd, F_SETFL, flags);
    m_connected = true;
}

RawHttpConnection::~RawHttpConnection() {
    close();
}

void RawHttpConnection::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_connected = false;
}

bool RawHttpConnection::send(const QByteArray& bytes) {
    qsizetype sent = 0;
    while (m_connected && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE.
        const ssize_t n = ::send(m_fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += n;
    }
    return m_connected;
}

bool RawHttpConnection::drain() {
    char buffer[65536];
    while (m_connected && !m_closedByServer) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            m_received.append(buffer, n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        // This flag sticks: once it is set, later drains no longer read.
        m_closedByServer = true;  // end of stream or reset
    }
    return !m_closedByServer;
}

RawHttpResult RawHttpConnection::readResponse(std::chrono::milliseconds limit) {
    RawHttpResult result;
    result.connected = m_connected;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            const bool open = drain();
            result.response = m_received.mid(m_consumed);
            return result.complete() || !open;
        },
        int(limit.count())));
    result.closedByServer = m_closedByServer;
    if (result.complete()) {
        // E.g. two 50-byte responses arrive together. This call returns both in response, but
        // m_consumed grows by only 50, so the next call starts at the second.
        m_consumed += result.response.indexOf("\r\n\r\n") + 4 + result.body().size();
    }
    return result;
}

bool RawHttpConnection::waitUntilClosed(std::chrono::milliseconds limit) {
    return QTest::qWaitFor([&] { return !drain(); }, int(limit.count()));
}

}  // namespace testsupport
