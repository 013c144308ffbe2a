// Hostile clients against the server over real sockets, from many loopback addresses: hosts that
// hold every connection slot resting, churning or sending slow heads, a client that sends requests
// and never reads, clients that never close after their last answer, bodies that come fast and
// then stall, and uploads running together on a small disk. Each bounds what the hostile side
// achieved: bystanders are answered, the server holds one answer's worth for a client that does not
// read, the budget comes back within the pace window, the disk keeps its floor.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "d2d/server/D2DPeerRequests.h"
#include "d2d/server/D2DServerFixture.h"
#include "d2d/server/D2DServerWorker.h"
#include "support/ManyAddressClients.h"

using namespace d2drequests;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testsupport::ManyAddressClients;
using testsupport::RawHttpConnection;
using testsupport::RawHttpResult;

namespace {

constexpr int kWaitMs = 30000;

// Answers every device-link action with "pong" (the action "large" with `largeAnswer`), counts
// them and the pictures begun and kept.
class PongDelegate : public D2DServerDelegate {
public:
    Response responseForGetRequestForConnection(const QVariantMap& parameters,
                                                const D2DConnectionInfo&) override {
        ++answered;
        if (parameters.value(QStringLiteral("action")).toString() == QLatin1String("large")) {
            return platform::HttpResponse::withData(largeAnswer, "application/octet-stream");
        }
        return platform::HttpResponse::withData("pong", "text/plain");
    }
    void willRecieveImageFromFromConnection(const platform::HttpRequestHead&,
                                            const D2DConnectionInfo&) override {
        ++picturesBegun;
    }
    void didRecievedImageFromFromConnection(const platform::HttpRequestHead&,
                                            const D2DConnectionInfo&) override {
        ++picturesKept;
    }

    int picturesBegun = 0;
    int picturesKept = 0;
    int answered = 0;
    QByteArray largeAnswer;
};

class D2DServerHostileClientsTest : public D2DServerFixture {
protected:
    void SetUp() override {
        D2DServerFixture::SetUp();
        startServer(&delegate, 120000);
    }

    // The product's own limits, but for the disk's free-space floor, which only the floor's tests
    // set (the test machine's disk is not theirs to judge).
    static D2DServerLimits productLimits() {
        D2DServerLimits limits;
        limits.minFreeDiskBytes = 0;
        return limits;
    }

    bool serverHoldsAtLeast(int connections) const {
        return QTest::qWaitFor([&] { return server->connectionCount() >= connections; }, kWaitMs);
    }

    static QByteArray pingClosing() {
        return "GET /?D2D=1&action=ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    }

    PongDelegate delegate;
};

// ---- Many hosts holding every slot ----------------------------------------------------------

struct HoldingCase {
    const char* name;
    int addresses;
    ManyAddressClients::Behaviour behaviour;
    QByteArray request;
    milliseconds every;
};

void PrintTo(const HoldingCase& c, std::ostream* os) {
    *os << c.name;
}

class D2DServerManyHostsTest : public D2DServerHostileClientsTest,
                               public ::testing::WithParamInterface<HoldingCase> {};

// Hosts, up to four times as many as the server has slots, each hold one connection: resting on it
// between requests (one every 20 s, well within the idle time-out, or every 3 s, within the grace),
// sending one byte of a head and no more, or sending a head that never ends, and each opens another
// as soon as theirs is closed. A bystander making one request at a time is answered every time it
// asks, each within 5 s, whether its request comes with its connection or 200 ms after it, a
// browser's four connections are all answered, twice each, and a peer whose head takes 3 s over a
// poor network is answered too.
TEST_P(D2DServerManyHostsTest, CannotShutABystanderOut) {
    const D2DServerLimits limits = productLimits();
    const int hosts = GetParam().addresses;
    // Each host's socket at both ends, and the server's closing ones.
    ASSERT_TRUE(allowDescriptors(rlim_t(4 * hosts + 512)));
    restartWith(limits);
    const int capacity = limits.clients.maxConnections;
    const int held = std::min(capacity, hosts);
    ManyAddressClients::Options options;
    options.port = quint16(server->port());
    options.addresses = hosts;
    options.behaviour = GetParam().behaviour;
    options.request = GetParam().request;
    options.every = GetParam().every;
    ManyAddressClients hostile(options);
    ASSERT_TRUE(serverHoldsAtLeast(held));
    // Held past the grace: from now on the hosts only wait for their turn.
    QTest::qWait(int(limits.headGrace.count()) + 1000);

    constexpr int kBystanderRequests = 10;
    int answered = 0;
    for (int i = 0; i < kBystanderRequests; ++i) {
        ASSERT_TRUE(serverHoldsAtLeast(held)) << i;
        const RawHttpResult result =
            client().exchange({pingClosing()}, milliseconds(0), false, seconds(5));
        answered += result.status() == 200 && result.body() == "pong" ? 1 : 0;
    }
    EXPECT_EQ(answered, kBystanderRequests);
    // And as many whose request follows the connection by 200 ms (a slow link, a busy client).
    int answeredLate = 0;
    for (int i = 0; i < kBystanderRequests; ++i) {
        ASSERT_TRUE(serverHoldsAtLeast(held)) << i;
        const RawHttpResult result =
            client().exchange({QByteArray(), pingClosing()}, milliseconds(200), false, seconds(5));
        answeredLate += result.status() == 200 && result.body() == "pong" ? 1 : 0;
    }
    EXPECT_EQ(answeredLate, kBystanderRequests);

    std::vector<std::unique_ptr<RawHttpConnection>> browser;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(serverHoldsAtLeast(held));
        browser.push_back(connect("127.0.1.200"));
    }
    for (int round = 0; round < 2; ++round) {
        for (const auto& connection : browser) {
            ASSERT_TRUE(connection->send(kPing)) << round;
        }
        for (const auto& connection : browser) {
            const RawHttpResult result = connection->readResponse();
            EXPECT_EQ(result.status(), 200) << round;
            EXPECT_EQ(result.body(), "pong") << round;
        }
    }

