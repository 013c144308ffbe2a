#include "support/TunnellingProxy.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include "support/LoopbackListener.h"

namespace testsupport {

namespace {

int connectToLoopback(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// Loops because send can take fewer bytes than asked. MSG_NOSIGNAL makes a closed peer give an
// error here instead of a signal.
bool sendAll(int socket, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(socket, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

// Both ways until either side ends.
void relay(int a, int b) {
    // Polls with a 200 ms timeout and loops again when the wait times out. A side that reports
    // hang-up or an error makes recv return 0 or -1, which ends the relay. A failed send to the
    // other side ends it too.
    char buffer[16384];
    while (true) {
        pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        if (::poll(p, 2, 200) < 0) {
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (p[i].revents == 0) {
                continue;
            }
            const ssize_t n = ::recv(p[i].fd, buffer, sizeof(buffer), 0);
            if (n <= 0 || !sendAll(p[1 - i].fd, QByteArray(buffer, n))) {
                return;
            }
        }
    }
}

}  // namespace

TunnellingProxy::TunnellingProxy(Mode mode) : m_mode(mode) {
    // Ignoring SIGPIPE for the whole process means a write to a closed peer fails with an error
    // instead of ending the test run.
    std::signal(SIGPIPE, SIG_IGN);
    m_listener = listenOnLoopback(m_port);
    // No acceptor thread is started when listening failed, so isListening() stays false.
    if (m_listener >= 0) {
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
}

TunnellingProxy::~TunnellingProxy() {
    stopServing({m_stopping, m_acceptor, m_mutex, m_sockets, m_threads}, m_listener, true);
}

QByteArray TunnellingProxy::address() const {
    return (m_mode == Mode::Socks5 ? "socks5h" : "http") + QByteArray("://127.0.0.1:") +
           QByteArray::number(m_port);
}

void TunnellingProxy::acceptLoop() {
    for (int socket; (socket = acceptNext(m_listener, m_stopping)) >= 0;) {
        // A small send buffer limits how many bytes pile up unread before sendAll blocks, which
        // matters for the endless 407 body.
        const int small = 16 * 1024;
        ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
        // m_mutex, also handed to stopServing in the destructor, guards both lists while a client
        // is added.
        const std::lock_guard lock(m_mutex);
        m_sockets.push_back(socket);
        m_threads.emplace_back([this, socket] { serve(socket); });
    }
}

void TunnellingProxy::serve(int client) {
    if (m_mode == Mode::Socks5) {
        serveSocks(client);
        return;
    }
    QByteArray head;
    char buffer[4096];
    // Reads until the blank line that ends the headers. Body bytes that came in the same reads
    // stay in head and are forwarded with it.
    while (!head.contains("\r\n\r\n")) {
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            return;
        }
        head.append(buffer, n);
    }
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray method = requestLine.value(0);
    QByteArray target = requestLine.value(1);
    // Counted here, before the mode is checked, so silent and refused requests count as carried
    // too.
    ++m_carried;
    if (m_mode == Mode::Silent) {
        while (!m_stopping && ::recv(client, buffer, sizeof(buffer), 0) > 0) {
        }
        return;
    }
    if (m_mode == Mode::Refuse502 || m_mode == Mode::Refuse503 || m_mode == Mode::Refuse504) {
        const QByteArray status = m_mode == Mode::Refuse502   ? "502"
                                  : m_mode == Mode::Refuse503 ? "503"
                                                              : "504";
        // Content-Length 11 matches the length of "bad gateway". shutdown then shows the client
        // the end of the response.
        const QByteArray refusal =
            "HTTP/1.1 " + status + " Gateway Failed\r\nContent-Length: 11\r\n\r\nbad gateway";
        if (sendAll(client, refusal)) {
            m_refusalBytes += refusal.size();
        }
        ::shutdown(client, SHUT_RDWR);
        return;
    }
    if (m_mode == Mode::Refuse407Endless) {
        QByteArray bytes =
            "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
            "realm=\"proxy\"\r\nTransfer-Encoding: chunked\r\n\r\n";
        // The first send is the header block; every later send is a 0x4000-byte chunk.
        // refusalBytes grows only by what sendAll fully sent.
        const QByteArray piece = "4000\r\n" + QByteArray(0x4000, 'p') + "\r\n";
        while (!m_stopping && sendAll(client, bytes)) {
            m_refusalBytes += bytes.size();
            bytes = piece;
        }
        return;
    }
    // "CONNECT host:port" or "GET http://host:port/path": every host is this machine.
    QByteArray authority = target;
    QByteArray forward;
    if (method != "CONNECT") {
        const qsizetype start = target.indexOf("://") + 3;
        const qsizetype slash = target.indexOf('/', start);
        authority = target.mid(start, slash < 0 ? -1 : slash - start);
        const QByteArray path = slash < 0 ? QByteArray("/") : target.mid(slash);
        forward = method + ' ' + path + head.mid(head.indexOf(' ', method.size() + 1));
    }
    // "host:port", "[v6]:port" or, over plain http, a host alone for port 80.
    const qsizetype colon = authority.lastIndexOf(':');
    // "[::1]:8080" gives 8080, because the last colon follows the ']'. Both "[::1]" and "a.test"
    // give 80, because no colon comes after a ']'.
    int port = colon > authority.lastIndexOf(']') ? authority.mid(colon + 1).toInt() : 80;
    if (const int defaults = m_defaultPortsTo; defaults > 0 && (port == 80 || port == 443)) {
        port = defaults;
    }
    const int upstream = connectToLoopback(port);
    if (upstream < 0) {
        sendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    const bool ready =
        method == "CONNECT"
            ? sendAll(client, "HTTP/1.1 200 Connection established\r\nProxy-Agent: test\r\n\r\n")
            : sendAll(upstream, forward);
    if (ready) {
        relay(client, upstream);
    }
    ::close(upstream);
}

void TunnellingProxy::serveSocks(int client) {
    // RFC 1928 without authentication: a greeting, then CONNECT to a name (or an IPv4 or IPv6
    // address) and a port; every host is this machine.
    const auto take = [client](qsizetype count) {
        QByteArray bytes;
        char buffer[256];
        while (bytes.size() < count) {
            const ssize_t n = ::recv(client, buffer, size_t(count - bytes.size()), 0);
            if (n <= 0) {
                return QByteArray();
            }
            bytes.append(buffer, n);
        }
        return bytes;
    };
    // take(0) returns a null array, so a greeting that offers zero methods also ends the exchange.
    const QByteArray greeting = take(2);
    if (greeting.size() != 2 || greeting[0] != 5 || take(quint8(greeting[1])).isNull() ||
        !sendAll(client, QByteArray("\x05\x00", 2))) {
        return;
    }
    const QByteArray request = take(4);
    if (request.size() != 4 || request[1] != 1) {
        return;
    }
    const char type = request[3];
    // Only type 3 (a name) carries a length byte. Types other than 1, 3 and 4 give length 0, and
    // take(0) being null ends the request.
    const QByteArray nameSize = type == 3 ? take(1) : QByteArray();
    const qsizetype length = type == 1            ? 4
                             : type == 4          ? 16
                             : nameSize.isEmpty() ? 0
                                                  : quint8(nameSize[0]);
    const QByteArray port = take(length).isNull() ? QByteArray() : take(2);
    if (port.size() != 2) {
        return;
    }
    ++m_carried;
    // The port arrives big-endian: bytes 0x1F 0x90 give 31 * 256 + 144 = 8080.
    const int upstream = connectToLoopback(quint8(port[0]) * 256 + quint8(port[1]));
    // The same fixed reply is sent whatever the upstream port.
    const QByteArray reply("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10);
    if (upstream >= 0 && sendAll(client, reply)) {
        relay(client, upstream);
    }
    if (upstream >= 0) {
        ::close(upstream);
    }
}

}  // namespace testsupport
