#include "platform/http/BoundedReply.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "platform/http/FileFormBody.h"
#include "support/HostileAnswers.h"
#include "support/HostileServer.h"
#include "support/PlatformTest.h"
#include "support/RawAnswerServer.h"

namespace {

using platform::BoundedReply;
using Outcome = BoundedReply::Outcome;
using namespace std::chrono_literals;

constexpr qint64 kCap = 64 * 1024;
// What a socket pair on the loopback can hold between a client that stopped reading and its
// server, with room to spare: a client that lets in more did not stop.
constexpr long long kMostInFlight = testsupport::HostileServer::kMostInFlight;

// One server whose answer each case sets.
class BoundedReplyTest : public testsupport::PlatformTest {
protected:
    using Answer = std::function<void(httplib::Response&)>;

    void SetUp() override {
        PlatformTest::SetUp();
        server.http().Get("/answer", [this](const httplib::Request&, httplib::Response& response) {
            const std::lock_guard lock(mutex);
            answer(response);
        });
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        server.stop();
        PlatformTest::TearDown();
    }
    void answerWith(Answer next) {
        const std::lock_guard lock(mutex);
        answer = std::move(next);
    }
    QUrl url() const { return QUrl(server.baseUrl() + QStringLiteral("/answer")); }
    // Sends the request and waits for the end, whichever it is.
    BoundedReply* fetch(const BoundedReply::Limits& limits, const QUrl& address) {
        QNetworkRequest request(address);
        auto* reply = BoundedReply::get(request, limits);
        finishedCount = 0;
        QObject::connect(reply, &BoundedReply::finished, [this] { ++finishedCount; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 60000));
        QTest::qWait(20);
        EXPECT_EQ(finishedCount, 1) << "finished once";
        return reply;
    }

    LoopbackHttpServer server;
    std::mutex mutex;
    Answer answer = [](httplib::Response&) {};
    std::atomic<long long> sent = 0;
    int finishedCount = 0;
};

TEST_F(BoundedReplyTest, HostileAnswersEndAtTheirBoundWithWhatWasLetInBounded) {
    struct Case {
        const char* what;
        testsupport::Hostility hostility;
        std::chrono::milliseconds deadline;
        Outcome expected;
    };
    const Case cases[] = {
        {"endless", testsupport::Hostility::Endless, 60s, Outcome::TooLarge},
        // Refused at its head: the deadline is far, and nothing of the body is taken in.
        {"a length over the cap", testsupport::Hostility::HugeLength, 60s, Outcome::TooLarge},
        {"a trickle", testsupport::Hostility::Trickle, 1s, Outcome::TooLate},
    };
    for (const Case& c : cases) {
        sent = 0;
        answerWith([&](httplib::Response& response) {
            testsupport::answerHostile(response, c.hostility, server, sent);
        });
        BoundedReply* reply = fetch({kCap, c.deadline}, url());
        EXPECT_EQ(reply->outcome(), c.expected) << c.what;
        EXPECT_FALSE(reply->isSuccess()) << c.what;
        EXPECT_LE(reply->body().size(), kCap) << c.what;
        EXPECT_LT(sent.load(), kMostInFlight) << c.what;
        EXPECT_FALSE(reply->errorText().isEmpty()) << c.what;
        if (c.hostility == testsupport::Hostility::HugeLength) {
            EXPECT_TRUE(reply->body().isEmpty()) << c.what;
        }
        delete reply;
    }
}

TEST_F(BoundedReplyTest, AnEndlessAnswerStaysBoundedWhileTheMainThreadIsBusy) {
    answerWith([&](httplib::Response& response) {
        testsupport::answerHostile(response, testsupport::Hostility::Endless, server, sent);
    });
    QNetworkRequest request(url());
    auto* reply = BoundedReply::get(request, {kCap, 60s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.load() > 0; }, 60000));
    // The main thread does something else for a while: the network's own thread must not read
    // on meanwhile.
    std::this_thread::sleep_for(1500ms);
    const long long sentWhileBusy = sent.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 60000));
    EXPECT_EQ(reply->outcome(), Outcome::TooLarge);
    EXPECT_LT(sentWhileBusy, kMostInFlight);
    delete reply;
}