    ASSERT_TRUE(serverHoldsAtLeast(held));
    const QByteArray slowHead = pingClosing();
    QList<QByteArray> pieces;
    constexpr int kPieces = 6;
    for (int i = 0; i < kPieces; ++i) {
        pieces.append(
            slowHead.mid(i * slowHead.size() / kPieces,
                         (i + 1) * slowHead.size() / kPieces - i * slowHead.size() / kPieces));
    }
    const RawHttpResult slow =
        client().exchange(pieces, milliseconds(600), false, seconds(20));  // 3 s of head
    EXPECT_EQ(slow.status(), 200) << slow.response.left(200).constData();
    EXPECT_EQ(slow.body(), "pong");
    // Hosts no more than the slots held no more than them (more come and go).
    if (hosts <= capacity) {
        EXPECT_LE(hostile.open(), capacity);
    }
}

const QByteArray kSlowHead =
    "GET /?D2D=1&action=ping HTTP/1.1\r\nX-Slow: " + QByteArray(100000, 'a');

INSTANTIATE_TEST_SUITE_P(
    Holders, D2DServerManyHostsTest,
    ::testing::Values(
        HoldingCase{"RestingOnKeepAliveFrom8", 8, ManyAddressClients::Behaviour::Resting, kPing,
                    seconds(20)},
        HoldingCase{"RestingOnKeepAliveFrom64", 64, ManyAddressClients::Behaviour::Resting, kPing,
                    seconds(20)},
        HoldingCase{"RestingOnKeepAliveFrom128", 128, ManyAddressClients::Behaviour::Resting, kPing,
                    seconds(20)},
        HoldingCase{"RestingOnKeepAliveFrom250", 250, ManyAddressClients::Behaviour::Resting, kPing,
                    seconds(20)},
        // Never resting as long as the grace: no connection ever outwaits it.
        HoldingCase{"RestingWithinTheGraceFrom64", 64, ManyAddressClients::Behaviour::Resting,
                    kPing, seconds(3)},
        HoldingCase{"OneByteChurnFrom8", 8, ManyAddressClients::Behaviour::Churn, "G", seconds(20)},
        HoldingCase{"OneByteChurnFrom64", 64, ManyAddressClients::Behaviour::Churn, "G",
                    seconds(20)},
        HoldingCase{"OneByteChurnFrom128", 128, ManyAddressClients::Behaviour::Churn, "G",
                    seconds(20)},
        HoldingCase{"OneByteChurnFrom250", 250, ManyAddressClients::Behaviour::Churn, "G",
                    seconds(20)},
        HoldingCase{"SlowHeadsThatReconnectFrom8", 8, ManyAddressClients::Behaviour::SlowHead,
                    kSlowHead, milliseconds(200)},
        HoldingCase{"SlowHeadsThatReconnectFrom64", 64, ManyAddressClients::Behaviour::SlowHead,
                    kSlowHead, milliseconds(200)},
        HoldingCase{"SlowHeadsThatReconnectFrom128", 128, ManyAddressClients::Behaviour::SlowHead,
                    kSlowHead, milliseconds(200)},
        HoldingCase{"SlowHeadsThatReconnectFrom250", 250, ManyAddressClients::Behaviour::SlowHead,
                    kSlowHead, milliseconds(200)}),
    [](const ::testing::TestParamInfo<HoldingCase>& info) { return std::string(info.param.name); });

// ---- A client that never reads --------------------------------------------------------------

// A raw client from `source` whose socket takes little of what the server sends, and never reads.
int nonReadingConnection(quint16 port, const char* source) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The most a socket's sending side may hold on this machine (the kernel's own bound).
qint64 kernelSendBufferMax() {
    QFile wmem(QStringLiteral("/proc/sys/net/ipv4/tcp_wmem"));
    if (!wmem.open(QIODevice::ReadOnly)) {
        return qint64(4) << 20;
    }
    return wmem.readAll().simplified().split(' ').value(2).toLongLong();
}

