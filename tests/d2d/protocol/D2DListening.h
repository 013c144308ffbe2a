// Whether something accepts connections on a port of this machine: how the device-link tests see
// that the server listens only while the screens hold it started.
#pragma once

#include <QHostAddress>
#include <QTcpSocket>

namespace d2dtest {

inline bool acceptsOnLoopback(int port, int waitMs = 30000) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(waitMs);
}

}  // namespace d2dtest