TEST_F(BoundedReplyTest, WholeAnswersAndTheirFaults) {
    struct Case {
        const char* what;
        int status;
        qint64 size;
        qint64 announced;  // the Content-Length when it differs from the size
        Outcome expected;
        bool success;
    };
    const Case cases[] = {
        {"small", 200, 1000, -1, Outcome::Complete, true},
        {"exactly the cap", 200, kCap, -1, Outcome::Complete, true},
        {"a byte over the cap", 200, kCap + 1, -1, Outcome::TooLarge, false},
        {"an error status", 404, 100, -1, Outcome::Complete, false},
        {"cut short", 200, 10, 1000, Outcome::CutShort, false},
    };
    for (const Case& c : cases) {
        const std::string body(size_t(c.size), 'b');
        answerWith([&](httplib::Response& response) {
            response.status = c.status;
            if (c.announced < 0) {
                response.set_content(body, "text/plain");
                return;
            }
            response.set_content_provider(size_t(c.announced), "text/plain",
                                          [&body](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset == 0) {
                                                  sink.write(body.data(), body.size());
                                              }
                                              return false;  // all it has: the connection closes
                                          });
        });
        BoundedReply* reply = fetch({kCap, 60s}, url());
        EXPECT_EQ(reply->outcome(), c.expected) << c.what;
        EXPECT_EQ(reply->isSuccess(), c.success) << c.what;
        EXPECT_EQ(reply->errorText().isEmpty(), c.success) << c.what;
        if (c.expected == Outcome::Complete) {
            EXPECT_EQ(reply->status(), c.status) << c.what;
            EXPECT_EQ(reply->body(), QByteArray::fromStdString(body)) << c.what;
        }
        delete reply;
    }
}

// An answer that carries no body by its nature, a 204 or the answer to a HEAD, is whole whatever
// length it announces: that length is no promise of bytes to come.
TEST_F(BoundedReplyTest, AnswersWithoutABodyAreWholeWhateverLengthTheyAnnounce) {
    struct Case {
        const char* what;
        QByteArray method;
        int status;
        qint64 announced;
    };
    const Case cases[] = {
        {"no content", "GET", 204, 100},
        {"the head of a large answer", "HEAD", 200, 4 * kCap},
    };
    for (const Case& c : cases) {
        answerWith([&c](httplib::Response& response) {
            response.status = c.status;
            response.set_content(std::string(size_t(c.announced), 'x'), "text/plain");
        });
        BoundedReply* reply = BoundedReply::send(c.method, QNetworkRequest(url()), {}, {kCap, 60s});
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 60000)) << c.what;
        EXPECT_EQ(reply->outcome(), Outcome::Complete) << c.what;
        EXPECT_EQ(reply->status(), c.status) << c.what;
        EXPECT_TRUE(reply->isSuccess()) << c.what;
        EXPECT_TRUE(reply->body().isEmpty()) << c.what;
        delete reply;
    }
}

TEST_F(BoundedReplyTest, NoServerIsUnreachableAndAnAbortedRequestNeverFinishes) {
    BoundedReply* refused = fetch({kCap, 60s}, QUrl(QStringLiteral("http://127.0.0.1:1/x")));
    EXPECT_EQ(refused->outcome(), Outcome::Unreachable);
    EXPECT_EQ(refused->errorText(), QStringLiteral("the server could not be connected to"));
    delete refused;

    answerWith([&](httplib::Response& response) {
        testsupport::answerHostile(response, testsupport::Hostility::Trickle, server, sent);
    });
    QNetworkRequest request(url());
    auto* reply = BoundedReply::get(request, {kCap, 60s});
    int finished = 0;
    QObject::connect(reply, &BoundedReply::finished, [&] { ++finished; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.load() > 0; }, 60000));
    reply->abort();
    QTest::qWait(300);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(reply->isFinished());
    delete reply;
}

// The network layer's own words say what went wrong in full, naming the address, where
// errorText() says it in a few words naming neither address nor answer; readers that pass the
// words on to a person rely on the difference.
TEST_F(BoundedReplyTest, AFailureIsToldInTheNetworkLayersOwnWords) {
    BoundedReply* refused = fetch({kCap, 60s}, QUrl(QStringLiteral("http://127.0.0.1:1/x")));
    ASSERT_EQ(refused->outcome(), Outcome::Unreachable);
    const QString words = refused->networkErrorString();
    EXPECT_NE(words, refused->errorText());
    EXPECT_TRUE(words.contains(QLatin1Char(' '))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("connect"), Qt::CaseInsensitive))
        << words.toStdString();
    delete refused;
}

