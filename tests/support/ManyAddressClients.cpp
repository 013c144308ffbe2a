/*
 * Runs the hostile loopback clients on a thread of their own. The constructor starts run(), which
 * keeps one Client slot per connection and loops until the destructor sets m_stop and joins. Each
 * turn opens the slots whose pause is over, closes answered ones past closeAfter and polls the
 * open sockets for up to 5 ms. It then completes connects, reads and counts answers, and sends the
 * next piece of the request when a slot is due. The counters are atomics, which the test's thread
 * reads while the loop runs.
 */
#include "support/ManyAddressClients.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// One connection slot, reused for each reconnection: fd is -1 between connections, and nextAction
// tells when it may next connect or send.
struct Client {
    std::string address;
    int fd = -1;
    bool connecting = false;
    qsizetype sent = 0;  // of the request under way
    QByteArray received;
    // Set by the first status line on this connection; closeAfter acts only on answered
    // connections.
    bool answered = false;
    Clock::time_point openedAt;
    Clock::time_point nextAction;
};

// A non-blocking connection from `source` to 127.0.0.1:`port`; -1 when it cannot be begun.
int beginConnection(const std::string& source, quint16 port, bool smallReceiveBuffer) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    // Only pipelining clients pass true (see run), asking for a 4096-byte receive buffer.
    if (smallReceiveBuffer) {
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    sockaddr_in from{};
    from.sin_family = AF_INET;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding the source first gives each slot its own 127.0.0.x as the server sees it. A bad
    // source, a failed bind, or a connect failing other than with EINPROGRESS closes the socket
    // and gives -1.
    if (::inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends up to `count` bytes of `bytes` from `from`; how many went, or -1 when the server closed.
qsizetype sendSome(int fd, const QByteArray& bytes, qsizetype from, qsizetype count) {
    const ssize_t n = ::send(fd, bytes.constData() + from, size_t(count), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return 0;
    }
    return n < 0 ? -1 : qsizetype(n);
}

}  // namespace

ManyAddressClients::ManyAddressClients(Options options)
    : m_options(std::move(options)), m_thread([this] { run(); }) {}

ManyAddressClients::~ManyAddressClients() {
    // run() reads m_stop once a turn, and a turn's poll waits at most 5 ms, so the join follows
    // soon after.
    m_stop = true;
    m_thread.join();
}

void ManyAddressClients::run() {
    const int perAddress = std::max(1, m_options.perAddress);
    std::vector<Client> clients(size_t(m_options.addresses * perAddress));
    for (size_t i = 0; i < clients.size(); ++i) {
        clients[i].address =
            "127.0.0." + std::to_string(m_options.firstAddress + int(i) / perAddress);
        clients[i].nextAction = Clock::now();
    }
    const bool pipelining = m_options.behaviour == Behaviour::Pipelining;
    const bool slow = m_options.behaviour == Behaviour::SlowHead;
    // A slow head's first line goes at once; the rest a byte at a time.
    const qsizetype firstPiece =
        slow ? m_options.request.indexOf('\n') + 1 : m_options.request.size();
    // Every close goes through here, which keeps m_open in step. byServer is true for all closes
    // but closeAfter's, a failed connect and a failed send included, and each close schedules the
    // reconnect reconnectAfter later.
    const auto close = [this](Client& client, bool byServer) {
        ::close(client.fd);
        client.fd = -1;
        --m_open;
        if (byServer) {
            ++m_closedByServer;
        }
        client.nextAction = Clock::now() + m_options.reconnectAfter;
    };
    while (!m_stop) {
        const auto now = Clock::now();
        std::vector<pollfd> polls;
        std::vector<Client*> polled;
        for (Client& client : clients) {
            if (client.fd < 0) {
                if (now < client.nextAction) {
                    continue;
                }
                client.fd = beginConnection(client.address, m_options.port, pipelining);
                if (client.fd < 0) {
                    // A socket that could not be begun is retried after the same pause, and is
                    // counted neither as opened nor as open.
                    client.nextAction = now + m_options.reconnectAfter;
                    continue;
                }
                client.connecting = true;
                client.sent = 0;
                client.received.clear();
                client.answered = false;
                client.openedAt = now;
                client.nextAction = now;
                ++m_opened;
                ++m_open;
            }
            // With closeAfter 500 ms, a connection answered at 100 ms is closed on the first turn
            // 500 ms after opening.
            if (m_options.closeAfter.count() > 0 && client.answered &&
                now - client.openedAt >= m_options.closeAfter) {
                close(client, false);
                continue;
            }
            // A pipelining client reads nothing: it hears of the server's close by a reset.
            const short events = client.connecting ? POLLOUT : pipelining ? 0 : POLLIN;
            polls.push_back({client.fd, events, 0});
            polled.push_back(&client);
        }
        ::poll(polls.data(), polls.size(), 5);
        for (size_t i = 0; i < polls.size(); ++i) {
            Client& client = *polled[i];
            if (client.connecting) {
                if (!(polls[i].revents & (POLLOUT | POLLERR | POLLHUP))) {
                    continue;
                }
                // A non-blocking connect's result is read from SO_ERROR once the socket is
                // writable or in error; a refused connect counts as a close by the server.
                int error = 0;
                socklen_t size = sizeof error;
                ::getsockopt(client.fd, SOL_SOCKET, SO_ERROR, &error, &size);
                if (error != 0) {
                    close(client, true);
                    continue;
                }
                client.connecting = false;
            }
            if (pipelining && (polls[i].revents & (POLLHUP | POLLERR))) {
                close(client, true);
                continue;
            }
            // POLLHUP and POLLERR lead to recv too, which then gives 0 or an error and closes the
            // slot; EAGAIN, meaning nothing to read yet, keeps it open.
            if (!pipelining && (polls[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[16384];
                const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) {
                    close(client, true);
                    continue;
                }
                if (n > 0) {
                    client.received.append(buffer, n);
                    // Answers are small and whole: count each status line.
                    qsizetype at = 0;
                    while ((at = client.received.indexOf("HTTP/1.1 ", at)) >= 0) {
                        ++m_answers;
                        client.answered = true;
                        at += 9;
                    }
                    // 8 bytes are one short of "HTTP/1.1 ". A status line split between two reads
                    // is therefore still found, and one already found cannot be counted again.
                    client.received = client.received.right(8);
                }
            }
            // every paces each send: after the first piece, a slow head's following bytes and the
            // rest of a short send each wait for it.
            if (Clock::now() < client.nextAction) {
                continue;
            }
            const QByteArray& request = m_options.request;
            qsizetype count = 0;
            if (client.sent == 0) {
                count = firstPiece;
            } else if (client.sent < request.size()) {
                count = slow ? 1 : request.size() - client.sent;
            }
            if (count > 0) {
                const qsizetype n = sendSome(client.fd, request, client.sent, count);
                if (n < 0) {
                    close(client, true);
                    continue;
                }
                client.sent += n;
            }
            if (m_options.behaviour == Behaviour::Resting && client.sent == request.size()) {
                client.sent = 0;  // sent whole: the same again after the rest
            }
            client.nextAction = Clock::now() + m_options.every;
        }
    }
    for (Client& client : clients) {
        if (client.fd >= 0) {
            ::close(client.fd);
        }
    }
}

}  // namespace testsupport
