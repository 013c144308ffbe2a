#include "platform/remote/LoopbackPeer.h"

#include <QFile>
#include <QScopeGuard>
#include <QtEndian>

#include <array>
#include <cstring>

#ifdef Q_OS_LINUX
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#endif
#include <unistd.h>

namespace platform {
namespace {

// The kernel's number for an established TCP socket, in its tables and its diagnostics.
constexpr uint kEstablished = 1;
// How long the kernel may take to answer before the lookup gives up (the answer is then unknown).
constexpr int kKernelTimeoutSeconds = 1;

bool sameAddress(const QHostAddress& a, const QHostAddress& b) {
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

// The kernel prints an address as the 32-bit words it holds in network byte order, each word as
// a number in this machine's byte order: "0100007F" is 127.0.0.1 on a little-endian machine.
std::optional<QHostAddress> addressOf(const QByteArray& hex) {
    if (hex.size() != 8 && hex.size() != 32) {
        return std::nullopt;
    }
    std::array<quint8, 16> bytes{};
    for (qsizetype word = 0; word < hex.size() / 8; ++word) {
        bool ok = false;
        const quint32 value = hex.mid(word * 8, 8).toUInt(&ok, 16);
        if (!ok) {
            return std::nullopt;
        }
        std::memcpy(bytes.data() + word * 4, &value, 4);
    }
    if (hex.size() == 8) {
        return QHostAddress(qFromBigEndian<quint32>(bytes.data()));
    }
    return QHostAddress(bytes.data());
}

// "0100007F:1F90" → 127.0.0.1 and 8080
bool parseEndpoint(const QByteArray& text, QHostAddress& address, quint16& port) {
    const qsizetype colon = text.indexOf(':');
    if (colon < 0) {
        return false;
    }
    const std::optional<QHostAddress> parsed = addressOf(text.left(colon));
    bool ok = false;
    const uint number = text.mid(colon + 1).toUInt(&ok, 16);
    if (!parsed || !ok || number > 0xFFFF) {
        return false;
    }
    address = *parsed;
    port = quint16(number);
    return true;
}

#ifdef Q_OS_LINUX

// Copies an address into the kernel's four words, network byte order.
void putAddress(const QHostAddress& address, __be32 (&words)[4]) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        qToBigEndian(v4, &words[0]);
        return;
    }
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    std::memcpy(words, v6.c, sizeof v6.c);
}

QHostAddress takeAddress(quint8 family, const __be32 (&words)[4]) {
    if (family == AF_INET) {
        return QHostAddress(qFromBigEndian<quint32>(&words[0]));
    }
    return QHostAddress(reinterpret_cast<const quint8*>(words));
}

#endif

}  // namespace

std::optional<uint> LoopbackPeer::ownerAmong(const QList<Socket>& sockets,
                                             const LoopbackConnection& connection) {
    std::optional<uint> owner;
    for (const Socket& socket : sockets) {
        if (!socket.established || socket.localPort != connection.peerPort ||
            socket.remotePort != connection.serverPort ||
            !sameAddress(socket.localAddress, connection.peerAddress) ||
            !sameAddress(socket.remoteAddress, connection.serverAddress)) {
            continue;
        }
        if (owner && *owner != socket.owner) {
            return std::nullopt;  // two owners claim the connection: trust neither
        }
        owner = socket.owner;
    }
    return owner;
}

QList<LoopbackPeer::Socket> LoopbackPeer::parseTable(const QByteArray& table) {
    QList<Socket> sockets;
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {  // the first line names the columns
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        // sl local rem st queues timer retransmits uid ...
        if (fields.size() < 8) {
            continue;
        }
        Socket socket;
        bool stateOk = false;
        bool ownerOk = false;
        const uint state = fields[3].toUInt(&stateOk, 16);
        socket.owner = fields[7].toUInt(&ownerOk);
        if (!stateOk || !ownerOk ||
            !parseEndpoint(fields[1], socket.localAddress, socket.localPort) ||
            !parseEndpoint(fields[2], socket.remoteAddress, socket.remotePort)) {
            continue;
        }
        socket.established = state == kEstablished;
        sockets.append(socket);
    }
    return sockets;
}

QList<LoopbackPeer::Socket> LoopbackPeer::readTables() {
    QList<Socket> sockets;
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            sockets += parseTable(file.readAll());
        }
    }
    return sockets;
}

QList<LoopbackPeer::Socket> LoopbackPeer::askKernel(const LoopbackConnection& connection) {
#ifdef Q_OS_LINUX
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) {
        return {};
    }
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    const timeval timeout{kKernelTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    // Without a dump flag the kernel looks up the one socket with exactly these addresses and
    // ports, seen from its own side: source = the peer's end, destination = the server's.
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    bool isV4 = false;
    connection.peerAddress.toIPv4Address(&isV4);
    message.request.sdiag_family = isV4 ? AF_INET : AF_INET6;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = 1u << kEstablished;
    message.request.id.idiag_sport = qToBigEndian(connection.peerPort);
    message.request.id.idiag_dport = qToBigEndian(connection.serverPort);
    putAddress(connection.peerAddress, message.request.id.idiag_src);
    putAddress(connection.serverAddress, message.request.id.idiag_dst);
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel) != ssize_t(sizeof message)) {
        return {};
    }

    alignas(nlmsghdr) char buffer[8192];
    const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
    if (received <= 0) {
        return {};
    }
    QList<Socket> sockets;
    int left = int(received);
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, left);
         header = NLMSG_NEXT(header, left)) {
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
            header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            continue;  // NLMSG_ERROR: no such socket, or the kernel cannot say
        }
        const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
        Socket socket;
        socket.localAddress = takeAddress(found->idiag_family, found->id.idiag_src);
        socket.localPort = qFromBigEndian(found->id.idiag_sport);
        socket.remoteAddress = takeAddress(found->idiag_family, found->id.idiag_dst);
        socket.remotePort = qFromBigEndian(found->id.idiag_dport);
        // The kernel may answer with a listening or closing socket on those ports.
        socket.established = found->idiag_state == kEstablished;
        socket.owner = found->idiag_uid;
        sockets.append(socket);
    }
    return sockets;
#else
    Q_UNUSED(connection);
    return {};
#endif
}

std::optional<uint> LoopbackPeer::ownerOf(const LoopbackConnection& connection) {
    const QList<Socket> asked = askKernel(connection);
    return ownerAmong(asked.isEmpty() ? readTables() : asked, connection);
}

uint LoopbackPeer::currentUser() {
    return uint(::getuid());
}

}  // namespace platform
