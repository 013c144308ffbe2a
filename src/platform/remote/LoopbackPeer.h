// Who is at the other end of a connection made over the loopback interface: the user account that
// owns the peer's socket.
//
// Loopback servers use it to serve only the account running the application. The peer's socket is
// found by the exact pair of addresses and ports of the connection, and only while it is
// established: a socket of another account bound to another loopback address (127.0.0.2) on the
// same port, or a closed connection waiting out its time, never answers for it. The kernel is
// asked for that one socket (socket diagnostics over netlink); where that is not available, its
// socket tables (/proc/net/tcp, /proc/net/tcp6) are read instead.
//
// The answer is "unknown" when no established socket matches, when matches disagree on the owner,
// and on other systems; callers refuse the peer then. ownerOf() blocks on the kernel: call it off
// the main thread. The rest is pure and may be called from any thread.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QtGlobal>
#include <optional>

namespace platform {

// One TCP connection as the server sees it.
struct LoopbackConnection {
    QHostAddress peerAddress;
    quint16 peerPort = 0;
    QHostAddress serverAddress;
    quint16 serverPort = 0;
};

class LoopbackPeer {
public:
    // One TCP socket as the kernel lists it.
    struct Socket {
        QHostAddress localAddress;
        quint16 localPort = 0;
        QHostAddress remoteAddress;
        quint16 remotePort = 0;
        bool established = false;
        uint owner = 0;
    };

    // The owner of the peer's end of `connection`, or nothing when that is unknown.
    [[nodiscard]] static std::optional<uint> ownerOf(const LoopbackConnection& connection);
    static uint currentUser();

    // The owner among `sockets` of the peer's end of `connection`: the established sockets whose
    // local address and port are the peer's and whose remote ones are the server's must all agree.
    [[nodiscard]] static std::optional<uint> ownerAmong(const QList<Socket>& sockets,
                                                        const LoopbackConnection& connection);
    // The rows of a socket table in the kernel's text format; malformed rows are skipped.
    [[nodiscard]] static QList<Socket> parseTable(const QByteArray& table);
    // The two ways of listing (exposed for tests): the kernel's answer for the peer's socket of
    // `connection` (empty when it has none or cannot be asked), and the whole socket tables.
    [[nodiscard]] static QList<Socket> askKernel(const LoopbackConnection& connection);
    [[nodiscard]] static QList<Socket> readTables();
};

}  // namespace platform
