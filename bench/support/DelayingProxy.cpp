/*
 * Implements the relay. The constructor binds a listening socket on a loopback port the kernel
 * picks and starts run on its own thread; the destructor stops that thread through m_stopping and
 * joins it. Each pass of run polls the listener and every relay. It accepts a client and opens a
 * separate loopback connection to the target for it. Then, for both directions, it reads what
 * arrived into pieces stamped with a due time and sends the pieces whose time has come. A
 * direction whose source ended is shut for writing once it is drained, and a relay is closed when
 * both directions are shut or either one breaks.
 */
#include "support/DelayingProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <list>
#include <string>
#include <vector>

namespace benchsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Bytes read from one side, to be written to the other from `due` on.
struct Piece {
    Clock::time_point due;
    std::string bytes;
};

// One direction of a relayed connection.
struct Direction {
    int from = -1;
    int to = -1;
    std::deque<Piece> pieces;
    bool readEnded = false;  // `from` closed: `to` is shut once every piece has gone
    // Set once shutdown(SHUT_WR) has been done on `to`.
    bool shut = false;
};

struct Relay {
    Direction up;    // client to server
    Direction down;  // server to client
    // Set by any read or write failure; the relay is then closed on that pass, and its pending
    // pieces are dropped.
    bool broken = false;
};

// Non-blocking, so that the single thread never waits on any one socket.
int loopbackSocket() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Small requests go at once, as the clients themselves ask.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

sockaddr_in loopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

// Reads what `d.from` has, to go on after `delay`; false when the connection broke.
bool readInto(Direction& d, std::chrono::milliseconds delay) {
    // At most 64 KiB per read; anything more is read on a later pass.
    char buffer[64 * 1024];
    const ssize_t n = ::recv(d.from, buffer, sizeof buffer, 0);
    if (n > 0) {
        d.pieces.push_back({Clock::now() + delay, std::string(buffer, size_t(n))});
        return true;
    }
    // Zero bytes means the peer ended its side, which is not a break: pieces already queued still
    // go out.
    if (n == 0) {
        d.readEnded = true;
        return true;
    }
    // "No data yet" or an interrupted call is not a break.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

// Writes the pieces that are due; false when the connection broke.
bool writeDue(Direction& d, Clock::time_point now) {
    while (!d.pieces.empty() && d.pieces.front().due <= now) {
        std::string& bytes = d.pieces.front().bytes;
        // MSG_NOSIGNAL makes a peer that has closed produce an error instead of SIGPIPE.
        const ssize_t n = ::send(d.to, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
        // A partial send leaves the rest at the front of the queue, which keeps the bytes in
        // order.
        bytes.erase(0, size_t(n));
        if (!bytes.empty()) {
            return true;  // the socket is full: the rest when it drains
        }
        d.pieces.pop_front();
    }
    // The half-close is passed on only after the last piece is sent, so the other side sees the
    // end of the stream after all the delayed bytes.
    if (d.readEnded && d.pieces.empty() && !d.shut) {
        ::shutdown(d.to, SHUT_WR);
        d.shut = true;
    }
    return true;
}

}  // namespace

DelayingProxy::DelayingProxy(int target, std::chrono::milliseconds oneWay)
    : m_target(target), m_oneWay(oneWay) {
    m_listener = loopbackSocket();
    // Port 0 lets bind choose a free port, which getsockname then reads back.
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 64) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // On any failure m_port stays 0 and no thread starts; the destructor still closes a
        // listener that was opened.
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

DelayingProxy::~DelayingProxy() {
    // run checks the flag on every pass, and a pass waits at most 50 ms, so join returns after
    // about that long at most.
    m_stopping = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

void DelayingProxy::run() {
    std::list<Relay> relays;
    while (!m_stopping) {
        // Entry 0 is always the listener; the other entries are rebuilt on every pass from the
        // relays.
        std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
        const Clock::time_point before = Clock::now();
        Clock::time_point next = before + std::chrono::milliseconds(50);
        for (Relay& relay : relays) {
            for (Direction* d : {&relay.up, &relay.down}) {
                // A source that has ended stays listed, but with no events.
                const short events = d->readEnded ? 0 : POLLIN;
                watched.push_back({d->from, events, 0});
                if (d->pieces.empty()) {
                    continue;
                }
                // The poll wait is cut short to the earliest due piece. For example, with oneWay
                // at 20 ms and a piece that arrived 5 ms ago, the wait is about 15 ms.
                if (d->pieces.front().due > before) {
                    next = std::min(next, d->pieces.front().due);
                } else {
                    // Due, but it did not fit: it waits for room.
                    watched.push_back({d->to, POLLOUT, 0});
                }
            }
        }
        // ceil rounds up, so poll does not wake a moment before the piece is due; a time already
        // past gives a wait of 0.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        ::poll(watched.data(), watched.size(), int(std::max<long long>(0, wait.count())));
        if ((watched[0].revents & POLLIN) != 0) {
            const int client =
                ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (client >= 0) {
                const int on = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                const int server = loopbackSocket();
                const sockaddr_in address = loopbackAddress(m_target);
                // On the loopback the connection is made at once or refused.
                if (::connect(server, reinterpret_cast<const sockaddr*>(&address),
                              sizeof address) != 0 &&
                    errno != EINPROGRESS) {
                    ::close(server);
                    ::close(client);
                } else {
                    // A std::list keeps references to the other relays valid while entries are
                    // added and erased.
                    Relay& relay = relays.emplace_back();
                    relay.up = {client, server, {}, false, false};
                    relay.down = {server, client, {}, false, false};
                    ++m_accepted;
                }
            }
        }
        const Clock::time_point now = Clock::now();
        // Every relay is tried on every pass, whatever poll reported. The sockets are
        // non-blocking, so a direction with nothing to read just gets EAGAIN.
        for (auto it = relays.begin(); it != relays.end();) {
            Relay& relay = *it;
            for (Direction* d : {&relay.up, &relay.down}) {
                if (!d->readEnded) {
                    // Reads happen only while `from` is still open. writeDue always runs, so that
                    // due pieces and the final shutdown still go out.
                    relay.broken = relay.broken || !readInto(*d, m_oneWay);
                }
                relay.broken = relay.broken || !writeDue(*d, now);
            }
            // Each socket is closed once, since up.from is the client and down.from is the server.
            if (relay.broken || (relay.up.shut && relay.down.shut)) {
                ::close(relay.up.from);
                ::close(relay.down.from);
                it = relays.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Relays still open at stop are closed without sending their pending pieces.
    for (Relay& relay : relays) {
        ::close(relay.up.from);
        ::close(relay.down.from);
    }
}

}  // namespace benchsupport
