/*
 * Accepts TCP connections on a non-blocking listening socket and hands each accepted descriptor to
 * the callback given at construction, at most kAcceptsPerTurn per event-loop turn. listen() binds
 * an IPv4 or IPv6 address, starts listening, reads back the bound port, then watches the socket
 * with a read notifier that calls acceptSome(). The destructor removes that notifier before
 * closing the descriptor it watches.
 */
#include "d2d/server/D2DServerListener.h"

#include <QSocketNotifier>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// After an accept failed for want of descriptors or memory, the next try comes this much later.
constexpr std::chrono::milliseconds kAcceptRetry{100};

}  // namespace

D2DServerListener::D2DServerListener(std::function<void(qintptr)> accept, QObject* parent)
    : QObject(parent), m_accept(std::move(accept)) {}

D2DServerListener::~D2DServerListener() {
    delete m_notifier;
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

bool D2DServerListener::listen(const QHostAddress& address, quint16 port, int backlog,
                               QString* error) {
    sockaddr_storage local{};
    socklen_t localSize = 0;
    // Any address that is not IPv6, AnyIPv4 included, takes the IPv4 path below.
    int family = AF_INET;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&local);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, &bytes, sizeof in6->sin6_addr);
        localSize = sizeof *in6;
        family = AF_INET6;
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&local);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        in4->sin_addr.s_addr = htonl(address.toIPv4Address());
        localSize = sizeof *in4;
    }
    // Non-blocking, so accept4 answers EAGAIN once the queue is empty instead of holding the main
    // thread; that ends acceptSome's loop.
    const int descriptor = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Whichever step fails first leaves its errno for the error text, and a socket already made is
    // closed.
    if (descriptor < 0 || ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(descriptor, reinterpret_cast<sockaddr*>(&local), localSize) != 0 ||
        ::listen(descriptor, backlog) != 0 ||
        ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) {
        if (error) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
        }
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return false;
    }
    m_descriptor = descriptor;
    // getsockname rewrote `local`, so with port 0 the port the system chose is read here, not the
    // 0 that was asked for.
    m_port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                                      : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    m_notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &D2DServerListener::acceptSome);
    return true;
}

void D2DServerListener::acceptSome() {
    // The rest waits for the next turn: the notifier fires again while the queue holds any.
    for (int accepted = 0; accepted < kAcceptsPerTurn; ++accepted) {
        // The peer's address is not asked for here; the callback looks it up from the descriptor.
        const int descriptor = ::accept4(m_descriptor, nullptr, nullptr, SOCK_CLOEXEC);
        if (descriptor >= 0) {
            m_accept(descriptor);
            continue;
        }
        // These retry at once but still count toward this turn's bound.
        if (errno == EINTR || errno == ECONNABORTED) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // No descriptor or memory to spare: pause rather than spin on the queue.
            m_notifier->setEnabled(false);
            // The notifier is the timer's context: deleted before the delay ends, the re-enabling
            // never runs.
            QTimer::singleShot(kAcceptRetry, m_notifier,
                               [notifier = m_notifier] { notifier->setEnabled(true); });
        }
        return;
    }
}
