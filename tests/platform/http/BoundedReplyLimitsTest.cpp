// The bounded reader's limits at their edges: an answer of any status refused at its head when it
// announces more than the cap, before any room is taken for it; the silence time-out restarted by
// every byte of body; the head's bound to the byte; no redirect from https to http.
#include "platform/http/BoundedReply.h"

#include <QNetworkRequest>
#include <QTest>

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "support/PlatformTest.h"
#include "support/RawAnswerServer.h"

namespace {

using platform::BoundedReply;
using Outcome = BoundedReply::Outcome;
using namespace std::chrono_literals;

constexpr qint64 kCap = 64 * 1024;

// The address space the process holds now: a reservation shows here at once, touched or not.
qint64 mappedBytes() {
    std::ifstream statm("/proc/self/statm");
    qint64 pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

class BoundedReplyLimitsTest : public testsupport::PlatformTest {};

// Waits for the reply's end, failing rather than hanging.
bool waitForEnd(const BoundedReply& reply) {
    return QTest::qWaitFor([&] { return reply.isFinished(); }, 60000);
}

// Pauses a server's answer, looking now and then whether it stops; false when it does.
bool pause(const LoopbackHttpServer& server, std::chrono::milliseconds length) {
    const auto until = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < until) {
        if (server.isStopping()) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Any status with a body announcing more than the cap is refused at its head: no head is told, no
// body kept, and no room made for what it announced (the reader's memory grows by far less than
// the smallest announced length). Each answer then sends a byte more than the cap, so a reader
// that let the head through would end TooLarge all the same, at that byte.
TEST_F(BoundedReplyLimitsTest, AnAnswerOfAnyStatusAnnouncingMoreThanTheCapIsRefusedAtItsHead) {
    LoopbackHttpServer server;
    server.http().Get("/announce", [&server](const httplib::Request& request,
                                             httplib::Response& response) {
        response.status = std::stoi(request.get_param_value("status"));
        response.set_content_provider(
            std::stoull(request.get_param_value("length")), "application/octet-stream",
            [&server](size_t offset, size_t, httplib::DataSink& sink) {
                static const std::string piece(16 * 1024, 'b');
                if (offset > size_t(kCap) || server.isStopping()) {
                    return false;  // the connection closes
                }
                return sink.write(piece.data(), std::min(piece.size(), size_t(kCap) + 1 - offset));
            });
    });
    ASSERT_TRUE(server.start());
    constexpr qint64 kGibibyte = qint64(1) << 30;
    for (const int status : {200, 401, 403, 404, 500, 503}) {
        for (const qint64 announced : {kGibibyte, 64 * kGibibyte}) {
            SCOPED_TRACE(testing::Message()
                         << "status " << status << ", " << announced << " bytes announced");
            const QUrl url(
                server.baseUrl() +
                QStringLiteral("/announce?status=%1&length=%2").arg(status).arg(announced));
            const qint64 before = mappedBytes();
            qint64 most = before;
            const auto look = [&most] { most = std::max(most, mappedBytes()); };
            std::unique_ptr<BoundedReply> reply(
                BoundedReply::get(QNetworkRequest(url), {kCap, 60s}));
            int headsTold = 0;
            int piecesTold = 0;
            QObject::connect(reply.get(), &BoundedReply::headReceived, [&] {
                ++headsTold;
                look();
            });
            QObject::connect(reply.get(), &BoundedReply::bodyReceived, [&] {
                ++piecesTold;
                look();
            });
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    look();
                    return reply->isFinished();
                },
                60000));
            EXPECT_EQ(reply->outcome(), Outcome::TooLarge);
            EXPECT_TRUE(reply->body().isEmpty());
            EXPECT_EQ(headsTold, 0);
            EXPECT_EQ(piecesTold, 0);
            EXPECT_LT(most - before, kGibibyte / 2) << "room was made for the announced body";
        }
    }
    server.stop();
}