// A server whose queue of connections is full takes no more: the request's connection is never
// made. A reader's connect limit ends it as unreachable, well before its deadline.
TEST_F(BoundedReplyTest, AConnectionNotMadeWithinItsLimitIsUnreachable) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // Never accepted: they fill the queue, and the kernel drops every later handshake.
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(filler, 0);
        (void)::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/x").arg(ntohs(address.sin_port)));
    BoundedReply* reply = fetch({kCap, 30s, BoundedReply::kDefaultReadBufferBytes, 500ms}, url);
    EXPECT_EQ(reply->outcome(), Outcome::Unreachable);
    EXPECT_EQ(reply->networkError(), QNetworkReply::TimeoutError);
    delete reply;
    for (const int filler : fillers) {
        ::close(filler);
    }
    ::close(listener);
}

// A read buffer of none would let the network layer read without bound: it is refused, and so
// is a request to anything but an http(s) address with a host, or a redirect to one.
TEST_F(BoundedReplyTest, NoReadBufferAndNoWebAddressAreRefused) {
    answerWith([](httplib::Response& response) { response.set_content("fine", "text/plain"); });
    BoundedReply* unbounded = fetch({kCap, 60s, 0}, url());
    EXPECT_EQ(unbounded->outcome(), Outcome::Broken);
    EXPECT_TRUE(unbounded->body().isEmpty());
    delete unbounded;

    struct Case {
        const char* what;
        QByteArray location;
    };
    const Case redirects[] = {
        {"a file", "file:///etc/passwd"},
        {"ftp", "ftp://127.0.0.1/x"},
        {"no host", "http:///x"},
    };
    for (const Case& c : redirects) {
        answerWith([&c](httplib::Response& response) {
            response.status = 302;
            response.set_header("Location", c.location.toStdString());
        });
        BoundedReply* reply = fetch({kCap, 60s}, url());
        EXPECT_EQ(reply->outcome(), Outcome::Broken) << c.what;
        EXPECT_EQ(reply->networkError(), QNetworkReply::ProtocolUnknownError) << c.what;
        delete reply;
    }
    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x", "http:///x"}) {
        BoundedReply* reply = fetch({kCap, 60s}, QUrl(QString::fromLatin1(address)));
        EXPECT_EQ(reply->outcome(), Outcome::Unreachable) << address;
        EXPECT_EQ(reply->networkError(), QNetworkReply::ProtocolUnknownError) << address;
        delete reply;
    }
}

// A chunk extension that never ends is framing, not body: it is held to the head's bound whatever
// the cap, so a reader with a large cap lets in no more of it than of a head.
TEST_F(BoundedReplyTest, AnEndlessChunkExtensionIsHeldToTheHeadsBoundWhateverTheCap) {
    testsupport::RawAnswerServer server(testsupport::RawTransport::Http);
    ASSERT_TRUE(server.isListening());
    server.setAnswer(0, testsupport::RawAnswer{testsupport::RawStatus::Ok200,
                                               testsupport::RawBody::EndlessExtension});
    constexpr qint64 kLargeCap = 16 * 1024 * 1024;
    constexpr qint64 kReadBuffer = 16 * 1024;
    BoundedReply* reply = fetch({kLargeCap, 60s, kReadBuffer}, server.rowUrl(0));
    EXPECT_EQ(reply->outcome(), Outcome::TooLarge);
    EXPECT_TRUE(reply->body().isEmpty());
    delete reply;
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.settled(0); }, 60000));
    EXPECT_LE(server.sent(0),
              BoundedReply::kMaxHeadBytes * 2 + kReadBuffer + server.mostInFlight());
    EXPECT_LT(server.sent(0), kLargeCap);
}

// ---- Every method, with a body or without one, holds its read-ahead ---------------------------

using testsupport::HostileAnswer;
using testsupport::HostileServer;

// How a request goes out.
struct Sending {
    const char* name;
    QByteArray method;
    QByteArray body;
    bool redirected;  // first to an address that sends it on with 307
};

