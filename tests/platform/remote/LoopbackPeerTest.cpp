#include "platform/remote/LoopbackPeer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "support/PlatformTest.h"

using platform::LoopbackPeer;

namespace {

class LoopbackPeerTest : public testsupport::PlatformTest {};

const QByteArray kTable =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode\n"
    "   0: 0100007F:170C 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 "
    "1 1 0000000000000000 100 0 0 10 0\n"
    "   1: 0100007F:D431 0100007F:170C 01 00000000:00000000 00:00000000 00000000  1000        0 "
    "2 1 0000000000000000 20 4 30 10 -1\n"
    "   2: 0100007F:170C 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 "
    "3 1 0000000000000000 20 4 30 10 -1\n";

}  // namespace

TEST_F(LoopbackPeerTest, FindsTheOwnerOfThePeersEnd) {
    // Server on 5900 (0x170C), viewer on 54321 (0xD431) run by user 1000.
    EXPECT_EQ(LoopbackPeer::ownerInTable(kTable, 5900, 54321), 1000u);
    EXPECT_EQ(LoopbackPeer::ownerInTable(kTable, 5900, 54322), std::nullopt);
    EXPECT_EQ(LoopbackPeer::ownerInTable("garbage\nline without fields\n", 5900, 54321),
              std::nullopt);
}

TEST_F(LoopbackPeerTest, ARealConnectionBelongsToThisUser) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    EXPECT_EQ(LoopbackPeer::ownerOf(server.serverPort(), client.localPort()),
              LoopbackPeer::currentUser());
}
