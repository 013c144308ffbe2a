// The sharers' fetcher against a raw HTTP server on 127.0.0.1 that misbehaves on purpose: an
// answer cut off before its length, one that trickles in for ever, and one that never ends. Each
// is one failure; a whole answer, whatever its status, is an answer.
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "share/transport/PstOAuthFetcher.h"
#include "support/HostileServer.h"
#include "support/PlatformTest.h"

namespace {

enum class Behaviour { Whole, CutShort, Trickle, Endless };

// Serves one connection on its own thread: reads the request's head, then answers as told.
// It counts the bytes the client took and notes when the client stopped taking them.
class RawServer {
public:
    RawServer(Behaviour behaviour, std::string head, std::string body)
        : m_behaviour(behaviour), m_head(std::move(head)), m_body(std::move(body)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~RawServer() {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/answer").arg(m_port)); }
    qint64 sent() const { return m_sent; }
    // The client has taken nothing for a while although more was offered.
    bool stalled() const { return m_stalled; }
    bool closed() const { return m_closed; }

private:
    void serve() {
        pollfd waiting{m_listener, POLLIN, 0};
        while (!m_stop && ::poll(&waiting, 1, 100) == 0) {
        }
        const int client = m_stop ? -1 : ::accept(m_listener, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(client);
                return;
            }
            request.append(buffer, static_cast<size_t>(n));
        }
        bool open = send(client, m_head) && send(client, m_body);
        if (m_behaviour == Behaviour::Trickle) {
            while (open && !m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                open = send(client, "x");
            }
        } else if (m_behaviour == Behaviour::Endless) {
            const std::string chunk = "10000\r\n" + std::string(0x10000, 'z') + "\r\n";
            while (open && !m_stop) {
                open = send(client, chunk);
            }
        }
        m_closed = true;
        ::close(client);
    }
    // Sends all of `data`; false once the client has gone.
    bool send(int client, const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            pollfd writable{client, POLLOUT, 0};
            const int ready = ::poll(&writable, 1, 500);
            if (m_stop) {
                return false;
            }
            if (ready == 0) {
                m_stalled = true;
                continue;
            }
            const ssize_t n = ::send(client, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            m_stalled = false;
            done += static_cast<size_t>(n);
            m_sent += n;
        }
        return true;
    }

    Behaviour m_behaviour;
    std::string m_head;
    std::string m_body;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_stalled{false};
    std::atomic<bool> m_closed{false};
    std::atomic<qint64> m_sent{0};
};

struct Outcome {
    bool answered = false;
    bool finished = false;
    PstOAuthTicket ticket;
    QByteArray body;
    QString error;
};

void fetch(PstOAuthFetcher& fetcher, const QUrl& url, Outcome& outcome) {
    fetcher.fetchData(
        QNetworkRequest(url), "GET", {},
        [&outcome](const PstOAuthTicket& ticket, const QByteArray& body) {
            outcome = {true, true, ticket, body, {}};
        },
        [&outcome](const PstOAuthTicket& ticket, const QString& error) {
            outcome = {true, false, ticket, {}, error};
        });
}

class PstOAuthFetcherTest : public testsupport::PlatformTest {};

struct WholeCase {
    const char* name;
    std::string head;
    std::string body;
    int status;
    bool succeeded;
};

class PstOAuthFetcherWholeTest : public PstOAuthFetcherTest,
                                 public ::testing::WithParamInterface<WholeCase> {};

// A whole answer is handed over with its status, a refusal as much as a success.
TEST_P(PstOAuthFetcherWholeTest, HandsOverTheAnswer) {
    RawServer server(Behaviour::Whole, GetParam().head, GetParam().body);
    PstOAuthFetcher fetcher;
    Outcome outcome;
    fetch(fetcher, server.url(), outcome);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.answered; }, 30000));
    ASSERT_TRUE(outcome.finished) << outcome.error.toStdString();
    EXPECT_EQ(outcome.ticket.status, GetParam().status);
    EXPECT_EQ(outcome.ticket.didSucceed, GetParam().succeeded);
    EXPECT_EQ(outcome.body.toStdString(), GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(
    , PstOAuthFetcherWholeTest,
    ::testing::Values(
        WholeCase{"Success", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", "hello", 200, true},
        WholeCase{"Refusal", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\n", "not found",
                  404, false},
        WholeCase{"ServerError",
                  "HTTP/1.1 503 Unavailable\r\nContent-Length: 17\r\nConnection: close\r\n\r\n",
                  "{\"error\":\"busy\"}\n", 503, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct CutOffCase {
    const char* name;
    std::string head;
    int status;
};

class PstOAuthFetcherCutOffTest : public PstOAuthFetcherTest,
                                  public ::testing::WithParamInterface<CutOffCase> {};

// The status came, the body did not: whatever the status, an answer that ends before the length
// it announced is a cut-off failure, never a short success nor a whole refusal handed over.
TEST_P(PstOAuthFetcherCutOffTest, FailsAsCutOff) {
    RawServer server(Behaviour::CutShort, GetParam().head, "only ten b");
    PstOAuthFetcher fetcher;
    Outcome outcome;
    fetch(fetcher, server.url(), outcome);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.answered; }, 30000));
    EXPECT_FALSE(outcome.finished) << outcome.body.size() << " bytes handed over";
    EXPECT_EQ(outcome.error, QStringLiteral("The answer was cut off"));
    EXPECT_EQ(outcome.ticket.status, GetParam().status);
    EXPECT_FALSE(outcome.ticket.didSucceed);
}

INSTANTIATE_TEST_SUITE_P(
    , PstOAuthFetcherCutOffTest,
    ::testing::Values(CutOffCase{"Success", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", 200},
                      CutOffCase{"Refusal",
                                 "HTTP/1.1 404 Not Found\r\nContent-Length: 1000\r\n\r\n", 404},
                      CutOffCase{"ServerErrorClosing",
                                 "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 1000\r\n"
                                 "Connection: close\r\n\r\n",
                                 500}),
    [](const auto& info) { return std::string(info.param.name); });

// One byte in time keeps the inactivity time-out away for ever; the overall deadline (a setting)
// ends the request.
TEST_F(PstOAuthFetcherTest, AnAnswerThatTricklesInFailsAtTheDeadline) {
    qputenv("PELMORA_SHARE_REQUEST_DEADLINE_SECONDS", "2");
    RawServer server(Behaviour::Trickle, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "x");
    PstOAuthFetcher fetcher;
    Outcome outcome;
    fetch(fetcher, server.url(), outcome);
    const bool answered = QTest::qWaitFor([&] { return outcome.answered; }, 60000);
    qunsetenv("PELMORA_SHARE_REQUEST_DEADLINE_SECONDS");
    ASSERT_TRUE(answered);
    EXPECT_FALSE(outcome.finished);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.closed(); }, 30000));
}

