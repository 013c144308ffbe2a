// Every fake service listens once it is made, so a test's first request is answered, and stops
// at once when it goes, even with a client still waiting on a hanging path.
#include <httplib.h>

#include <gtest/gtest.h>

#include <QUrl>

#include <chrono>
#include <thread>

#include "share/FakeFlickrService.h"
#include "share/FakeTumblrService.h"

namespace {

template <typename Fake>
void answersAtOnceAndStops(const std::string& hangingPath) {
    std::thread waiting;
    {
        Fake fake;
        const QUrl base(fake.baseUrl());
        httplib::Client client("127.0.0.1", base.port());
        const httplib::Result first = client.Get("/no-such-page");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->status, 404);
        fake.script().hang(hangingPath);
        waiting = std::thread([port = base.port(), hangingPath] {
            httplib::Client stuck("127.0.0.1", port);
            stuck.set_read_timeout(60, 0);
            (void)stuck.Post(hangingPath.c_str(), "a=b", "application/x-www-form-urlencoded");
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (fake.requestCount(hangingPath) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(fake.requestCount(hangingPath), 1);
    }
    waiting.join();
}

TEST(FakeServicesTest, TumblrAnswersAtOnceAndStopsWithAClientWaiting) {
    answersAtOnceAndStops<FakeTumblrService>("/api/write");
}

TEST(FakeServicesTest, FlickrAnswersAtOnceAndStopsWithAClientWaiting) {
    answersAtOnceAndStops<FakeFlickrService>("/services/upload/");
}

}  // namespace