// Body bytes restart the silence time-out as head bytes do: a body that comes steadily, a piece
// every 50 ms, for more than twice that time-out arrives whole, with a length and chunked alike.
TEST_F(BoundedReplyLimitsTest, ABodyComingSteadilyForLongerThanTheSilenceTimeOutArrives) {
    constexpr int kSilenceMs = 1500;
    constexpr int kPieces = 70;  // 3.5 s of body
    constexpr size_t kPieceBytes = 1024;
    LoopbackHttpServer server;
    const auto steadily = [&server](size_t offset, httplib::DataSink& sink) {
        static const std::string piece(kPieceBytes, 's');
        if (offset >= kPieces * kPieceBytes) {
            sink.done();
            return true;
        }
        return pause(server, 50ms) && sink.write(piece.data(), piece.size());
    };
    server.http().Get("/length", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(kPieces * kPieceBytes, "application/octet-stream",
                                      [steadily](size_t offset, size_t, httplib::DataSink& sink) {
                                          return steadily(offset, sink);
                                      });
    });
    server.http().Get("/chunked", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "application/octet-stream",
            [steadily](size_t offset, httplib::DataSink& sink) { return steadily(offset, sink); });
    });
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<BoundedReply>> replies;
    for (const char* path : {"/length", "/chunked"}) {
        QNetworkRequest request(QUrl(server.baseUrl() + QLatin1String(path)));
        request.setTransferTimeout(kSilenceMs);
        replies.emplace_back(BoundedReply::get(request, {kCap * 4, 60s}));
    }
    for (const auto& reply : replies) {
        ASSERT_TRUE(waitForEnd(*reply));
        EXPECT_EQ(reply->outcome(), Outcome::Complete) << reply->errorText().toStdString();
        EXPECT_EQ(reply->body().size(), qsizetype(kPieces * kPieceBytes));
        EXPECT_EQ(reply->body().count('s'), reply->body().size());
    }
    server.stop();
}

// A server that sends one given answer, byte for byte, to each connection once it has read the
// request's head, then closes it.
class GivenBytesServer {
public:
    explicit GivenBytesServer(std::string answer) : m_answer(std::move(answer)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 ||
            ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 8) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~GivenBytesServer() {
        m_stopping = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_listener >= 0) {
            ::close(m_listener);
        }
    }
    GivenBytesServer(const GivenBytesServer&) = delete;
    GivenBytesServer& operator=(const GivenBytesServer&) = delete;

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/given").arg(m_port)); }
    bool isListening() const { return m_port != 0; }

private:
    // Waits up to 50 ms for `fd` to be ready for `events`.
    static bool ready(int fd, short events) {
        pollfd watched{fd, events, 0};
        return ::poll(&watched, 1, 50) > 0;
    }
    void serve() {
        while (!m_stopping) {
            if (!ready(m_listener, POLLIN)) {
                continue;
            }
            const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0) {
                continue;
            }
            std::string request;
            char buffer[4096];
            while (!m_stopping && request.find("\r\n\r\n") == std::string::npos) {
                if (!ready(socket, POLLIN)) {
                    continue;
                }
                const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    break;
                }
                request.append(buffer, size_t(n));
            }
            size_t sent = 0;
            while (!m_stopping && sent < m_answer.size()) {
                const ssize_t n = ::send(socket, m_answer.data() + sent, m_answer.size() - sent,
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    sent += size_t(n);
                } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                    break;
                } else {
                    (void)ready(socket, POLLOUT);
                }
            }
            ::shutdown(socket, SHUT_WR);
            ::close(socket);
        }
    }

    std::string m_answer;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

// A head line of `bytes` in all, its end included.
std::string padLine(const std::string& name, size_t bytes) {
    return name + ": " + std::string(bytes - name.size() - 4, 'h') + "\r\n";
}

