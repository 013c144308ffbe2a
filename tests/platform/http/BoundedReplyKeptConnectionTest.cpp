// Connections kept between the requests of a thread: used again for whole answers, never after
// an answer ended early, never read on past an answer; and a redirect to another origin carries
// none of the caller's credentials.
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>

#include "support/FinishedReply.h"
#include "support/OriginServer.h"
#include "support/PlatformTest.h"
#include "support/RawAnswerServer.h"

namespace {

using platform::BoundedReply;
using Outcome = BoundedReply::Outcome;
using testsupport::finishedReply;
using testsupport::OriginServer;
using namespace std::chrono_literals;

constexpr qint64 kCap = 64 * 1024;

class KeptConnectionTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        qunsetenv("SSL_CERT_FILE");
        PlatformTest::TearDown();
    }
    static void trust(const OriginServer& server) {
        qputenv("SSL_CERT_FILE", server.certificateFile().toLocal8Bit());
    }
};

TEST_F(KeptConnectionTest, TenRequestsToOneServerGoOverOneConnection) {
    for (const bool tls : {false, true}) {
        OriginServer server(tls);
        ASSERT_TRUE(server.isListening());
        trust(server);
        for (int i = 0; i < 10; ++i) {
            const auto reply = finishedReply(QNetworkRequest(server.url("/small")), {kCap, 30s});
            EXPECT_TRUE(reply->isSuccess()) << (tls ? "https " : "http ") << i;
            EXPECT_EQ(reply->body(), "hello");
        }
        EXPECT_EQ(server.accepted(), 1) << (tls ? "https" : "http");
    }
}

TEST_F(KeptConnectionTest, AnAnswerEndedEarlyIsFollowedByANewConnection) {
    struct Case {
        const char* what;
        const char* path;
        BoundedReply::Limits limits;
        bool abortAtHead;
        Outcome expected;
    };
    const Case cases[] = {
        {"cut at the cap", "/endless", {kCap, 30s}, false, Outcome::TooLarge},
        {"the deadline", "/slow", {kCap, 500ms}, false, Outcome::TooLate},
        {"an abort", "/slow", {kCap, 30s}, true, Outcome::Running},
    };
    for (const bool tls : {false, true}) {
        for (const Case& c : cases) {
            OriginServer server(tls);
            ASSERT_TRUE(server.isListening());
            trust(server);
            EXPECT_TRUE(
                finishedReply(QNetworkRequest(server.url("/small")), {kCap, 30s})->isSuccess());
            std::unique_ptr<BoundedReply> early(
                BoundedReply::get(QNetworkRequest(server.url(c.path)), c.limits));
            if (c.abortAtHead) {
                bool head = false;
                QObject::connect(early.get(), &BoundedReply::headReceived, [&] {
                    head = true;
                    early->abort();
                });
                EXPECT_TRUE(QTest::qWaitFor([&] { return head; }, 30000)) << c.what;
            } else {
                EXPECT_TRUE(QTest::qWaitFor([&] { return early->isFinished(); }, 30000)) << c.what;
            }
            EXPECT_EQ(early->outcome(), c.expected) << c.what;
            early.reset();
            const auto next = finishedReply(QNetworkRequest(server.url("/small")), {kCap, 30s});
            EXPECT_TRUE(next->isSuccess()) << c.what;
            EXPECT_EQ(next->body(), "hello") << c.what;
            // The first connection served the first two requests; the third needed its own.
            EXPECT_EQ(server.accepted(), 2) << c.what << (tls ? " https" : " http");
        }
    }
}

// Bytes a server sends past an answer, whole answers themselves: late after a whole answer, in
// the same write as one, after an answer that has no body by its status or its method (a server
// answering a HEAD with its body).
TEST_F(KeptConnectionTest, BytesAServerSendsPastAnAnswerAreNeverTheNextAnswer) {
    struct Case {
        const char* method;
        const char* path;
        QByteArray body;
    };
    const Case cases[] = {
        {"GET", "/stray", "hello"},
        {"GET", "/excess", "hello"},
        {"GET", "/nocontent", {}},
        {"HEAD", "/excess", {}},
    };
    for (const bool tls : {false, true}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.method) + " " + c.path + (tls ? " https" : "");
            OriginServer server(tls);
            ASSERT_TRUE(server.isListening());
            trust(server);
            const auto first = finishedReply(
                BoundedReply::send(c.method, QNetworkRequest(server.url(c.path)), {}, {kCap, 30s}));
            EXPECT_EQ(first->outcome(), Outcome::Complete) << what;
            EXPECT_EQ(first->body(), c.body) << what;
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.strayed(); }, 30000)) << what;
            QTest::qWait(50);  // the stray answer is on its way to the client
            const auto next = finishedReply(QNetworkRequest(server.url("/small")), {kCap, 30s});
            EXPECT_TRUE(next->isSuccess()) << what;
            EXPECT_EQ(next->body(), "hello") << what;
            EXPECT_EQ(server.accepted(), 2) << what;
        }
    }
}