// What the server's end of the client connection `clientFd` may hold to send (its send buffer as
// the kernel bounds it now), found among this process's descriptors; -1 when it is gone.
qint64 serverEndSendBuffer(int clientFd) {
    sockaddr_storage client{};
    socklen_t clientSize = sizeof client;
    if (::getsockname(clientFd, reinterpret_cast<sockaddr*>(&client), &clientSize) != 0) {
        return -1;
    }
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System)) {
        const int fd = entry.toInt();
        sockaddr_storage peer{};
        socklen_t peerSize = sizeof peer;
        if (fd == clientFd ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 ||
            peerSize != clientSize || std::memcmp(&peer, &client, clientSize) != 0) {
            continue;
        }
        int buffer = 0;
        socklen_t size = sizeof buffer;
        return ::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, &size) == 0 ? buffer : -1;
    }
    return -1;
}

// A client sends device-link actions back to back and never reads an answer. The connection reads
// on only while little of its answers waits to be written: the actions answered stay within what
// the sockets' buffers and that bound hold, and the client can send no more; a bystander is
// answered meanwhile, and the connection ends at the idle time-out.
TEST_F(D2DServerHostileClientsTest, APipeliningClientThatNeverReadsIsHeldToOneAnswersWorth) {
    D2DServerLimits limits = productLimits();
    limits.idleTimeout = seconds(2);
    restartWith(limits);
    const QByteArray pong =
        "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Type: text/plain\r\n"
        "Connection: keep-alive\r\n\r\npong";
    // Answers the kernel may hold for the client, and the connection's own bound.
    const qint64 mostAnswered = (kernelSendBufferMax() + (qint64(256) << 10)) / pong.size();
    QByteArray requests;
    while (requests.size() < (64 << 10)) {
        requests += kPing;
    }
    const int fd = nonReadingConnection(quint16(server->port()), "127.0.0.2");
    ASSERT_GE(fd, 0);
    // Sends until the server stops taking requests for a second, or it answered four times what
    // it may.
    qint64 sent = 0;
    auto lastSent = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - lastSent < seconds(1) &&
           delegate.answered < 4 * mostAnswered) {
        const ssize_t n =
            ::send(fd, requests.constData() + sent % requests.size(),
                   size_t(requests.size() - sent % requests.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            lastSent = std::chrono::steady_clock::now();
        }
        QTest::qWait(n > 0 ? 0 : 10);
    }
    EXPECT_LE(delegate.answered, mostAnswered);
    const RawHttpResult bystander = client().exchange(pingClosing());
    EXPECT_EQ(bystander.status(), 200);
    EXPECT_EQ(bystander.body(), "pong");
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->connectionCount() == 0; }, kWaitMs));
    ::close(fd);
}

