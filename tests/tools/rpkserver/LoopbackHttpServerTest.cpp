#include "LoopbackHttpServer.h"

#include <httplib.h>

#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "FakeResourceServer.h"
#include "support/FakeMakerServer.h"

namespace {

// Far beyond what any of these needs, even on a loaded machine; reached only when one hangs.
constexpr auto kGenerous = std::chrono::seconds(60);
constexpr int kRounds = 50;

// Runs `work` on a thread of its own; false when it has not ended within `limit`. A thread that
// hangs is left behind: the test has failed by then.
bool endsWithin(std::function<void()> work, std::chrono::seconds limit = kGenerous) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([work = std::move(work), done] {
        work();
        done->set_value();
    }).detach();
    return ended.wait_for(limit) == std::future_status::ready;
}

// Keeps a thread running while it lives, as on a loaded machine: a server's new listening thread
// then starts late, after the test has gone on to stop the server.
class BusyThread {
public:
    BusyThread()
        : m_thread([this] {
              while (m_running) {
                  m_turns = m_turns + 1;
              }
          }) {}
    ~BusyThread() {
        m_running = false;
        m_thread.join();
    }

private:
    std::atomic<bool> m_running = true;
    volatile unsigned long m_turns = 0;
    std::thread m_thread;
};

TEST(LoopbackHttpServerTest, EveryFakeServerStopsRightAfterItStarts) {
    const BusyThread busy;
    std::atomic<int> failedStarts = 0;
    EXPECT_TRUE(endsWithin([&failedStarts] {
        for (int round = 0; round < kRounds; ++round) {
            {
                LoopbackHttpServer plain;
                failedStarts += plain.start() ? 0 : 1;
                plain.stop();
            }
            {
                const testsupport::FakeMakerServer maker;
                failedStarts += maker.isListening() ? 0 : 1;
            }
            {
                FakeResourceServer resources;
                failedStarts += resources.start() ? 0 : 1;
            }
        }
    })) << "a stop waited for ever";
    EXPECT_EQ(failedStarts, 0);
}

TEST(LoopbackHttpServerTest, ARequestRightAfterStartIsAnswered) {
    LoopbackHttpServer server;
    server.http().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("hello", "text/plain");
    });
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(server.isListening());
    httplib::Client client("127.0.0.1", server.port());
    const httplib::Result result = client.Get("/hello");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "hello");
    EXPECT_EQ(server.baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
}

TEST(LoopbackHttpServerTest, StopIsHarmlessBeforeStartAndAgain) {
    LoopbackHttpServer server;
    server.stop();
    EXPECT_FALSE(server.isListening());
    LoopbackHttpServer started;
    ASSERT_TRUE(started.start());
    started.stop();
    started.stop();
    EXPECT_FALSE(started.isListening());
    EXPECT_FALSE(started.start()) << "one start per server";
}

TEST(LoopbackHttpServerTest, AStopEndsATrickleInProgress) {
    // Shared with the threads below, so a hang leaves it to them instead of waiting here.
    auto server = std::make_shared<FakeResourceServer>();
    // A day's worth of trickle, were it not stopped.
    server->setAnswer(QStringLiteral("/slow"), FakeResourceServer::Answer::trickled(86400, 1000));
    ASSERT_TRUE(server->start());
    const int port = QUrl(server->baseUrl()).port();
    auto firstByte = std::make_shared<std::promise<void>>();
    std::future<void> trickling = firstByte->get_future();
    std::thread reader([port, firstByte] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(std::chrono::seconds(120));
        bool seen = false;
        client.Get("/slow", [&](const char*, size_t) {
            if (!seen) {
                seen = true;
                firstByte->set_value();
            }
            return true;
        });
        if (!seen) {
            firstByte->set_value();
        }
    });
    const bool stopped = trickling.wait_for(kGenerous) == std::future_status::ready &&
                         endsWithin([server] { server->stop(); });
    if (!stopped) {
        reader.detach();
        FAIL() << "the stop waited on the trickle";
    }
    reader.join();
}

}  // namespace
