// A bystander that makes one request at a time is answered each time within 5 s, however many
// addresses hold the server's connections and however they hold them: hosts that rest on their
// connections and reconnect at once as they are cut (up to 16 each), that rest and replace their
// connections now and then, that churn through connections sending a byte, that send heads slowly,
// or that pipeline requests and never read (from 8 addresses: from as many as the server has
// connections, pipelining hosts hold all of them, as the README says). The bystander opens a
// connection per request or keeps one, and sends each request with its connection or 200 ms after
// it (a slow link). The same row of hosts serves all four bystanders in turn, 20 requests each. And
// a storm of connections opened and closed as fast as many threads can never holds the main thread,
// where the server accepts.
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "d2d/server/D2DPeerRequests.h"
#include "d2d/server/D2DServerFixture.h"
#include "support/ManyAddressClients.h"

using namespace d2drequests;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testsupport::ManyAddressClients;
using testsupport::RawHttpConnection;
using testsupport::RawHttpResult;

namespace {

constexpr int kTries = 20;
constexpr milliseconds kBetweenTries{100};
constexpr seconds kAnswerWithin{5};
// A slow link's bystander sends its request this long after its connection opened.
constexpr milliseconds kSlowLink{200};

class PongDelegate : public D2DServerDelegate {
public:
    Response responseForGetRequestForConnection(const QVariantMap&,
                                                const D2DConnectionInfo&) override {
        return platform::HttpResponse::withData("pong", "text/plain");
    }
};

enum class Attack { RestAndReconnect, GentleRest, Churn, SlowHeads, Pipelining };

struct AttackRow {
    const char* name;
    Attack attack;
    int addresses;
};

void PrintTo(const AttackRow& row, std::ostream* os) {
    *os << row.name;
}

ManyAddressClients::Options attackOf(const AttackRow& row, quint16 port) {
    ManyAddressClients::Options options;
    options.port = port;
    options.addresses = row.addresses;
    options.request = kPing;
    options.every = seconds(20);
    options.reconnectAfter = milliseconds(0);
    switch (row.attack) {
        case Attack::RestAndReconnect:
            options.perAddress = 16;
            break;
        case Attack::GentleRest:
            // Sixteen resting connections an address, one of them replaced every 0.2 s.
            options.perAddress = 16;
            options.closeAfter = milliseconds(3200);
            break;
        case Attack::Churn:
            options.behaviour = ManyAddressClients::Behaviour::Churn;
            options.request = "G";
            break;
        case Attack::SlowHeads:
            options.behaviour = ManyAddressClients::Behaviour::SlowHead;
            options.request =
                "GET /?D2D=1&action=ping HTTP/1.1\r\nX-Slow: " + QByteArray(100000, 'a');
            options.every = milliseconds(200);
            break;
        case Attack::Pipelining:
            options.behaviour = ManyAddressClients::Behaviour::Pipelining;
            options.request.clear();
            while (options.request.size() < (64 << 10)) {
                options.request += kPing;
            }
            break;
    }
    return options;
}

struct Bystander {
    const char* name;
    const char* address;
    bool keepsItsConnection;
    milliseconds requestAfter;
};

class D2DServerBystanderTest : public D2DServerFixture,
                               public ::testing::WithParamInterface<AttackRow> {
protected:
    void SetUp() override {
        D2DServerFixture::SetUp();
        startServer(&delegate, 30000);
        D2DServerLimits limits;
        limits.minFreeDiskBytes = 0;  // the test machine's disk is not the floor's to judge
        restartWith(limits);
    }

    // Whether one request of `bystander` is answered within 5 s; `kept` is its kept connection.
    bool answered(const Bystander& bystander, std::unique_ptr<RawHttpConnection>& kept,
                  QByteArray* why) {
        const quint16 port = quint16(server->port());
        std::unique_ptr<RawHttpConnection> own;
        RawHttpConnection* connection = nullptr;
        if (bystander.keepsItsConnection) {
            // A browser reopens a kept connection the server closed while it rested.
            if (!kept || kept->closedByServer()) {
                kept = std::make_unique<RawHttpConnection>(port, bystander.address);
            }
            connection = kept.get();
        } else {
            own = std::make_unique<RawHttpConnection>(port, bystander.address);
            connection = own.get();
        }
        QTest::qWait(int(bystander.requestAfter.count()));
        if (!connection->send(bystander.keepsItsConnection ? kPing : kPingClosing)) {
            *why = "could not send";
            return false;
        }
        const RawHttpResult result = connection->readResponse(kAnswerWithin);
        if (result.status() != 200 || result.body() != "pong") {
            *why = result.closedByServer ? "closed: " + result.response.left(40)
                                         : "no answer in time: " + result.response.left(40);
            if (bystander.keepsItsConnection) {
                kept.reset();
            }
            return false;
        }
        return true;
    }

    // Each of `bystanders` makes kTries requests, one at a time, while the row's hosts attack;
    // every one must be answered within 5 s.
    void expectEveryRequestAnswered(const std::vector<Bystander>& bystanders) {
        const AttackRow& row = GetParam();
        const ManyAddressClients::Options options = attackOf(row, quint16(server->port()));
        const int sockets = options.addresses * options.perAddress;
        ASSERT_TRUE(allowDescriptors(rlim_t(4 * sockets + 512)));
        const int capacity = server->limits().clients.maxConnections;
        ManyAddressClients hosts(options);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return server->connectionCount() >= std::min(capacity, options.addresses); },
            30000));
        QTest::qWait(1000);  // the hosts at full pace
        for (const Bystander& bystander : bystanders) {
            std::unique_ptr<RawHttpConnection> kept;
            int answers = 0;
            QByteArray failures;
            for (int i = 0; i < kTries; ++i) {
                QByteArray why;
                if (answered(bystander, kept, &why)) {
                    ++answers;
                } else {
                    failures += QByteArray::number(i) + ": " + why + "; ";
                }
                QTest::qWait(int(kBetweenTries.count()));
            }
            EXPECT_EQ(answers, kTries) << bystander.name << " -- " << failures.constData()
                                       << " (hosts opened " << hosts.opened() << ")";
        }
    }

    static inline const QByteArray kPingClosing =
        "GET /?D2D=1&action=ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

    PongDelegate delegate;
};