// The same with answers of 256 KiB, which fill the sockets' buffers at once: for 3 s the client
// sends requests as fast as the server takes them, and the server answers no more than this
// connection's own buffers hold (its send buffer as the kernel grew it, the client's small
// receive buffer) and its bound of 64 KiB with the answer beyond it. Reading on regardless, it
// would answer on for as long as the client sends, holding every answer.
TEST_F(D2DServerHostileClientsTest, APipeliningClientThatNeverReadsHoldsNoMoreThanItsBuffers) {
    delegate.largeAnswer = QByteArray(256 << 10, 'L');
    const QByteArray large = "GET /?D2D=1&action=large HTTP/1.1\r\nHost: x\r\n\r\n";
    const int fd = nonReadingConnection(quint16(server->port()), "127.0.0.2");
    ASSERT_GE(fd, 0);
    QByteArray requests;
    while (requests.size() < (16 << 10)) {
        requests += large;
    }
    qint64 sent = 0;
    const auto end = std::chrono::steady_clock::now() + seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        const ssize_t n =
            ::send(fd, requests.constData() + sent % requests.size(),
                   size_t(requests.size() - sent % requests.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        sent += std::max<ssize_t>(n, 0);
        QTest::qWait(n > 0 ? 0 : 10);
    }
    const qint64 sendBuffer = serverEndSendBuffer(fd);
    ASSERT_GT(sendBuffer, 0);
    int receiveBuffer = 0;
    socklen_t size = sizeof receiveBuffer;
    ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, &size), 0);
    const qint64 held = sendBuffer + receiveBuffer + (qint64(64) << 10);
    EXPECT_LE(delegate.answered, held / delegate.largeAnswer.size() + 2)
        << "send buffer " << sendBuffer << ", requests sent " << sent / large.size();
    ::close(fd);
}

// A connection whose answer is still leaving (a large one, to a client that has not read it yet) is
// not resting: on a full server a newcomer, long past the grace, does not take its slot, and the
// answer arrives whole.
TEST_F(D2DServerHostileClientsTest, AnAnswerStillLeavingKeepsItsSlot) {
    D2DServerLimits limits = productLimits();
    limits.clients.maxConnections = 1;
    limits.headGrace = milliseconds(200);
    restartWith(limits);
    delegate.largeAnswer = QByteArray(32 << 20, 'L');
    const auto reader = connect("127.0.0.2");
    ASSERT_TRUE(reader->send("GET /?D2D=1&action=large HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.answered == 1; }, kWaitMs));
    QTest::qWait(int(limits.headGrace.count()) * 5);
    const auto newcomer = connect("127.0.0.3");
    ASSERT_TRUE(newcomer->send(pingClosing()));
    EXPECT_EQ(newcomer->readResponse().status(), 0);
    const RawHttpResult answer = reader->readResponse(seconds(60));
    EXPECT_EQ(answer.status(), 200);
    EXPECT_EQ(answer.body().size(), delegate.largeAnswer.size());
    EXPECT_FALSE(answer.closedByServer);
}

// ---- Requests under way keep their slots -------------------------------------------------------

// The upload of a picture from `deviceID`, cut where a test likes.
struct TricklingUpload {
    QByteArray request;
    qsizetype sent = 0;
    std::unique_ptr<RawHttpConnection> connection;
};

TricklingUpload beginUpload(std::unique_ptr<RawHttpConnection> connection,
                            const QByteArray& deviceID, const QByteArray& picID, qsizetype bytes,
                            qsizetype firstPart) {
    TricklingUpload upload{peerPostOf(deviceID, picID, jpegOfSize(bytes)), 0,
                           std::move(connection)};
    upload.sent = upload.request.indexOf("\r\n\r\n") + 4 + firstPart;
    EXPECT_TRUE(upload.connection->send(upload.request.left(upload.sent)));
    return upload;
}

// Two uploads of one host trickle in while two other hosts rest on a connection each; a fourth
// host connects to the full server. It takes a resting host's slot, never an upload's: both
// uploads end 200 with their files kept.
TEST_F(D2DServerHostileClientsTest, AnUploadUnderWayIsNeverTakenForANewcomer) {
    D2DServerLimits limits = productLimits();
    limits.clients.maxConnections = 4;
    limits.bodyPaceWindow = milliseconds(0);  // no pace here: the trickle is as slow as it likes
    restartWith(limits);
    std::vector<TricklingUpload> uploads;
    for (const QByteArray& picID : {QByteArray("1"), QByteArray("2")}) {
        uploads.push_back(beginUpload(connect("127.0.0.2"), "uploader", picID, 40000, 1000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.picturesBegun == 2; }, kWaitMs));
    std::vector<std::unique_ptr<RawHttpConnection>> resting;
    for (const char* host : {"127.0.0.3", "127.0.0.4"}) {
        resting.push_back(connect(host));
        ASSERT_TRUE(resting.back()->send(kPing));
        ASSERT_EQ(resting.back()->readResponse().status(), 200);
    }
    // A piece more of each upload: they are under way, not waiting for a head.
    for (TricklingUpload& upload : uploads) {
        ASSERT_TRUE(upload.connection->send(upload.request.mid(upload.sent, 1000)));
        upload.sent += 1000;
    }
    const auto newcomer = connect("127.0.0.5");
    ASSERT_TRUE(newcomer->send(kPing));
    EXPECT_EQ(newcomer->readResponse().status(), 200);
    const auto restingClosed = [&] {
        int closed = 0;
        for (const auto& connection : resting) {
            closed += connection->waitUntilClosed(milliseconds(0)) ? 1 : 0;
        }
        return closed;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return restingClosed() >= 1; }, kWaitMs));
    EXPECT_EQ(restingClosed(), 1);
    for (TricklingUpload& upload : uploads) {
        ASSERT_TRUE(upload.connection->send(upload.request.mid(upload.sent)));
    }
    for (TricklingUpload& upload : uploads) {
        const RawHttpResult result = upload.connection->readResponse();
        EXPECT_EQ(result.status(), 200) << result.response.left(200).constData();
    }
    EXPECT_EQ(delegate.picturesKept, 2);
    EXPECT_EQ(uploadedFiles(), (QStringList{QStringLiteral("uploader/P00000001.jpg"),
                                            QStringLiteral("uploader/P00000002.jpg")}));
}