// Bytes that come too late for the check before a kept connection is used again (an earlier
// answer's, or a server's close): the request goes again, once, on a new connection.
TEST_F(KeptConnectionTest, ARequestWhoseKeptConnectionFailsBeforeItsAnswerGoesAgainOnANewOne) {
    for (const bool tls : {false, true}) {
        OriginServer server(tls);
        ASSERT_TRUE(server.isListening());
        trust(server);
        EXPECT_TRUE(finishedReply(QNetworkRequest(server.url("/small")), {kCap, 30s})->isSuccess());
        const auto late = finishedReply(QNetworkRequest(server.url("/late")), {kCap, 30s});
        EXPECT_TRUE(late->isSuccess()) << late->errorText().toStdString();
        EXPECT_EQ(late->body(), "landed");
        EXPECT_EQ(server.accepted(), 2) << (tls ? "https" : "http");
    }
}

// A server that acts on a request and closes its kept connection without answering: a request
// that asks for something to be done there is sent once; a GET goes again, on a new connection.
TEST_F(KeptConnectionTest, ARequestThatMayNotBeRepeatedIsSentOnce) {
    struct Case {
        const char* method;
        bool streamed;
        int sendings;
    };
    const Case cases[] = {
        {"POST", false, 1},   {"POST", true, 1},   {"PUT", false, 1}, {"PUT", true, 1},
        {"DELETE", false, 1}, {"PATCH", false, 1}, {"GET", false, 2},
    };
    for (const bool tls : {false, true}) {
        for (const Case& c : cases) {
            const std::string what =
                std::string(c.method) + (c.streamed ? " streamed" : "") + (tls ? " https" : "");
            OriginServer server(tls);
            ASSERT_TRUE(server.isListening());
            trust(server);
            EXPECT_TRUE(
                finishedReply(QNetworkRequest(server.url("/small")), {kCap, 30s})->isSuccess());
            const QByteArray body = c.method == QByteArray("GET") ? QByteArray() : "sign-in";
            const QNetworkRequest request(server.url("/swallow"));
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(body);
            buffer->open(QIODevice::ReadOnly);
            const auto reply = finishedReply(
                c.streamed
                    ? BoundedReply::sendStreamed(c.method, request, std::move(buffer), {kCap, 30s})
                    : BoundedReply::send(c.method, request, body, {kCap, 30s}));
            EXPECT_FALSE(reply->isSuccess()) << what;
            const std::vector<QByteArray> seen = server.requests();
            const auto sent = std::count_if(seen.begin(), seen.end(), [&](const QByteArray& head) {
                return head.startsWith(QByteArray(c.method) + " /swallow ");
            });
            EXPECT_EQ(sent, c.sendings) << what;
        }
    }
}

// A GET on a kept connection whose answer has begun (a line of its head came) before the
// connection ended is not sent again: the server did answer it, and its failure is the answer's.
TEST_F(KeptConnectionTest, AGetIsNotSentAgainOnceItsAnswerHasBegun) {
    for (const bool tls : {false, true}) {
        OriginServer server(tls);
        ASSERT_TRUE(server.isListening());
        trust(server);
        EXPECT_TRUE(finishedReply(QNetworkRequest(server.url("/small")), {kCap, 30s})->isSuccess());
        const auto cut = finishedReply(QNetworkRequest(server.url("/cuthead")), {kCap, 30s});
        EXPECT_NE(cut->outcome(), Outcome::Complete) << (tls ? "https" : "http");
        const std::vector<QByteArray> seen = server.requests();
        EXPECT_EQ(
            std::count_if(seen.begin(), seen.end(),
                          [](const QByteArray& head) { return head.startsWith("GET /cuthead "); }),
            1)
            << (tls ? "https" : "http");
        EXPECT_EQ(server.accepted(), 1) << (tls ? "https" : "http");
    }
}

