// The nearby-place answer is read only up to 1 MiB: a fake place service on 127.0.0.1 answers
// with a well-formed answer of a chosen size, or one that never ends, and a larger answer is a
// failed query however it is sent.
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "LoopbackHttpServer.h"
#include "share/services/places/PstLocGoogle.h"
#include "support/PlatformTest.h"

namespace {

// Long enough for an 8 MiB chunked answer over loopback, yet it bounds the wait so a missing cap
// ends the test.
constexpr int kWaitMs = 120000;
// 1 MiB. An answer of exactly this size is read, and one byte more is a failed query.
constexpr qint64 kCap = 1024 * 1024;

// Captures how the query ended. places stays -1 unless a result list arrived, and either end
// callback sets ended.
class Outcome : public PstLocQuerierDelegate {
public:
    void locQuerierStartedQuerying(PstLocQuerier*) override {}
    void locQuerierFinishedQueryingWithResults(
        PstLocQuerier*, const std::optional<QList<PstLocItem>>& results) override {
        // -1 marks a finish with no list (nullopt), so it differs from a finish with zero places.
        places = results ? int(results->size()) : -1;
        end();
    }
    void locQuerierQueryDidFaildeWithError(PstLocQuerier*, const QString& text) override {
        error = text;
        end();
    }
    // Runs the event loop until the query ended (at most `limitMs`, so it cannot hang). The loop
    // never sleeps: the answer's bytes reach the reply one event-loop pass at a time.
    void waitForTheEnd(int limitMs) {
        // If the query already ended, exec() would block until the guard fires, so it returns at
        // once.
        if (ended) {
            return;
        }
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        guard.start(limitMs);
        m_loop.exec();
    }
    bool ended = false;
    int places = -1;
    QString error;

private:
    void end() {
        ended = true;
        m_loop.quit();
    }
    QEventLoop m_loop;
};

// An "OK" answer with one place, padded with blanks to exactly `size` bytes.
std::string answerOfSize(qint64 size) {
    const std::string head =
        R"({"status": "OK", "results": [{"name": "Zoo", "vicinity": "Main St", )"
        R"("geometry": {"location": {"lat": 1.5, "lng": 2.5}}}])";
    std::string answer = head;
    // Pads so the answer is exactly size bytes. For kCap that is 1048576 - head.size() - 1 blanks,
    // then '}' closing the top-level object the head left open. size must exceed head.size() + 1.
    answer.append(size_t(size) - head.size() - 1, ' ');
    answer.push_back('}');
    return answer;
}

// WithLength sends a Content-Length header. Chunked streams 16 KiB chunks with no length. Endless
// streams forever.
enum class Sending { WithLength, Chunked, Endless };

struct CapCase {
    const char* name;
    qint64 size;
    Sending sending;
    // read is true when the query must succeed with the one place.
    bool read;
};

class PstLocGoogleAnswerCapTest : public testsupport::PlatformTest,
                                  public ::testing::WithParamInterface<CapCase> {};

TEST_P(PstLocGoogleAnswerCapTest, AnAnswerOverOneMebibyteIsAFailedQuery) {
    const CapCase& c = GetParam();
    LoopbackHttpServer service;
    // Endless builds no body, because its pieces are made in the provider.
    const std::string body = c.sending == Sending::Endless ? std::string() : answerOfSize(c.size);
    service.http().Get(
        "/maps/api/place/search/json", [&](const httplib::Request&, httplib::Response& answer) {
            if (c.sending == Sending::WithLength) {
                answer.set_content(body, "application/json");
                return;
            }
            answer.set_chunked_content_provider(
                "application/json", [&, sent = size_t(0)](size_t, httplib::DataSink& sink) mutable {
                    // Returning false when the server is stopping lets stop() end an endless
                    // stream.
                    if (service.isStopping()) {
                        return false;
                    }
                    if (c.sending == Sending::Endless) {
                        // The first piece opens an OK object. Blanks follow without end, so the
                        // JSON never completes and only the cap can end the read.
                        const std::string piece = sent == 0 ? std::string(R"({"status": "OK", )")
                                                            : std::string(16384, ' ');
                        sent += piece.size();
                        return sink.write(piece.data(), piece.size());
                    }
                    // All bytes are out, so the chunked answer is closed.
                    if (sent >= body.size()) {
                        sink.done();
                        return true;
                    }
                    // For kCap + 1 = 1048577 bytes, 64 chunks of 16384 fill 1048576, then one last
                    // chunk carries 1 byte.
                    const size_t piece = std::min<size_t>(16384, body.size() - sent);
                    const bool written = sink.write(body.data() + sent, piece);
                    sent += piece;
                    return written;
                });
        });
    ASSERT_TRUE(service.start());
    // Points the querier at the loopback service for this case only.
    qputenv("PELMORA_PLACE_SEARCH_URL", service.baseUrl().toUtf8());
    Outcome outcome;
    {
        PstLocGoogle google;
        google.setDelegate(&outcome);
        google.queryByLocation(1.5, 2.5);
        outcome.waitForTheEnd(kWaitMs);
        EXPECT_TRUE(outcome.ended);
    }
    qunsetenv("PELMORA_PLACE_SEARCH_URL");
    service.stop();
    if (c.read) {
        EXPECT_EQ(outcome.places, 1);
        EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    } else {
        // Whether sent with a length, chunked or endless, an over-cap answer fails with the
        // generic position error.
        EXPECT_EQ(outcome.error, QStringLiteral("There was a problem querying your position."));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PstLocGoogleAnswerCapTest,
    ::testing::Values(CapCase{"ExactlyTheCap", kCap, Sending::WithLength, true},
                      CapCase{"OneByteOver", kCap + 1, Sending::WithLength, false},
                      CapCase{"ChunkedAtTheCap", kCap, Sending::Chunked, true},
                      CapCase{"ChunkedOneByteOver", kCap + 1, Sending::Chunked, false},
                      CapCase{"ChunkedFarOver", 8 * kCap, Sending::Chunked, false},
                      CapCase{"NeverEnding", 0, Sending::Endless, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
