/*
 * Checks how LoopbackPeer finds the user who owns the far end of a TCP connection made over
 * loopback. parseTable turns a text table of sockets (a header row, then one row per socket with
 * hex addresses and ports) into Socket records. ownerAmong then picks, from those records, the
 * owner of an established socket whose local end is the viewer's address and port and whose remote
 * end is the server's. The last test makes real connections and checks ownerOf, askKernel and
 * readTables against currentUser.
 */
#include "platform/remote/LoopbackPeer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "support/PlatformTest.h"

using platform::LoopbackConnection;
using platform::LoopbackPeer;

namespace {

class LoopbackPeerTest : public testsupport::PlatformTest {};

// A header row and three sockets: row 0 has the server's port and no remote port, row 1 is the
// viewer's end at 54321 owned by user 1000, and row 2 is the server's end of that same connection
// owned by user 0.
const QByteArray kTable =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode\n"
    "   0: 0100007F:170C 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 "
    "1 1 0000000000000000 100 0 0 10 0\n"
    "   1: 0100007F:D431 0100007F:170C 01 00000000:00000000 00:00000000 00000000  1000        0 "
    "2 1 0000000000000000 20 4 30 10 -1\n"
    "   2: 0100007F:170C 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 "
    "3 1 0000000000000000 20 4 30 10 -1\n";

const QHostAddress kLoopback(QStringLiteral("127.0.0.1"));
const QHostAddress kOtherLoopback(QStringLiteral("127.0.0.2"));

// Server on 127.0.0.1:5900, viewer on 127.0.0.1:54321.
LoopbackConnection connectionFrom(quint16 peerPort) {
    // The first address and port are the viewer's end and the last two the server's; ownerAmong
    // matches them against a socket's local and remote ends.
    return {kLoopback, peerPort, kLoopback, 5900};
}

LoopbackPeer::Socket socket(const QHostAddress& local, quint16 localPort,
                            const QHostAddress& remote, quint16 remotePort, uint owner,
                            bool established = true) {
    // Arguments run in the order of the Socket fields; established defaults to true, so only the
    // stale cases have to pass false.
    return {local, localPort, remote, remotePort, established, owner};
}

}  // namespace

TEST_F(LoopbackPeerTest, FindsTheOwnerOfThePeersEnd) {
    // Server on 5900 (0x170C), viewer on 54321 (0xD431) run by user 1000.
    auto ownerInTable = [](const QByteArray& table, quint16 peerPort) {
        return LoopbackPeer::ownerAmong(LoopbackPeer::parseTable(table), connectionFrom(peerPort));
    };
    // Only row 1 has local port 54321 and the server as its remote end, so its owner 1000 is
    // returned; row 2 has the server's port as its local port.
    EXPECT_EQ(ownerInTable(kTable, 54321), 1000u);
    // No row has local port 54322, so there is no owner.
    EXPECT_EQ(ownerInTable(kTable, 54322), std::nullopt);
    // Lines without the expected fields give no sockets, so the lookup finds nothing instead of
    // failing.
    EXPECT_EQ(ownerInTable("garbage\nline without fields\n", 54321), std::nullopt);
}

TEST_F(LoopbackPeerTest, ReadsBothTableFormatsAndTheSocketsState) {
    const QByteArray table =
        "  sl  local_address                         remote_address                        st "
        "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        // An IPv6 socket talking IPv4 (::ffff:127.0.0.2:54321 to ::ffff:127.0.0.1:5900).
        "   0: 0000000000000000FFFF00000200007F:D431 0000000000000000FFFF00000100007F:170C 01 "
        "00000000:00000000 00:00000000 00000000  1001        0 4 1\n"
        // 127.0.0.1:54321 to 127.0.0.1:5900, waiting out its time.
        "   1: 0100007F:D431 0100007F:170C 06 00000000:00000000 03:00001000 00000000     0 "
        "       0 0 3\n"
        // Bad address, bad port.
        "   2: 0100007:D431 0100007F:170C 01 00000000:00000000 00:00000000 00000000  1000\n"
        "   3: 0100007F:1D431 0100007F:170C 01 00000000:00000000 00:00000000 00000000  1000\n";
    // Rows 2 and 3 are dropped, one for an address of seven hex digits and the other for a port of
    // five, which leaves the two good rows in table order.
    const QList<LoopbackPeer::Socket> sockets = LoopbackPeer::parseTable(table);
    ASSERT_EQ(sockets.size(), 2);
    // The IPv6 row carries IPv4 addresses mapped into IPv6, so the comparison converts them back
    // before matching 127.0.0.2.
    EXPECT_TRUE(
        sockets[0].localAddress.isEqual(kOtherLoopback, QHostAddress::ConvertV4MappedToIPv4));
    EXPECT_EQ(sockets[0].localPort, 54321);
    EXPECT_TRUE(sockets[0].remoteAddress.isEqual(kLoopback, QHostAddress::ConvertV4MappedToIPv4));
    EXPECT_EQ(sockets[0].remotePort, 5900);
    // State 01 parses as established; state 06 in row 1 parses as not established.
    EXPECT_TRUE(sockets[0].established);
    EXPECT_EQ(sockets[0].owner, 1001u);
    EXPECT_EQ(sockets[1].localAddress, kLoopback);
    EXPECT_FALSE(sockets[1].established);
}