// A redirect from `from` to `to`, with a credential header set by the caller: whether the
// landing request carried it.
TEST_F(KeptConnectionTest, CredentialsGoToTheirOwnOriginAloneOnARedirect) {
    OriginServer first(false);
    OriginServer otherPort(false);
    OriginServer secure(true);
    ASSERT_TRUE(first.isListening() && otherPort.isListening() && secure.isListening());
    trust(secure);
    struct Case {
        const char* what;
        QUrl landing;
        const OriginServer* lands;
        bool kept;
    };
    const Case cases[] = {
        {"the same origin", first.url("/landing"), &first, true},
        {"another host", first.url("/landing", QStringLiteral("localhost")), &first, false},
        {"another port", otherPort.url("/landing"), &otherPort, false},
        {"another scheme", secure.url("/landing"), &secure, false},
    };
    for (const char* header : {"Authorization", "Cookie", "Proxy-Authorization"}) {
        for (const Case& c : cases) {
            const QByteArray secret = "secret-" + QByteArray(header) + "-" + c.what;
            QNetworkRequest request(first.url(
                "/to?" + QString::fromLatin1(QUrl::toPercentEncoding(c.landing.toString()))));
            request.setRawHeader(header, secret);
            const auto reply = finishedReply(request, {kCap, 30s});
            EXPECT_TRUE(reply->isSuccess()) << header << " " << c.what;
            EXPECT_EQ(reply->body(), "landed") << header << " " << c.what;
            const std::vector<QByteArray> seen = c.lands->requests();
            ASSERT_FALSE(seen.empty());
            EXPECT_TRUE(seen.back().startsWith("GET /landing ")) << c.what;
            EXPECT_EQ(seen.back().contains(secret), c.kept) << header << " " << c.what;
        }
    }
}

// A kept connection on which something comes while no request uses it (bytes no one asked for,
// here a whole stray answer) is shut then, not when a later request happens to look: its server
// is not left sending to a client that will never read.
TEST_F(KeptConnectionTest, AnIdleConnectionIsShutAsSoonAsAnythingComesOnIt) {
    for (const bool tls : {false, true}) {
        OriginServer server(tls);
        ASSERT_TRUE(server.isListening());
        trust(server);
        const auto reply = finishedReply(QNetworkRequest(server.url("/stray")), {kCap, 30s});
        EXPECT_EQ(reply->body(), "hello") << (tls ? "https" : "http");
        // Nothing else on this thread from here on: only the kept connection's own news.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.ended() == 1; }, 30000))
            << (tls ? "https" : "http") << ": the connection is still open";
        EXPECT_TRUE(server.strayed());
    }
}

// A server that goes on sending past an answer without a body fills the connection's window while
// the thread is busy elsewhere, before the answer is even read; the connection, never to be used
// again, is then ended so that the server knows at once, though no later request comes to look at
// the kept connections: a server stuck waiting for room that never comes holds the connection open
// on both sides.
TEST_F(KeptConnectionTest, AConnectionFloodedPastABodilessAnswerIsEndedForItsServer) {
    using testsupport::RawAnswer;
    using testsupport::RawAnswerServer;
    using testsupport::RawBody;
    using testsupport::RawStatus;
    using testsupport::RawTransport;
    for (const RawTransport transport : {RawTransport::Http, RawTransport::Tls}) {
        for (const RawStatus status :
             {RawStatus::NoContent204, RawStatus::NotModified304, RawStatus::Head200}) {
            const std::string what =
                std::string(transport == RawTransport::Http ? "http" : "https") + " status " +
                std::to_string(int(status));
            RawAnswerServer server(transport);
            ASSERT_TRUE(server.isListening());
            if (transport != RawTransport::Http) {
                qputenv("SSL_CERT_FILE", server.certificateFile().toLocal8Bit());
            }
            server.setAnswer(0, RawAnswer{status, RawBody::GigabyteAnnounced});
            std::unique_ptr<BoundedReply> reply(
                BoundedReply::send(status == RawStatus::Head200 ? "HEAD" : "GET",
                                   QNetworkRequest(server.rowUrl(0)), {}, {kCap, 30s}));
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.answering(0); }, 30000)) << what;
            std::this_thread::sleep_for(2s);  // the server fills the window meanwhile
            ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 30000)) << what;
            EXPECT_EQ(reply->outcome(), Outcome::Complete) << what;
            EXPECT_TRUE(reply->body().isEmpty()) << what;
            // Nothing else on this thread from here on, the reply still held.
            EXPECT_TRUE(QTest::qWaitFor([&] { return server.settled(0); }, 30000))
                << what << ": the server is still sending";
        }
    }
}