// An endless answer fails at the cap, and while the main thread is busy elsewhere the fetcher
// takes in no more than a bounded read ahead: the server finds it has stopped taking data long
// before it could have swallowed many times the cap.
TEST_F(PstOAuthFetcherTest, AnEndlessAnswerIsHeldNearTheCap) {
    RawServer server(Behaviour::Endless, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                     "");
    PstOAuthFetcher fetcher;
    Outcome outcome;
    fetch(fetcher, server.url(), outcome);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.sent() > 0 || outcome.answered; }, 30000));
    // The main thread is held: only the network's own thread takes data in now.
    constexpr qint64 kSwallowed = 32 * PstOAuthFetcher::kMaxAnswerBytes;
    // A reader quick enough may have ended the answer already: the server then sees it gone.
    while (!server.stalled() && !server.closed() && server.sent() < kSwallowed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const qint64 takenWhileBusy = server.sent();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.answered; }, 30000));
    EXPECT_FALSE(outcome.finished);
    EXPECT_EQ(outcome.error, QStringLiteral("The answer was too long"));
    // The kernel's socket buffers (tens of MiB at most on loopback) hold the rest.
    EXPECT_LT(takenWhileBusy, 16 * PstOAuthFetcher::kMaxAnswerBytes);
}

// ---- Whatever the method, a hostile answer stays bounded while the main thread is busy ---------