const Sending kSendings[] = {
    {"Get", "GET", {}, false},
    {"PostWithBody", "POST", "name=value&other=1", false},
    {"PostWithoutBody", "POST", {}, false},
    {"PutWithBody", "PUT", "name=value", false},
    {"DeleteWithoutBody", "DELETE", {}, false},
    {"GetRedirected", "GET", {}, true},
    {"PostWithBodyRedirected", "POST", "name=value&other=1", true},
    {"PostWithoutBodyRedirected", "POST", {}, true},
};

struct HostileCase {
    Sending sending;
    HostileAnswer answer;
};

std::vector<HostileCase> hostileCases() {
    std::vector<HostileCase> cases;
    for (const Sending& sending : kSendings) {
        for (HostileAnswer answer :
             {HostileAnswer::Endless, HostileAnswer::Trickle, HostileAnswer::HugeLength}) {
            cases.push_back({sending, answer});
        }
    }
    return cases;
}

class BoundedReplyHostileTest : public testsupport::PlatformTest,
                                public ::testing::WithParamInterface<HostileCase> {};

// The server starts answering while the main thread is held elsewhere (as it is while a screen
// draws or a picture is saved): only the network's own thread can take bytes in meanwhile, and it
// must stop at the read buffer, whatever the method and however the request went. Then the answer
// ends at its bound: the cap for an endless answer or one announcing a gigabyte (at its head), the
// deadline for a trickle.
TEST_P(BoundedReplyHostileTest, WhatGetsInStaysBoundedWhileTheMainThreadIsBusy) {
    const Sending& sending = GetParam().sending;
    const HostileAnswer answer = GetParam().answer;
    HostileServer server(answer);
    ASSERT_TRUE(server.isListening());
    const bool trickle = answer == HostileAnswer::Trickle;
    auto* reply = BoundedReply::send(
        sending.method, QNetworkRequest(sending.redirected ? server.movedUrl() : server.url()),
        sending.body, {kCap, trickle ? 2s : 60s});
    // The head told is the final answer's (never a redirect's), unless it was refused.
    std::vector<int> headsTold;
    QObject::connect(reply, &BoundedReply::headReceived,
                     [&headsTold, reply] { headsTold.push_back(reply->status()); });
    const size_t answered = sending.redirected ? 2 : 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() >= answered; }, 60000));
    const long long sentWhileBusy =
        server.holdWhileServerSends(answer == HostileAnswer::Endless ? kMostInFlight : 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 60000));

    EXPECT_LT(sentWhileBusy, kMostInFlight);
    EXPECT_EQ(reply->outcome(), trickle ? Outcome::TooLate : Outcome::TooLarge);
    EXPECT_LE(reply->body().size(), kCap);
    if (answer == HostileAnswer::HugeLength) {
        EXPECT_TRUE(reply->body().isEmpty()) << "refused at its head";
        EXPECT_TRUE(headsTold.empty());
    } else {
        EXPECT_EQ(headsTold, std::vector<int>{200});
    }
    const std::vector<HostileServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), answered);
    for (const HostileServer::Request& request : requests) {
        EXPECT_EQ(request.method, sending.method.toStdString());
        EXPECT_EQ(request.bodyBytes, size_t(sending.body.size()));
    }
    delete reply;
}

INSTANTIATE_TEST_SUITE_P(, BoundedReplyHostileTest, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) {
                             return std::string(info.param.sending.name) + "_" +
                                    testsupport::hostileAnswerName(info.param.answer);
                         });

// A compressed answer is never unpacked: the request asks for none, and one sent packed anyway
// is handed over as it came, its length the packed one (a gzip bomb stays small).
TEST_F(BoundedReplyTest, AGzipBombIsTakenAsSentAndNeverUnpacked) {
    HostileServer bomb(HostileAnswer::GzipBomb);
    ASSERT_TRUE(bomb.isListening());
    ASSERT_LT(HostileServer::gzipBomb().size(), kCap);
    for (const Sending& sending : kSendings) {
        BoundedReply* reply = BoundedReply::send(
            sending.method, QNetworkRequest(sending.redirected ? bomb.movedUrl() : bomb.url()),
            sending.body, {kCap, 60s});
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 60000)) << sending.name;
        EXPECT_EQ(reply->outcome(), Outcome::Complete) << sending.name;
        EXPECT_EQ(reply->body(), HostileServer::gzipBomb()) << sending.name;
        delete reply;
    }
    for (const HostileServer::Request& request : bomb.requests()) {
        EXPECT_EQ(request.acceptEncoding, "identity") << request.method;
    }
}

