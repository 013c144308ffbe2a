#include "platform/http/BoundedReply.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTest>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "support/HostileAnswers.h"
#include "support/HostileServer.h"
#include "support/PlatformTest.h"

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
        auto* reply = BoundedReply::get(network, request, limits, &network);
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
    QNetworkAccessManager network;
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
    auto* reply = BoundedReply::get(network, request, {kCap, 60s}, &network);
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
        BoundedReply* reply = BoundedReply::send(network, c.method, QNetworkRequest(url()), {},
                                                 {kCap, 60s}, &network);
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
    EXPECT_EQ(refused->errorText(), QStringLiteral("ConnectionRefusedError"));
    delete refused;

    answerWith([&](httplib::Response& response) {
        testsupport::answerHostile(response, testsupport::Hostility::Trickle, server, sent);
    });
    QNetworkRequest request(url());
    auto* reply = BoundedReply::get(network, request, {kCap, 60s}, &network);
    int finished = 0;
    QObject::connect(reply, &BoundedReply::finished, [&] { ++finished; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.load() > 0; }, 60000));
    reply->abort();
    QTest::qWait(300);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(reply->isFinished());
    delete reply;
}

// The network layer tells a failure (errorOccurred) a turn of the event loop before it tells the
// end: an abort in between, from any caller, must not end the reply a second time, which Qt
// answers with a warning on stderr.
QStringList qtWarnings;
void keepQtWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        qtWarnings.append(text);
    }
}

TEST_F(BoundedReplyTest, AnAbortBetweenAFailureAndItsEndEndsTheReplyOnce) {
    struct Case {
        const char* what;
        int status;
        bool reachable;
    };
    const Case cases[] = {
        {"a refusal", 403, true},
        {"a server error", 500, true},
        {"no server", 0, false},
    };
    for (const Case& c : cases) {
        answerWith([&](httplib::Response& response) {
            response.status = c.status;
            response.set_content("no", "text/plain");
        });
        const QUrl address = c.reachable ? url() : QUrl(QStringLiteral("http://127.0.0.1:1/x"));
        QNetworkAccessManager own;  // its one reply is this case's
        auto* reply = BoundedReply::get(own, QNetworkRequest(address), {kCap, 60s}, &own);
        const QList<QNetworkReply*> sent = own.findChildren<QNetworkReply*>();
        ASSERT_EQ(sent.size(), 1) << c.what;
        QNetworkReply* raw = sent.first();
        bool failed = false;
        QObject::connect(raw, &QNetworkReply::errorOccurred, reply, [&failed, reply] {
            failed = true;
            reply->abort();
        });
        qtWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepQtWarning);
        const bool told = QTest::qWaitFor([&] { return failed && raw->isFinished(); }, 60000);
        QTest::qWait(20);
        qInstallMessageHandler(previous);
        EXPECT_TRUE(told) << c.what;
        EXPECT_TRUE(qtWarnings.isEmpty()) << c.what << ": " << qtWarnings.join(u'\n').toStdString();
        delete reply;
    }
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
    QNetworkAccessManager network;
    const bool trickle = answer == HostileAnswer::Trickle;
    auto* reply =
        BoundedReply::send(network, sending.method,
                           QNetworkRequest(sending.redirected ? server.movedUrl() : server.url()),
                           sending.body, {kCap, trickle ? 2s : 60s}, &network);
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
        BoundedReply* reply =
            BoundedReply::send(network, sending.method,
                               QNetworkRequest(sending.redirected ? bomb.movedUrl() : bomb.url()),
                               sending.body, {kCap, 60s}, &network);
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 60000)) << sending.name;
        EXPECT_EQ(reply->outcome(), Outcome::Complete) << sending.name;
        EXPECT_EQ(reply->body(), HostileServer::gzipBomb()) << sending.name;
        delete reply;
    }
    for (const HostileServer::Request& request : bomb.requests()) {
        EXPECT_EQ(request.acceptEncoding, "identity") << request.method;
    }
}

}  // namespace