// The heads of an answer (an interim one counted with the final one) may take 64 KiB, to the
// byte: at exactly that the answer is whole, a byte more and it is refused as too large, however
// the bytes are spread over lines and heads.
TEST_F(BoundedReplyLimitsTest, TheHeadsMayTakeExactly64KiBAndNotAByteMore) {
    const std::string status = "HTTP/1.1 200 OK\r\n";
    const std::string length = "Content-Length: 2\r\n";
    const std::string interim = "HTTP/1.1 103 Early Hints\r\n";
    struct Shape {
        const char* what;
        std::string (*head)(size_t bytes, const std::string& status, const std::string& length,
                            const std::string& interim);
    };
    const Shape shapes[] = {
        {"one long line",
         [](size_t bytes, const std::string& s, const std::string& l, const std::string&) {
             return s + l + padLine("X-Pad", bytes - s.size() - l.size() - 2) + "\r\n";
         }},
        {"many lines",
         [](size_t bytes, const std::string& s, const std::string& l, const std::string&) {
             std::string head = s + l;
             for (int i = 0; bytes - head.size() - 2 > 200; ++i) {
                 head += padLine("X-Pad-" + std::to_string(i), 100);
             }
             return head + padLine("X-Last", bytes - head.size() - 2) + "\r\n";
         }},
        {"an interim head before the final one",
         [](size_t bytes, const std::string& s, const std::string& l, const std::string& i) {
             const std::string final = s + l + "\r\n";
             return i + padLine("Link", bytes - final.size() - i.size() - 2) + "\r\n" + final;
         }},
    };
    for (const Shape& shape : shapes) {
        for (const qint64 extra : {0, 1}) {
            const size_t bytes = size_t(BoundedReply::kMaxHeadBytes + extra);
            const std::string head = shape.head(bytes, status, length, interim);
            ASSERT_EQ(head.size(), bytes) << shape.what;
            GivenBytesServer server(head + "ok");
            ASSERT_TRUE(server.isListening());
            std::unique_ptr<BoundedReply> reply(
                BoundedReply::get(QNetworkRequest(server.url()), {kCap, 60s}));
            ASSERT_TRUE(waitForEnd(*reply)) << shape.what;
            SCOPED_TRACE(testing::Message() << shape.what << ", heads of " << bytes << " bytes");
            if (extra == 0) {
                EXPECT_EQ(reply->outcome(), Outcome::Complete);
                EXPECT_EQ(reply->status(), 200);
                EXPECT_EQ(reply->body(), "ok");
            } else {
                EXPECT_EQ(reply->outcome(), Outcome::TooLarge);
                EXPECT_TRUE(reply->body().isEmpty());
            }
        }
    }
}

// An https answer that sends the client on to an http address is refused: nothing goes out in
// the clear. Sent on to another https address, the same answer is followed.
TEST_F(BoundedReplyLimitsTest, ARedirectFromHttpsToHttpIsRefused) {
    testsupport::RawAnswerServer tls(testsupport::RawTransport::Tls);
    ASSERT_TRUE(tls.isListening());
    const std::optional<QByteArray> previousCertificates =
        qEnvironmentVariableIsSet("SSL_CERT_FILE") ? std::optional(qgetenv("SSL_CERT_FILE"))
                                                   : std::nullopt;
    qputenv("SSL_CERT_FILE", tls.certificateFile().toLocal8Bit());
    LoopbackHttpServer plain;
    std::atomic<int> reached = 0;
    plain.http().Get(".*", [&reached](const httplib::Request&, httplib::Response& response) {
        ++reached;
        response.set_content("in the clear", "text/plain");
    });
    ASSERT_TRUE(plain.start());
    const std::string tlsFinal = tls.rowUrl(2)
                                     .toString()
                                     .replace(QStringLiteral("/start"), QStringLiteral("/final"))
                                     .toStdString();
    struct Case {
        const char* what;
        std::string location;
        bool followed;
    };
    const Case cases[] = {
        {"to another http server", plain.baseUrl().toStdString() + "/elsewhere", false},
        {"to http on the same port",
         "http://127.0.0.1:" + std::to_string(tls.rowUrl(0).port()) + "/row/1/final", false},
        {"to https", tlsFinal, true},
    };
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const Case& c = cases[row];
        tls.setAnswer(row, {testsupport::RawStatus::Redirect302,
                            testsupport::RawBody::GigabyteAnnounced, c.location});
        std::unique_ptr<BoundedReply> reply(
            BoundedReply::get(QNetworkRequest(tls.rowUrl(row)), {kCap, 60s}));
        ASSERT_TRUE(waitForEnd(*reply)) << c.what;
        if (c.followed) {
            // The final answer's head, refused for the length it announces.
            EXPECT_EQ(reply->status(), 200) << c.what;
            EXPECT_EQ(reply->outcome(), Outcome::TooLarge) << c.what;
        } else {
            EXPECT_EQ(reply->outcome(), Outcome::Broken) << c.what;
            EXPECT_EQ(reply->networkError(), QNetworkReply::InsecureRedirectError) << c.what;
            EXPECT_TRUE(reply->body().isEmpty()) << c.what;
        }
    }
    EXPECT_EQ(reached.load(), 0) << "nothing was asked for in the clear";
    plain.stop();
    if (previousCertificates) {
        qputenv("SSL_CERT_FILE", *previousCertificates);
    } else {
        qunsetenv("SSL_CERT_FILE");
    }
}

}  // namespace
