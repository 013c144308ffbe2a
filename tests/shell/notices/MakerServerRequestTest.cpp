/*
 * Checks MakerServerRequest's two ways of fetching a URL against a loopback HTTP server. One is
 * the asynchronous get, which delivers to a callback tied to a context object; the other is
 * getBlocking, run on a worker thread with its token. A normal answer must arrive whole both ways.
 * An endless answer, including an endless 401 challenge, must fail both ways with an empty
 * optional, while the bytes the server sent stay under a bound. The server's handler reads endless
 * and updates sent from its own thread, so both are atomics that the test thread sets between
 * passes.
 */
#include "shell/notices/MakerServerRequest.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>

#include "LoopbackHttpServer.h"
#include "platform/core/Worker.h"
#include "support/HostileAnswers.h"
#include "support/PlatformTest.h"

namespace {

using Answer = std::optional<QByteArray>;

// The maker's server, answering each case its own way.
class MakerServerRequestTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        server.http().Get("/notice", [this](const httplib::Request&, httplib::Response& response) {
            if (endless) {
                // answerHostile keeps answering in the chosen hostile way and adds the bytes it
                // writes to sent.
                testsupport::answerHostile(response, hostility, server, sent,
                                           std::chrono::milliseconds(200), "application/json");
                return;
            }
            response.set_content(R"({"notice":"hello"})", "application/json");
        });
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        server.stop();
        PlatformTest::TearDown();
    }
    QUrl url() const { return QUrl(server.baseUrl() + QStringLiteral("/notice")); }

    // The answer through the main thread's request and through a worker's blocking one.
    std::pair<Answer, Answer> askBothWays() {
        // The outer optional records whether the callback ran at all; the inner Answer records
        // whether the request succeeded.
        std::optional<Answer> onMain;
        QObject context;
        MakerServerRequest::get(url(), &context, [&](Answer answer) { onMain = answer; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return onMain.has_value(); }, 60000));
        // The result lives in a shared_ptr, and the address is copied into the lambda, so the
        // worker never refers to this stack frame if the wait times out and the function returns.
        auto onWorker = std::make_shared<std::optional<Answer>>();
        const QUrl address = url();
        QPointer<platform::Worker> worker =
            platform::Worker::start(nullptr, [address, onWorker](platform::WorkerToken& token) {
                *onWorker = MakerServerRequest::getBlocking(address, token);
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return onWorker->has_value(); }, 60000));
        // value_or turns a callback or worker that never finished into a failed Answer; the
        // EXPECTs above have already flagged the timeout.
        return {onMain.value_or(Answer()), onWorker->value_or(Answer())};
    }

    LoopbackHttpServer server;
    std::atomic<bool> endless = false;
    testsupport::Hostility hostility = testsupport::Hostility::Endless;
    std::atomic<long long> sent = 0;
};

TEST_F(MakerServerRequestTest, AWholeAnswerArrivesEitherWay) {
    const auto [onMain, onWorker] = askBothWays();
    EXPECT_EQ(onMain, QByteArray(R"({"notice":"hello"})"));
    EXPECT_EQ(onWorker, QByteArray(R"({"notice":"hello"})"));
}

TEST_F(MakerServerRequestTest, AnEndlessAnswerFailsEitherWayWithWhatWasLetInBounded) {
    // An endless 401 challenge's body is bounded as any other.
    for (const auto h :
         {testsupport::Hostility::Endless, testsupport::Hostility::EndlessChallenge}) {
        hostility = h;
        // sent is reset for each hostility so that each pass's bound applies only to its own two
        // requests.
        sent = 0;
        endless = true;
        const auto [onMain, onWorker] = askBothWays();
        EXPECT_FALSE(onMain.has_value()) << int(h);
        EXPECT_FALSE(onWorker.has_value()) << int(h);
        // Two requests; each lets in its cap and what the loopback's sockets hold, no more.
        EXPECT_LT(sent.load(), 64LL * 1024 * 1024) << int(h);
    }
}

}  // namespace