TEST_P(D2DServerBystanderTest, IsAnsweredEveryTime) {
    expectEveryRequestAnswered({
        {"a connection per request", "127.0.1.10", false, milliseconds(0)},
        {"a kept connection", "127.0.1.12", true, milliseconds(0)},
    });
}

TEST_P(D2DServerBystanderTest, IsAnsweredEveryTimeWhenItsRequestFollowsItsConnection) {
    expectEveryRequestAnswered({
        {"a connection per request, sent late", "127.0.1.11", false, kSlowLink},
        {"a kept connection, sent late", "127.0.1.13", true, kSlowLink},
    });
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, D2DServerBystanderTest,
    ::testing::Values(AttackRow{"RestAndReconnectFrom8", Attack::RestAndReconnect, 8},
                      AttackRow{"RestAndReconnectFrom64", Attack::RestAndReconnect, 64},
                      AttackRow{"RestAndReconnectFrom128", Attack::RestAndReconnect, 128},
                      AttackRow{"RestAndReconnectFrom250", Attack::RestAndReconnect, 250},
                      AttackRow{"GentleRestFrom8", Attack::GentleRest, 8},
                      AttackRow{"GentleRestFrom64", Attack::GentleRest, 64},
                      AttackRow{"GentleRestFrom128", Attack::GentleRest, 128},
                      AttackRow{"GentleRestFrom250", Attack::GentleRest, 250},
                      AttackRow{"ChurnFrom8", Attack::Churn, 8},
                      AttackRow{"ChurnFrom64", Attack::Churn, 64},
                      AttackRow{"ChurnFrom128", Attack::Churn, 128},
                      AttackRow{"ChurnFrom250", Attack::Churn, 250},
                      AttackRow{"SlowHeadsFrom8", Attack::SlowHeads, 8},
                      AttackRow{"SlowHeadsFrom64", Attack::SlowHeads, 64},
                      AttackRow{"SlowHeadsFrom128", Attack::SlowHeads, 128},
                      AttackRow{"SlowHeadsFrom250", Attack::SlowHeads, 250},
                      AttackRow{"PipeliningFrom8", Attack::Pipelining, 8}),
    [](const ::testing::TestParamInfo<AttackRow>& info) { return std::string(info.param.name); });

