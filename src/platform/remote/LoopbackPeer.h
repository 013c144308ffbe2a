// Who is at the other end of a connection made over 127.0.0.1: the user account that owns the
// peer's socket, read from the kernel's table of TCP sockets (/proc/net/tcp on Linux).
//
// Loopback servers use it to serve only the account running the application. Not reproduced:
// other systems (the answer is then "unknown", and callers refuse the peer).
#pragma once

#include <QtGlobal>
#include <optional>

namespace platform {

class LoopbackPeer {
public:
    // The owner of the socket whose local port is `peerPort` and that is connected to
    // `serverPort`, or nothing when no such socket is listed.
    static std::optional<uint> ownerOf(quint16 serverPort, quint16 peerPort);
    // Parses a table in the kernel's format (exposed for tests).
    static std::optional<uint> ownerInTable(const QByteArray& table, quint16 serverPort,
                                            quint16 peerPort);
    static uint currentUser();
};

}  // namespace platform