using testsupport::HostileAnswer;
using testsupport::HostileServer;

struct HostileFetchCase {
    const char* name;
    QByteArray method;
    QByteArray body;
    HostileAnswer answer;
};

std::vector<HostileFetchCase> hostileFetchCases() {
    const struct {
        const char* name;
        QByteArray method;
        QByteArray body;
    } sendings[] = {{"Get", "GET", {}},
                    {"PostWithBody", "POST", "oauth_verifier=1234&status=hello"},
                    {"PostWithoutBody", "POST", {}}};
    std::vector<HostileFetchCase> cases;
    for (const auto& sending : sendings) {
        for (HostileAnswer answer : {HostileAnswer::Endless, HostileAnswer::Trickle,
                                     HostileAnswer::HugeLength, HostileAnswer::EndlessChallenge}) {
            cases.push_back({sending.name, sending.method, sending.body, answer});
        }
    }
    return cases;
}

class PstOAuthFetcherHostileTest : public PstOAuthFetcherTest,
                                   public ::testing::WithParamInterface<HostileFetchCase> {
protected:
    void TearDown() override {
        qunsetenv("PELMORA_SHARE_REQUEST_DEADLINE_SECONDS");
        PstOAuthFetcherTest::TearDown();
    }
};

// The service answers while the main thread is held elsewhere: the network's thread reads no
// further ahead than the fetcher's read-ahead, for a GET and a POST alike, with a body or without
// one. The answer then fails at its bound: too long (an endless one, or one announcing a
// gigabyte, at its head), or late (a trickle, at the overall deadline).
TEST_P(PstOAuthFetcherHostileTest, TheAnswerFailsAtItsBoundHavingLetInNoMoreThanTheReadAhead) {
    const HostileFetchCase& c = GetParam();
    qputenv("PELMORA_SHARE_REQUEST_DEADLINE_SECONDS",
            c.answer == HostileAnswer::Trickle ? "2" : "120");
    HostileServer server(c.answer);
    ASSERT_TRUE(server.isListening());
    PstOAuthFetcher fetcher;
    Outcome outcome;
    fetcher.fetchData(
        QNetworkRequest(server.url()), c.method, c.body,
        [&outcome](const PstOAuthTicket& ticket, const QByteArray& body) {
            outcome = {true, true, ticket, body, {}};
        },
        [&outcome](const PstOAuthTicket& ticket, const QString& error) {
            outcome = {true, false, ticket, {}, error};
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().empty(); }, 30000));
    const long long sentWhileBusy = server.holdWhileServerSends(
        c.answer == HostileAnswer::Endless || c.answer == HostileAnswer::EndlessChallenge
            ? HostileServer::kMostInFlight
            : 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.answered; }, 60000));

    EXPECT_LT(sentWhileBusy, HostileServer::kMostInFlight);
    EXPECT_FALSE(outcome.finished);
    EXPECT_EQ(outcome.error, c.answer == HostileAnswer::Trickle
                                 ? QStringLiteral("The service did not answer in time")
                                 : QStringLiteral("The answer was too long"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().method, c.method.toStdString());
    EXPECT_EQ(server.requests().front().bodyBytes, size_t(c.body.size()));
}

INSTANTIATE_TEST_SUITE_P(, PstOAuthFetcherHostileTest, ::testing::ValuesIn(hostileFetchCases()),
                         [](const auto& info) {
                             return std::string(info.param.name) + "_" +
                                    testsupport::hostileAnswerName(info.param.answer);
                         });

}  // namespace