// ---- Clients that never close ---------------------------------------------------------------

// The server's ends, still open in this process, of connections from addresses starting `prefix`.
int serverEndsFrom(const char* prefix) {
    int ends = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System)) {
        sockaddr_in peer{};
        socklen_t peerSize = sizeof peer;
        char text[INET_ADDRSTRLEN] = {};
        if (::getpeername(entry.toInt(), reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 &&
            peer.sin_family == AF_INET &&
            ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text) != nullptr &&
            std::string_view(text).starts_with(prefix)) {
            ++ends;
        }
    }
    return ends;
}

// Forty hosts ask eight times each with "Connection: close", read their answers and never close:
// 320 connections, more than the server may count as being closed. It waits for each to close, at
// most its linger time (a minute here), but keeps no more than its workers' bound of them, closing
// the oldest at once, and none of them holds a newcomer back: a bystander is answered every time.
TEST_F(D2DServerHostileClientsTest, ClientsThatNeverCloseAfterTheirLastAnswerHoldNoNewcomerBack) {
    D2DServerLimits limits = productLimits();
    limits.lingerTime = std::chrono::minutes(1);
    restartWith(limits);
    constexpr int kHosts = 40;
    constexpr int kEach = 8;
    ASSERT_TRUE(allowDescriptors(rlim_t(4 * kHosts * kEach + 512)));
    std::vector<std::unique_ptr<RawHttpConnection>> lingering;
    for (int host = 1; host <= kHosts; ++host) {
        const std::string address = "127.0.4." + std::to_string(host);
        for (int i = 0; i < kEach; ++i) {
            lingering.push_back(
                std::make_unique<RawHttpConnection>(quint16(server->port()), address.c_str()));
            ASSERT_TRUE(lingering.back()->send(pingClosing()));
            ASSERT_EQ(lingering.back()->readResponse().status(), 200) << address << " #" << i;
        }
    }
    constexpr int kMostKept = 8 * D2DServerWorker::kMaxLingering;  // eight workers at most
    EXPECT_TRUE(QTest::qWaitFor([] { return serverEndsFrom("127.0.4.") <= kMostKept; }, kWaitMs))
        << serverEndsFrom("127.0.4.") << " kept";
    for (int i = 0; i < 10; ++i) {
        RawHttpConnection bystander(quint16(server->port()), "127.0.1.10");
        ASSERT_TRUE(bystander.send(pingClosing()));
        EXPECT_EQ(bystander.readResponse(seconds(5)).status(), 200) << "try " << i;
    }
}