TEST_F(LoopbackPeerTest, OnlyTheEstablishedSocketWithTheConnectionsAddressesAnswers) {
    const QHostAddress mapped(QStringLiteral("::ffff:127.0.0.1"));
    const auto peer = [](uint owner, bool established = true) {
        return socket(kLoopback, 54321, kLoopback, 5900, owner, established);
    };
    const struct {
        const char* name;
        QList<LoopbackPeer::Socket> sockets;
        std::optional<uint> owner;
    } cases[] = {
        {"same user", {peer(1000)}, 1000u},
        {"another user", {peer(1001)}, 1001u},
        {"an IPv6 socket talking IPv4", {socket(mapped, 54321, mapped, 5900, 1000)}, 1000u},
        {"another user on 127.0.0.2, same ports, listed first",
         {socket(kOtherLoopback, 54321, kLoopback, 5900, 1001), peer(1000)},
         1000u},
        {"only another user on 127.0.0.2",
         {socket(kOtherLoopback, 54321, kLoopback, 5900, 1001)},
         std::nullopt},
        {"another user talking to 127.0.0.2:5900",
         {socket(kLoopback, 54321, kOtherLoopback, 5900, 1001)},
         std::nullopt},
        {"the server's own end", {socket(kLoopback, 5900, kLoopback, 54321, 1000)}, std::nullopt},
        {"a closed connection waiting out its time", {peer(0, false)}, std::nullopt},
        {"a stale row beside the live one", {peer(0, false), peer(1000)}, 1000u},
        {"two owners", {peer(1000), peer(1001)}, std::nullopt},
        {"one owner listed twice", {peer(1000), peer(1000)}, 1000u},
        {"nothing listed", {}, std::nullopt},
    };
    // A socket counts only when it is established and both its ends match the connection's
    // addresses and ports; two different owners give no answer, and the same owner listed twice is
    // still that owner.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoopbackPeer::ownerAmong(c.sockets, connectionFrom(54321)), c.owner);
    }
}

TEST_F(LoopbackPeerTest, ARealConnectionBelongsToThisUserAtItsAddressOnly) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // One viewer on 127.0.0.1, one on 127.0.0.2: each is found at its own address only.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    QTcpSocket other;
    ASSERT_TRUE(other.bind(kOtherLoopback, 0));
    other.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(other.waitForConnected(5000));

    const LoopbackConnection connection{kLoopback, client.localPort(), kLoopback,
                                        server.serverPort()};
    const LoopbackConnection fromOther{kOtherLoopback, other.localPort(), kLoopback,
                                       server.serverPort()};
    // The client's port paired with the other viewer's address: no socket has both, so there is no
    // owner.
    const LoopbackConnection wrongAddress{kOtherLoopback, client.localPort(), kLoopback,
                                          server.serverPort()};
    // Both viewers run in this process, so their ends belong to the current user.
    EXPECT_EQ(LoopbackPeer::ownerOf(connection), LoopbackPeer::currentUser());
    EXPECT_EQ(LoopbackPeer::ownerOf(fromOther), LoopbackPeer::currentUser());
    EXPECT_EQ(LoopbackPeer::ownerOf(wrongAddress), std::nullopt);
    // Both ways of listing agree.
    EXPECT_EQ(LoopbackPeer::ownerAmong(LoopbackPeer::askKernel(connection), connection),
              LoopbackPeer::currentUser());
    // readTables also lists sockets; for the same connection it must give the same owner, and none
    // for the wrong address.
    EXPECT_EQ(LoopbackPeer::ownerAmong(LoopbackPeer::readTables(), connection),
              LoopbackPeer::currentUser());
    EXPECT_EQ(LoopbackPeer::ownerAmong(LoopbackPeer::readTables(), wrongAddress), std::nullopt);
}