// Once `go`, connects from `source` and closes at once, resetting the connection (nothing lingers);
// over and over for `lasting` (on its own clock: a server that holds the main thread cannot hold
// the storm forever).
void connectAndCloseFor(const std::atomic<bool>& go, std::atomic<int>& ended, milliseconds lasting,
                        quint16 port, const std::string& source) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const linger reset{1, 0};
    while (!go) {
        std::this_thread::yield();
    }
    const auto end = std::chrono::steady_clock::now() + lasting;
    while (std::chrono::steady_clock::now() < end) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            continue;
        }
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0) {
            static_cast<void>(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to));
        }
        ::close(fd);
    }
    ++ended;
}

class D2DServerAcceptStormTest : public D2DServerFixture {
protected:
    void SetUp() override {
        D2DServerFixture::SetUp();
        startServer(&delegate, 30000);
    }

    PongDelegate delegate;
};

// 64 threads, each from an address of its own, connect and close as fast as they can for 3 s. A
// timer of the main thread, every 10 ms, keeps firing throughout: its largest gap stays within 1 s
// (accepting the whole storm in one go held the thread for as long as the storm lasted). The
// server answers a bystander afterwards.
TEST_F(D2DServerAcceptStormTest, NeverHoldsTheMainThread) {
    constexpr int kThreads = 64;
    ASSERT_TRUE(allowDescriptors(rlim_t(4 * kThreads + 1024)));
    constexpr milliseconds kStorm{3000};
    std::atomic<bool> go = false;
    std::atomic<int> ended = 0;
    std::vector<std::thread> storm;
    for (int i = 0; i < kThreads; ++i) {
        storm.emplace_back(connectAndCloseFor, std::cref(go), std::ref(ended), kStorm,
                           quint16(server->port()), "127.0.3." + std::to_string(i + 1));
    }
    QElapsedTimer clock;
    qint64 lastTick = -1;
    qint64 largestGap = 0;
    qint64 largestGapEnded = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (lastTick >= 0 && now - lastTick > largestGap) {
            largestGap = now - lastTick;
            largestGapEnded = now;
        }
        lastTick = now;
    });
    clock.start();
    ticker.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastTick >= 0; }, 10000));  // the threads end anyway
    go = true;
    QTest::qWait(int(kStorm.count()));
    const qint64 stopped = clock.elapsed();
    // The threads end on their own clock, late on a loaded machine: the loop turns meanwhile (a
    // join would hold it, and the gap measured would be the test's own).
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended == kThreads; }, 30000));
    const qint64 joined = clock.elapsed();
    QTest::qWait(500);
    ticker.stop();
    for (std::thread& thread : storm) {
        thread.join();
    }
    EXPECT_LE(largestGap, 1000) << "ended at " << largestGapEnded << " ms; the wait ended at "
                                << stopped << " ms, its threads ended at " << joined << " ms";
    const RawHttpResult after = client().exchange(
        "GET /?D2D=1&action=ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(after.status(), 200);
}

// How many connections the system queues for a listener at most (net.core.somaxconn, which caps
// the server's own backlog), when it says.
std::optional<int> systemAcceptQueue() {
    QFile file(QStringLiteral("/proc/sys/net/core/somaxconn"));
    bool read = false;
    const int queue = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt(&read) : 0;
    return read ? std::optional<int>(queue) : std::nullopt;
}

// While the main thread is busy elsewhere, 2,000 connections come at once: the system queues all of
// them for the server to accept (a burst of hosts that reconnect as they are cut must not drop a
// bystander's connection among them). Only where the system queues that many.
TEST_F(D2DServerAcceptStormTest, ConnectionsThatComeAtOnceWaitTheirTurn) {
    constexpr int kConnections = 2000;
    const std::optional<int> queue = systemAcceptQueue();
    if (!queue) {
        GTEST_SKIP() << "the system does not say how many connections it queues for a listener "
                        "(net.core.somaxconn)";
    }
    if (*queue < kConnections) {
        GTEST_SKIP() << "the system queues at most " << *queue
                     << " connections for a listener (net.core.somaxconn); this needs "
                     << kConnections;
    }
    ASSERT_TRUE(allowDescriptors(rlim_t(4 * kConnections + 512)));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(server->port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<int> sockets;
    for (int i = 0; i < kConnections; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        sockets.push_back(fd);
        static_cast<void>(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to));
    }
    // The loop does not turn meanwhile: nothing is accepted; a loopback handshake takes far less.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int established = 0;
    for (const int fd : sockets) {
        pollfd writable{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        if (::poll(&writable, 1, 0) == 1 &&
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
            ++established;
        }
    }
    for (const int fd : sockets) {
        ::close(fd);
    }
    EXPECT_EQ(established, kConnections);
}

}  // namespace