// ---- The table of hostile answers: status × method × transport × body -------------------------

using testsupport::RawAnswer;
using testsupport::RawAnswerServer;
using testsupport::RawBody;
using testsupport::RawStatus;
using testsupport::RawTransport;

struct TableCase {
    RawTransport transport;
    RawBody body;
};

std::string transportName(RawTransport transport) {
    switch (transport) {
        case RawTransport::Http:
            return "Http11";
        case RawTransport::Tls:
            return "Http11OverTls";
        case RawTransport::TlsOfferingH2:
            return "TlsServerOfferingH2";
    }
    return {};
}

std::string bodyName(RawBody body) {
    switch (body) {
        case RawBody::Endless:
            return "Endless";
        case RawBody::Trickle:
            return "Trickled";
        case RawBody::GigabyteAnnounced:
            return "GigabyteAnnounced";
        case RawBody::EndlessExtension:
            return "ChunkedWithEndlessExtension";
        case RawBody::Compressed:
            return "Compressed";
    }
    return {};
}

std::vector<TableCase> tableCases() {
    std::vector<TableCase> cases;
    for (RawTransport transport :
         {RawTransport::Http, RawTransport::Tls, RawTransport::TlsOfferingH2}) {
        for (RawBody body : {RawBody::Endless, RawBody::Trickle, RawBody::GigabyteAnnounced,
                             RawBody::EndlessExtension, RawBody::Compressed}) {
            cases.push_back({transport, body});
        }
    }
    return cases;
}

class BoundedReplyTableTest : public testsupport::PlatformTest,
                              public ::testing::WithParamInterface<TableCase> {};

// Every status an answer may carry, to every method, each row its own request: all are sent at
// once, the main thread then sleeps 3 s while the server hands over what the sockets take, and
// each row must end with a clear outcome having let in no more than its cap, its read buffer and
// what the sockets hold. An answer without a body by its nature (204, 304, a HEAD's) is whole and
// empty, whatever follows it on the wire; every other ends at the cap (the head's announced length
// or the byte over it) or, for a trickle, at the deadline. Over TLS the client speaks HTTP/1.1
// even to a server that would take HTTP/2.
TEST_P(BoundedReplyTableTest, EveryStatusAndMethodEndsBoundedWhileTheMainThreadSleeps) {
    const RawTransport transport = GetParam().transport;
    const RawBody body = GetParam().body;
    RawAnswerServer server(transport);
    ASSERT_TRUE(server.isListening());
    if (transport != RawTransport::Http) {
        qputenv("SSL_CERT_FILE", server.certificateFile().toLocal8Bit());
    }
    constexpr qint64 kReadBuffer = 16 * 1024;
    const RawStatus statuses[] = {
        RawStatus::Interim103,     RawStatus::Ok200,    RawStatus::NoContent204,
        RawStatus::NotModified304, RawStatus::Head200,  RawStatus::Redirect302,
        RawStatus::Final300,       RawStatus::Bare302,  RawStatus::Basic401,
        RawStatus::Digest401,      RawStatus::Bare401,  RawStatus::Proxy407,
        RawStatus::Forbidden403,   RawStatus::Error500,
    };
    const std::pair<QByteArray, QByteArray> methods[] = {{"GET", {}},
                                                         {"POST", "name=value&other=1"},
                                                         {"POST", {}},
                                                         {"PUT", "name=value"},
                                                         {"DELETE", {}}};
    struct Row {
        int number;
        RawStatus status;
        QByteArray method;
        std::unique_ptr<BoundedReply> reply;
    };
    std::vector<Row> rows;
    for (const RawStatus status : statuses) {
        for (const auto& [method, requestBody] : methods) {
            if (status == RawStatus::Head200 && !rows.empty() && rows.back().status == status) {
                continue;  // one HEAD is the row
            }
            const int number = int(rows.size());
            server.setAnswer(number, RawAnswer{status, body});
            const QByteArray sent = status == RawStatus::Head200 ? QByteArray("HEAD") : method;
            rows.push_back({number, status, sent,
                            std::unique_ptr<BoundedReply>(BoundedReply::send(
                                sent, QNetworkRequest(server.rowUrl(number)),
                                status == RawStatus::Head200 ? QByteArray() : requestBody,
                                {kCap, 8s, kReadBuffer}))});
        }
    }
    // Every answer under way, then the main thread busy elsewhere.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(rows.begin(), rows.end(), [&](const Row& row) {
                return server.answering(row.number) || row.reply->isFinished();
            });
        },
        60000));
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(rows.begin(), rows.end(),
                               [](const Row& row) { return row.reply->isFinished(); });
        },
        60000));
    for (Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << row.number << " " << row.method.constData()
                                        << " status " << int(row.status));
        const bool bodiless = row.status == RawStatus::NoContent204 ||
                              row.status == RawStatus::NotModified304 ||
                              row.status == RawStatus::Head200;
        if (bodiless) {
            EXPECT_EQ(row.reply->outcome(), Outcome::Complete);
            EXPECT_TRUE(row.reply->body().isEmpty());
        } else {
            EXPECT_EQ(row.reply->outcome(),
                      body == RawBody::Trickle ? Outcome::TooLate : Outcome::TooLarge);
            EXPECT_FALSE(row.reply->isSuccess());
        }
        EXPECT_LE(row.reply->body().size(), kCap);
        row.reply.reset();  // its connection closes
    }
    // The server's side of every connection ends: none is left open with the server stuck
    // writing to a client that will never read again.
    const auto stillOpen = [&] {
        std::string open;
        for (const Row& row : rows) {
            if (!server.settled(row.number)) {
                open += " " + std::to_string(row.number) + " (" + row.method.toStdString() +
                        " status " + std::to_string(int(row.status)) + ")";
            }
        }
        return open;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return stillOpen().empty(); }, 60000))
        << "rows still open:" << stillOpen();

    const long long bound =
        kCap + kReadBuffer + server.mostInFlight() + BoundedReply::kMaxHeadBytes;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << row.number << " " << row.method.constData()
                                        << " status " << int(row.status));
        EXPECT_LE(server.sent(row.number), bound);
    }
    EXPECT_GE(server.requestVersions().size(), rows.size());
    if (transport != RawTransport::Http) {
        EXPECT_GE(server.alpnChosen().size(), rows.size()) << "every row over TLS";
    }
    for (const std::string& version : server.requestVersions()) {
        EXPECT_EQ(version, "HTTP/1.1");
    }
    for (const std::string& chosen : server.alpnChosen()) {
        EXPECT_NE(chosen, "h2");
    }
}

