#include "platform/remote/LoopbackPeer.h"

#include <unistd.h>
#include <QFile>
#include <QList>

namespace platform {
namespace {

// "0100007F:1F90" → 0x1F90
std::optional<quint16> portOf(const QByteArray& address) {
    const int colon = address.lastIndexOf(':');
    if (colon < 0) {
        return std::nullopt;
    }
    bool ok = false;
    const uint port = address.mid(colon + 1).toUInt(&ok, 16);
    if (!ok || port > 0xFFFF) {
        return std::nullopt;
    }
    return quint16(port);
}

}  // namespace

std::optional<uint> LoopbackPeer::ownerInTable(const QByteArray& table, quint16 serverPort,
                                               quint16 peerPort) {
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {  // the first line names the columns
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        // sl local rem st queues timer retransmits uid ...
        if (fields.size() < 8) {
            continue;
        }
        if (portOf(fields[1]) != peerPort || portOf(fields[2]) != serverPort) {
            continue;
        }
        bool ok = false;
        const uint uid = fields[7].toUInt(&ok);
        if (ok) {
            return uid;
        }
    }
    return std::nullopt;
}

std::optional<uint> LoopbackPeer::ownerOf(quint16 serverPort, quint16 peerPort) {
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        if (auto owner = ownerInTable(file.readAll(), serverPort, peerPort)) {
            return owner;
        }
    }
    return std::nullopt;
}

uint LoopbackPeer::currentUser() {
    return uint(::getuid());
}

}  // namespace platform