// ---- A newcomer while every request is under way ---------------------------------------------

// Two hosts hold the server's two places, each with its request under way (a large answer its
// client does not take). A bystander sends its request: it is not closed, it waits; as soon as one
// host gives up its answer, the bystander has its place and is answered.
TEST_F(D2DServerHostileClientsTest, ANewcomerWaitsWhileEveryRequestIsUnderWay) {
    D2DServerLimits limits = productLimits();
    limits.clients.maxConnections = 2;
    restartWith(limits);
    delegate.largeAnswer = QByteArray(32 << 20, 'L');
    std::vector<std::unique_ptr<RawHttpConnection>> holders;
    for (const char* host : {"127.0.5.1", "127.0.5.2"}) {
        holders.push_back(connect(host));
        ASSERT_TRUE(holders.back()->send("GET /?D2D=1&action=large HTTP/1.1\r\nHost: x\r\n\r\n"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.answered == 2; }, kWaitMs));
    RawHttpConnection bystander(quint16(server->port()), "127.0.1.10");
    ASSERT_TRUE(bystander.send(pingClosing()));
    QTest::qWait(300);
    EXPECT_FALSE(bystander.closedByServer()) << "refused at once";
    holders.front()->close();
    EXPECT_EQ(bystander.readResponse(seconds(5)).status(), 200);
}

// ---- Bodies that stall ----------------------------------------------------------------------

// Four hosts send nearly all of a picture of their whole share fast and then stall; a fifth sends
// a part fast and then trickles a byte at a time. Together they hold the picture budget, and a
// real picture is refused; each is cut within the pace window of its stall, however long its body
// announced itself, and the real picture is then kept.
TEST_F(D2DServerHostileClientsTest, BodiesThatStallAfterAFastStartAreCutWithinThePaceWindow) {
    constexpr qint64 kShare = qint64(1) << 20;
    server->stop();
    server->setUploadBudget(4 * kShare);
    D2DServerLimits limits = productLimits();
    limits.uploadSharePerAddress = kShare;
    limits.bodyPaceWindow = seconds(2);
    restartWith(limits);
    struct Holder {
        const char* address;
        qsizetype fastPart;  // body bytes sent at once
        bool trickles;
    };
    const Holder holders[] = {{"127.0.0.2", 900 << 10, false},
                              {"127.0.0.3", 900 << 10, false},
                              {"127.0.0.4", 900 << 10, false},
                              {"127.0.0.5", 900 << 10, false},
                              {"127.0.0.6", 300 << 10, true}};
    // Each announces its whole share (the old deadline for such a body was 10 s plus 32 s); once
    // all are under way, each sends its fast part.
    std::vector<TricklingUpload> uploads;
    for (const Holder& holder : holders) {
        const QByteArray picID = QByteArray(holder.address).mid(8);
        uploads.push_back(
            beginUpload(connect(holder.address), "holder", picID, kShare - 1000, 1000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.picturesBegun == 5; }, kWaitMs));
    for (size_t i = 0; i < uploads.size(); ++i) {
        TricklingUpload& upload = uploads[i];
        ASSERT_TRUE(upload.connection->send(upload.request.mid(upload.sent, holders[i].fastPart)));
        upload.sent += holders[i].fastPart;
    }
    // Once what they sent fast has arrived, the budget is held: a picture's head finds no room.
    // (Only heads ask: a body sent before would be kept while there still is room.)
    const QByteArray real = peerPostOf("bystander", "1", jpegOfSize(500 << 10));
    const QByteArray realHead = real.left(real.indexOf("\r\n\r\n") + 4);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return client().exchange({realHead}, {}, false, milliseconds(200)).status() == 507; },
        kWaitMs));

    // The trickle goes on, a byte every 200 ms, for as long as its connection lasts; the real
    // picture is sent again until it is kept, within far less than the 42 s the stalled bodies'
    // length would have allowed them at the minimum rate.
    int status = 0;
    const auto giveUp = std::chrono::steady_clock::now() + seconds(20);
    while (status != 200 && std::chrono::steady_clock::now() < giveUp) {
        TricklingUpload& trickle = uploads.back();
        if (!trickle.connection->waitUntilClosed(milliseconds(0))) {
            static_cast<void>(trickle.connection->send(trickle.request.mid(trickle.sent++, 1)));
        }
        status = client().exchange(real).status();
        QTest::qWait(200);
    }
    EXPECT_EQ(status, 200);
    for (TricklingUpload& upload : uploads) {
        EXPECT_TRUE(upload.connection->waitUntilClosed(seconds(10)));
    }
    EXPECT_EQ(uploadedFiles(), QStringList{QStringLiteral("bystander/P00000001.jpg")});
}