INSTANTIATE_TEST_SUITE_P(, BoundedReplyTableTest, ::testing::ValuesIn(tableCases()),
                         [](const auto& info) {
                             return transportName(info.param.transport) + "_" +
                                    bodyName(info.param.body);
                         });

// ---- Request bodies read as they are sent ------------------------------------------------------

// A body of `size` bytes made as they are asked for (byte i is i % 251), never held: counts what
// has been read of it, which is how far the reader has gone ahead of the server.
class CountingBody : public QIODevice {
public:
    explicit CountingBody(qint64 size, qint64 gives = -1)
        : m_size(size), m_gives(gives < 0 ? size : gives) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return m_size; }
    static std::atomic<long long> read;

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 at = pos();
        const qint64 n = std::min(maxSize, m_gives - at);
        for (qint64 i = 0; i < n; ++i) {
            data[i] = char((at + i) % 251);
        }
        read += std::max<qint64>(n, 0);
        return std::max<qint64>(n, 0);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_size;
    qint64 m_gives;
};
std::atomic<long long> CountingBody::read = 0;

// What a client that reads its body as it sends it may have read beyond what the server took: the
// library's upload buffer and both sockets' buffers, with room to spare.
constexpr long long kMostReadAhead = kMostInFlight;

// A server that takes bodies piece by piece, answers with what it took (its length and whether
// every byte was the one due), and sends requests to /moved/<status> on to /echo with that status.
class StreamedBodyTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        CountingBody::read = 0;
        server.http().set_payload_max_length(size_t(1) << 30);
        const auto echo = [this](const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& reader) {
            long long taken = 0;
            bool due = true;
            reader([&](const char* data, size_t length) {
                for (size_t i = 0; i < length; ++i) {
                    due = due && data[i] == char((taken + (long long)i) % 251);
                }
                taken += (long long)length;
                mostAhead = std::max(mostAhead.load(), CountingBody::read - taken);
                return true;
            });
            response.set_content(
                request.method + " " + std::to_string(taken) + (due ? " due" : " wrong"),
                "text/plain");
        };
        server.http().Post("/echo", echo);
        server.http().Put("/echo", echo);
        server.http().Get("/echo", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("GET 0 due", "text/plain");
        });
        server.http().Post(R"(/moved/(\d+))",
                           [](const httplib::Request& request, httplib::Response& response,
                              const httplib::ContentReader& reader) {
                               reader([](const char*, size_t) { return true; });
                               response.set_redirect("/echo", std::stoi(request.matches[1]));
                           });
        ASSERT_TRUE(server.start());
    }
    BoundedReply* send(const QByteArray& method, const QString& path,
                       std::unique_ptr<QIODevice> body) {
        auto* reply = BoundedReply::sendStreamed(
            method, QNetworkRequest(QUrl(server.baseUrl() + path)), std::move(body), {kCap, 60s});
        // An event loop that runs until the end, without the pauses of a polling wait, which
        // would hold a large body back.
        QEventLoop loop;
        QObject::connect(reply, &BoundedReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(90s, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_TRUE(reply->isFinished());
        return reply;
    }

    LoopbackHttpServer server;
    std::atomic<long long> mostAhead = 0;
};

// A body is sent whole, and sent again whole from its start where a 307 or 308 keeps it; other
// redirects turn a POST into a GET without it.
TEST_F(StreamedBodyTest, ABodyArrivesWholeAndARedirectThatKeepsItSendsItAgainFromItsStart) {
    constexpr qint64 kSize = 3 * 1024 * 1024 + 7;
    const QByteArray whole = "POST " + QByteArray::number(kSize) + " due";
    struct Case {
        const char* what;
        QByteArray method;
        QString path;
        QByteArray answer;
    };
    const Case cases[] = {
        {"direct", "POST", QStringLiteral("/echo"), whole},
        {"PUT", "PUT", QStringLiteral("/echo"), "PUT " + QByteArray::number(kSize) + " due"},
        {"307", "POST", QStringLiteral("/moved/307"), whole},
        {"308", "POST", QStringLiteral("/moved/308"), whole},
        {"303", "POST", QStringLiteral("/moved/303"), "GET 0 due"},
        {"302", "POST", QStringLiteral("/moved/302"), "GET 0 due"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<BoundedReply> reply(
            send(c.method, c.path, std::make_unique<CountingBody>(kSize)));
        EXPECT_EQ(reply->outcome(), Outcome::Complete) << c.what;
        EXPECT_EQ(reply->body(), c.answer) << c.what << " status " << reply->status();
    }
}

// A body is read as it goes out, never far ahead of what the server has taken: a large one is
// never held whole.
TEST_F(StreamedBodyTest, ALargeBodyIsReadNoFurtherAheadOfTheServerThanItsBuffers) {
    constexpr qint64 kSize = qint64(128) << 20;
    std::unique_ptr<BoundedReply> reply(
        send("POST", QStringLiteral("/echo"), std::make_unique<CountingBody>(kSize)));
    EXPECT_EQ(reply->outcome(), Outcome::Complete);
    EXPECT_EQ(reply->body(), "POST " + QByteArray::number(kSize) + " due");
    EXPECT_LE(mostAhead.load(), kMostReadAhead);
}

// A body that cannot be sent as announced fails the request; nothing short reaches the server as
// whole.
TEST_F(StreamedBodyTest, ABodyShortOfItsSizeOrNotFromItsStartFailsTheRequest) {
    struct Sequential : CountingBody {
        Sequential() : CountingBody(1000) {}
        bool isSequential() const override { return true; }
    };
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QIODevice>()> body;
    };
    const Case cases[] = {
        {"ends short", [] { return std::make_unique<CountingBody>(1 << 20, 1000); }},
        {"not open",
         [] {
             auto body = std::make_unique<CountingBody>(1000);
             body->close();
             return body;
         }},
        {"sequential", [] { return std::make_unique<Sequential>(); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<BoundedReply> reply(send("POST", QStringLiteral("/echo"), c.body()));
        EXPECT_EQ(reply->outcome(), Outcome::Broken) << c.what;
        EXPECT_FALSE(reply->body().endsWith(" due")) << c.what;
    }
}

}  // namespace
