// One raw client connection to a server of this process, held open across a test and driven
// from the test's own thread: every wait spins the event loop, so the server keeps running, and
// is bounded. It may connect from any address of 127/8 (Linux routes all of it to the loopback
// interface), so one test can play several hosts.
#pragma once

#include <QByteArray>

#include <chrono>

#include "support/RawHttpClient.h"

namespace testsupport {

class RawHttpConnection {
public:
    RawHttpConnection(quint16 port, const char* sourceAddress = "127.0.0.1");
    ~RawHttpConnection();
    RawHttpConnection(const RawHttpConnection&) = delete;
    RawHttpConnection& operator=(const RawHttpConnection&) = delete;

    bool isConnected() const { return m_connected; }
    // False when the server closed the connection meanwhile.
    bool send(const QByteArray& bytes);
    // Reads until one complete response has arrived since the last call, the server closed the
    // connection, or `limit` passed.
    RawHttpResult readResponse(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Reads until the server closes the connection; false when it is still open after `limit`.
    // What arrived meanwhile is in received().
    bool waitUntilClosed(std::chrono::milliseconds limit = std::chrono::seconds(20));
    const QByteArray& received() const { return m_received; }
    // Whether the server closed the connection, as far as has arrived (without waiting).
    bool closedByServer() { return !drain(); }
    void close();

private:
    // Takes what has arrived without waiting; false once the server has closed.
    bool drain();

    int m_fd = -1;
    bool m_connected = false;
    bool m_closedByServer = false;
    QByteArray m_received;
    qsizetype m_consumed = 0;  // bytes of m_received that readResponse() has handed out
};

}  // namespace testsupport