// ---- Uploads on a small disk ----------------------------------------------------------------

// A small disk stands in for the real one: its free space is its capacity less what the files of
// D2D_Files hold (an upload under way writes to a file without a name until it is kept).
class SmallDisk {
public:
    explicit SmallDisk(qint64 room) : m_capacity(used() + room) {}
    qint64 free() const { return m_capacity - used(); }
    // Another program takes `bytes` of it.
    void fill(qint64 bytes) { m_capacity -= bytes; }

private:
    static qint64 used() {
        qint64 bytes = 0;
        QDirIterator it(D2DFileService::rootPath(), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            bytes += QFileInfo(it.next()).size();
        }
        return bytes;
    }

    std::atomic<qint64> m_capacity;
};

class D2DServerSmallDiskTest : public D2DServerHostileClientsTest {
protected:
    static constexpr qint64 kFloor = qint64(1) << 20;
    static constexpr qsizetype kPicture = 300 << 10;

    // Restarts the server on a disk with `room` bytes above the floor.
    void startOnSmallDisk(qint64 room) {
        disk = std::make_unique<SmallDisk>(kFloor + room);
        server->stop();
        server->setFreeDiskSpace([disk = disk.get()] { return disk->free(); });
        D2DServerLimits limits = productLimits();
        limits.minFreeDiskBytes = kFloor;
        restartWith(limits);
    }

    std::unique_ptr<SmallDisk> disk;
};

// Six hosts send a picture each, all under way at once, onto a disk with room for two and a half
// above its floor: two are kept, the other four are refused at their heads (nothing of them stays),
// and the disk keeps its floor.
TEST_F(D2DServerSmallDiskTest, UploadsUnderWayTogetherLeaveTheDiskItsFloor) {
    startOnSmallDisk(kPicture * 5 / 2 + 4096);
    std::vector<TricklingUpload> uploads;
    for (int i = 0; i < 6; ++i) {
        const QByteArray address = "127.0.0." + QByteArray::number(2 + i);
        uploads.push_back(beginUpload(connect(address.constData()), "sender-" + address.mid(8), "1",
                                      kPicture, 2000));
    }
    // Each upload is begun or refused before any of them sends the rest.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int refused = 0;
            for (const TricklingUpload& upload : uploads) {
                refused += upload.connection->waitUntilClosed(milliseconds(0)) ? 1 : 0;
            }
            return delegate.picturesBegun + refused == 6;
        },
        kWaitMs));
    for (TricklingUpload& upload : uploads) {
        static_cast<void>(upload.connection->send(upload.request.mid(upload.sent)));
    }
    std::vector<int> statuses;
    for (TricklingUpload& upload : uploads) {
        statuses.push_back(upload.connection->readResponse().status());
    }
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 2)
        << testing::PrintToString(statuses);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 507), 4);
    EXPECT_EQ(uploadedFiles().size(), 2) << uploadedFiles().join(' ').toStdString();
    EXPECT_GE(disk->free(), kFloor);
}

// An upload begun with room for it is stopped when another program fills the disk meanwhile:
// 507, nothing of it stays, and the disk keeps its floor.
TEST_F(D2DServerSmallDiskTest, AnUploadIsStoppedWhenTheDiskFillsUnderIt) {
    startOnSmallDisk(kPicture * 3 / 2);
    TricklingUpload upload =
        beginUpload(connect("127.0.0.2"), "sender", "1", kPicture, kPicture / 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.picturesBegun == 1; }, kWaitMs));
    disk->fill(kPicture);
    static_cast<void>(upload.connection->send(upload.request.mid(upload.sent)));
    EXPECT_EQ(upload.connection->readResponse().status(), 507);
    EXPECT_TRUE(QTest::qWaitFor([&] { return uploadedFiles().isEmpty(); }, kWaitMs))
        << uploadedFiles().join(' ').toStdString();
    EXPECT_GE(disk->free(), kFloor);
}

}  // namespace
