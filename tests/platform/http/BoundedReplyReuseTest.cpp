// What one request leaves behind for the next of its thread: nothing of its options (method,
// body, headers, credentials, proxy) rides on the transfer handle used again; and a handler may
// end a reply, its owner with it, whenever it is told, even before anything was sent.
#include <QBuffer>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "support/FinishedReply.h"
#include "support/OriginServer.h"
#include "support/PlatformTest.h"
#include "support/ScopedEnvironment.h"
#include "support/TunnellingProxy.h"

namespace {

using platform::BoundedReply;
using Outcome = BoundedReply::Outcome;
using testsupport::finishedReply;
using testsupport::OriginServer;
using namespace std::chrono_literals;

constexpr qint64 kCap = 64 * 1024;
// More than an endless answer brings in one turn of the event loop, so that its first piece of
// body is told before the cap ends it.
constexpr qint64 kEndlessCap = 256LL * 1024 * 1024;

// Whether a request's head carries the header, by its name in any case.
bool carries(const QByteArray& head, const QByteArray& name) {
    return head.toLower().contains("\r\n" + name.toLower() + ":");
}

class ReplyReuseTest : public testsupport::PlatformTest {};

// Each first request sets something of its own; the plain GET after it, on the same thread and
// connection, carries none of it.
TEST_F(ReplyReuseTest, APlainGetAfterAnyRequestCarriesNothingOfIt) {
    struct Case {
        const char* what;
        QByteArray method;
        QByteArray body;
        bool streamed;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    const Case cases[] = {
        {"a POST with a body", "POST", "secret=1", false, {}},
        {"a streamed PUT", "PUT", "file bytes", true, {}},
        {"a DELETE", "DELETE", {}, false, {}},
        {"a HEAD", "HEAD", {}, false, {}},
        {"a GET with credentials, a cookie and a range",
         "GET",
         {},
         false,
         {{"Authorization", "Bearer abc"}, {"Cookie", "a=b"}, {"Range", "bytes=0-1"}}},
        {"a POST with its own content type", "POST", "{}", false, {{"Content-Type", "text/json"}}},
    };
    for (const Case& c : cases) {
        OriginServer server(false);
        ASSERT_TRUE(server.isListening());
        QNetworkRequest first(server.url("/small"));
        for (const auto& [name, value] : c.headers) {
            first.setRawHeader(name, value);
        }
        std::unique_ptr<BoundedReply> before;
        if (c.streamed) {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(c.body);
            buffer->open(QIODevice::ReadOnly);
            before = finishedReply(
                BoundedReply::sendStreamed(c.method, first, std::move(buffer), {kCap, 30s}));
        } else {
            before = finishedReply(BoundedReply::send(c.method, first, c.body, {kCap, 30s}));
        }
        EXPECT_EQ(before->outcome(), Outcome::Complete) << c.what;
        const auto after = finishedReply(QNetworkRequest(server.url("/landed")), {kCap, 30s});
        EXPECT_TRUE(after->isSuccess()) << c.what;
        const std::vector<QByteArray> seen = server.requests();
        ASSERT_EQ(seen.size(), 2u) << c.what;
        // The test server leaves a request's body unread: on a connection kept, it comes before
        // the next request's head.
        const qsizetype at = seen[1].indexOf("GET /landed ");
        ASSERT_GE(at, 0) << c.what << ": " << seen[1].constData();
        EXPECT_EQ(seen[1].left(at), c.method == "HEAD" ? QByteArray() : c.body) << c.what;
        const QByteArray head = seen[1].mid(at);
        for (const char* name : {"Content-Length", "Content-Type", "Authorization", "Cookie",
                                 "Range", "Transfer-Encoding"}) {
            EXPECT_FALSE(carries(head, name)) << c.what << ": " << name;
        }
    }
}

// A request through the proxy, then one to this machine: the second goes direct.
TEST_F(ReplyReuseTest, ARequestAfterOneThroughTheProxyGoesDirectWhenItsHostDoes) {
    testsupport::ScopedEnvironment environment;
    for (const char* name :
         {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        environment.unset(name);
    }
    OriginServer server(false);
    ASSERT_TRUE(server.isListening());
    testsupport::TunnellingProxy proxy;
    ASSERT_TRUE(proxy.isListening());
    environment.set("http_proxy", proxy.address());
    EXPECT_TRUE(finishedReply(QNetworkRequest(server.url(
                                  "/small", QString::fromLatin1(OriginServer::kTestHost))),
                              {kCap, 30s})
                    ->isSuccess());
    EXPECT_EQ(proxy.carried(), 1);
    EXPECT_TRUE(finishedReply(QNetworkRequest(server.url("/small")), {kCap, 30s})->isSuccess());
    EXPECT_EQ(proxy.carried(), 1) << "the loopback goes direct";
}

// A reply that ends before anything is sent (an address that is no web address, limits that are
// not valid) is told so from the event loop; its handler may delete its owner, and the reply with
// it, there.
TEST_F(ReplyReuseTest, AHandlerMayDeleteTheOwnerOfAReplyThatEndsBeforeItIsSent) {
    struct Case {
        const char* what;
        QUrl url;
        BoundedReply::Limits limits;
    };
    const Case cases[] = {
        {"not a web address", QUrl(QStringLiteral("ftp://127.0.0.1/file")), {kCap, 30s}},
        {"no read buffer", QUrl(QStringLiteral("http://127.0.0.1:1/")), {kCap, 30s, 0}},
    };
    for (const Case& c : cases) {
        auto* owner = new QObject;
        const QPointer<QObject> watched(owner);
        auto* reply = BoundedReply::get(QNetworkRequest(c.url), c.limits, owner);
        std::vector<std::unique_ptr<char[]>> fillers;
        QObject::connect(reply, &BoundedReply::finished, [&owner, &fillers] {
            delete owner;
            owner = nullptr;
            // The memory the reply held is taken again at once and filled, so that a read of the
            // reply after its handler returned would find no null where it looked.
            for (int i = 0; i < 8; ++i) {
                fillers.emplace_back(new char[sizeof(BoundedReply)]);
                std::memset(fillers.back().get(), 0x5a, sizeof(BoundedReply));
            }
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 30000)) << c.what;
        // The thread's next request runs as any.
        OriginServer server(false);
        ASSERT_TRUE(server.isListening());
        EXPECT_TRUE(finishedReply(QNetworkRequest(server.url("/small")), {kCap, 30s})->isSuccess())
            << c.what;
        delete owner;
    }
}

// A handler that aborts its reply at its head or its first piece of body, and one that deletes
// the reply's owner there: nothing more is told of it, and the thread's next request runs.
TEST_F(ReplyReuseTest, AHandlerMayAbortOrEndItsReplyAtItsHeadOrBody) {
    enum class Act { AbortAtHead, AbortAtBody, DeleteOwnerAtHead, DeleteOwnerAtBody };
    for (const Act act :
         {Act::AbortAtHead, Act::AbortAtBody, Act::DeleteOwnerAtHead, Act::DeleteOwnerAtBody}) {
        OriginServer server(false);
        ASSERT_TRUE(server.isListening());
        auto* owner = new QObject;
        const QPointer<QObject> watched(owner);
        auto* reply =
            BoundedReply::get(QNetworkRequest(server.url("/endless")), {kEndlessCap, 30s}, owner);
        bool acted = false;
        bool finished = false;
        const auto doIt = [&] {
            if (acted) {
                return;
            }
            acted = true;
            if (act == Act::AbortAtHead || act == Act::AbortAtBody) {
                reply->abort();
            } else {
                delete owner;
                owner = nullptr;
            }
        };
        QObject::connect(reply, &BoundedReply::headReceived, [&] {
            if (act == Act::AbortAtHead || act == Act::DeleteOwnerAtHead) {
                doIt();
            }
        });
        QObject::connect(reply, &BoundedReply::bodyReceived, [&] {
            if (act == Act::AbortAtBody || act == Act::DeleteOwnerAtBody) {
                doIt();
            }
        });
        QObject::connect(reply, &BoundedReply::finished, [&] { finished = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return acted; }, 30000)) << int(act);
        EXPECT_TRUE(finishedReply(QNetworkRequest(server.url("/small")), {kCap, 30s})->isSuccess())
            << int(act);
        EXPECT_FALSE(finished) << int(act);
        delete owner;
    }
}

// More requests at once than connections are kept: every one ends whole, and so does every one of
// the next round.
TEST_F(ReplyReuseTest, MoreRequestsAtOnceThanConnectionsKeptAllEndWhole) {
    OriginServer server(false);
    ASSERT_TRUE(server.isListening());
    constexpr int kAtOnce = 20;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<BoundedReply>> replies;
        for (int i = 0; i < kAtOnce; ++i) {
            replies.emplace_back(
                BoundedReply::get(QNetworkRequest(server.url("/small")), {kCap, 30s}));
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::all_of(replies.begin(), replies.end(),
                                   [](const auto& r) { return r->isFinished(); });
            },
            60000))
            << round;
        for (const auto& reply : replies) {
            EXPECT_TRUE(reply->isSuccess()) << round << ": " << reply->errorText().toStdString();
            EXPECT_EQ(reply->body(), "hello") << round;
        }
    }
}

}  // namespace