// Replies left on a thread as it ends, made in every way a thread makes them: the thread's session
// ends their transfers and their timers quietly while the thread can still stop them, and has
// done so by the time a wait for the thread returns, so that the waiter may delete them at once.
// A few threads in a row for each: the first one's end was seen to go right by luck.
TEST_F(KeptConnectionTest, RepliesLeftRunningAsTheirThreadEndsEndQuietly) {
    OriginServer server(false);
    ASSERT_TRUE(server.isListening());
    static std::mutex warningsMutex;
    static QStringList warnings;
    struct Left {
        std::vector<std::unique_ptr<BoundedReply>> replies;
        int heads = 0;
    };
    const auto make = [&server](Left& left) {
        for (int i = 0; i < 3; ++i) {
            left.replies.emplace_back(
                BoundedReply::get(QNetworkRequest(server.url("/slow")), {kCap, 30s}));
        }
    };
    const auto hearTheirHeads = [](Left& left) {
        QEventLoop loop;
        for (const auto& reply : left.replies) {
            QObject::connect(reply.get(), &BoundedReply::headReceived, &loop, [&] {
                if (++left.heads == 3) {
                    loop.quit();
                }
            });
        }
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    };
    const auto makeAndHearTheirHeads = [&make, &hearTheirHeads](Left& left) {
        make(left);
        hearTheirHeads(left);
    };
    // Made on the thread, then handed before their start to another thread that does `work`, and
    // ends, while the maker waits.
    const auto makeAndHandOver = [&make](Left& left, const std::function<void()>& work) {
        make(left);
        const std::unique_ptr<QThread> other(QThread::create(work));
        for (const auto& reply : left.replies) {
            reply->moveToThread(other.get());
        }
        other->start();
        EXPECT_TRUE(other->wait(QDeadlineTimer(60000))) << "the other thread did not end";
    };
    // Runs `work` on a thread and returns once a wait for that thread has returned.
    using OnAThread = std::function<bool(const std::function<void()>& work)>;
    const OnAThread ownThread = [](const std::function<void()>& work) {
        std::unique_ptr<QThread> thread(QThread::create(work));
        thread->start();
        return thread->wait(QDeadlineTimer(60000));
    };
    const OnAThread poolThread = [](const std::function<void()>& work) {
        QThreadPool pool;
        pool.start(work);
        return pool.waitForDone(60000);  // which also waits for its threads to end
    };
    struct Case {
        const char* what;
        OnAThread onAThread;
        std::function<void(Left&)> work;
        int heads;
    };
    const Case cases[] = {
        {"made in the thread's run", ownThread, makeAndHearTheirHeads, 3},
        {"first made as the thread tells it has finished", ownThread,
         [&](Left& left) {
             QObject::connect(QThread::currentThread(), &QThread::finished,
                              [&] { makeAndHearTheirHeads(left); });
         },
         3},
        {"made and never started", ownThread, make, 0},
        {"made on a pool's thread", poolThread, makeAndHearTheirHeads, 3},
        {"handed to the waiting thread before the end", ownThread,
         [&](Left& left) {
             makeAndHearTheirHeads(left);
             for (const auto& reply : left.replies) {
                 reply->moveToThread(QCoreApplication::instance()->thread());
             }
         },
         3},
        {"handed before their start to a thread that ends without starting them", ownThread,
         [&](Left& left) { makeAndHandOver(left, [] {}); }, 0},
        {"handed before their start to a thread that starts them", ownThread,
         [&](Left& left) { makeAndHandOver(left, [&] { hearTheirHeads(left); }); }, 3},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 4; ++round) {
            warnings.clear();
            const QtMessageHandler previous = qInstallMessageHandler(
                [](QtMsgType, const QMessageLogContext&, const QString& message) {
                    const std::lock_guard lock(warningsMutex);
                    warnings << message;
                });
            Left left;
            const bool ended = c.onAThread([&] { c.work(left); });
            // Deleted here, off their ended thread: anything Qt says of it counts.
            left.replies.clear();
            qInstallMessageHandler(previous);
            ASSERT_TRUE(ended) << c.what << ", round " << round;
            EXPECT_EQ(left.heads, c.heads) << c.what << ", round " << round;
            EXPECT_TRUE(warnings.isEmpty()) << c.what << ", round " << round << ": "
                                            << warnings.join(QLatin1Char('\n')).toStdString();
        }
    }
}

}  // namespace
