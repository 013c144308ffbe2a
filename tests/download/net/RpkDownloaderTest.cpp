/*
 * Tests the HTTP downloader and the service that wraps it against a local fake server. The
 * Recorder is set as the downloader's delegate and logs every callback; fetch starts a request and
 * waits until either the failure or the finish callback has fired. The cases cover whole-body
 * delivery with progress, refusal by status, missing length or size, scheme filtering both for
 * direct addresses and for redirects, page counting, cancelling, rate and deadline limits, and
 * reading under hostile servers. The last test checks that the service forwards results with
 * itself as the first argument.
 */
#include "download/net/RpkDownloader.h"

#include <QTest>

#include <gtest/gtest.h>
#include <httplib.h>

#include "LoopbackHttpServer.h"

#include "download/net/RpkDownloadService.h"
#include "support/HostileServer.h"
#include "support/ResourceServerTest.h"

namespace {

// Writes down every callback.
struct Recorder : RpkDownLoaderDelegate {
    // One reason per failure callback, in arrival order.
    QStringList failures;
    // Each completed body as delivered by the finish callback.
    QList<QByteArray> finished;
    // Progress values in arrival order, checked for monotonic growth.
    QList<float> progress;
    // Sum of all chunk sizes, compared with the full body length.
    qsizetype chunkBytes = 0;

    // A failure must never carry a partial body.
    void requestDidFailLoadReason(const QByteArray& response, const QString& reason) override {
        EXPECT_TRUE(response.isEmpty());
        failures.append(reason);
    }
    void requestDidFinishLoad(const QByteArray& body) override { finished.append(body); }
    void requestDidReceiveDataProgress(const QByteArray& chunk, float value) override {
        chunkBytes += chunk.size();
        progress.append(value);
    }
    // True once a terminal callback of either kind has arrived; the waits below poll this.
    bool done() const { return !failures.isEmpty() || !finished.isEmpty(); }
};

class RpkDownloaderTest : public testsupport::ResourceServerTest {
protected:
    void SetUp() override {
        ResourceServerTest::SetUp();
        // The recorder is declared before the downloader, so the downloader is destroyed first and
        // cannot call into a destroyed recorder.
        downloader.setDelegate(&recorder);
    }
    void fetch(const QString& path) {
        downloader.requestWithUrl(server().baseUrl() + path);
        // Fails the test if neither terminal callback arrives within waitFor's timeout.
        ASSERT_TRUE(waitFor([this] { return recorder.done(); }));
    }

    Recorder recorder;
    RpkDownloader downloader;
};

TEST_F(RpkDownloaderTest, BodyArrivesWholeWithProgressEndingAtExactlyOne) {
    // The extra 17 bytes keep the size off any power-of-two boundary, so the last chunk is a
    // partial one.
    QByteArray body(3 * 1024 * 1024 + 17, 'p');
    server().setAnswer(QStringLiteral("/big.bin"), FakeResourceServer::Answer::withBody(body));
    fetch(QStringLiteral("/big.bin"));
    ASSERT_TRUE(recorder.failures.isEmpty()) << recorder.failures.join(u',').toStdString();
    ASSERT_EQ(recorder.finished.size(), 1);
    EXPECT_EQ(recorder.finished.first(), body);
    EXPECT_EQ(recorder.chunkBytes, body.size());
    ASSERT_FALSE(recorder.progress.isEmpty());
    // Checked with exact equality: the final progress value must be exactly 1, not merely close to
    // it.
    EXPECT_EQ(recorder.progress.last(), 1.0F);
    // Progress never goes down and never goes past 1.
    for (qsizetype i = 1; i < recorder.progress.size(); ++i) {
        EXPECT_LE(recorder.progress[i - 1], recorder.progress[i]);
        EXPECT_LE(recorder.progress[i], 1.0F);
    }
    EXPECT_FALSE(downloader.isLoading());
}

struct RefusedAnswer {
    const char* name;
    FakeResourceServer::Answer answer;
    QLatin1String reason;
};

class RpkDownloaderRefusalTest : public RpkDownloaderTest,
                                 public ::testing::WithParamInterface<RefusedAnswer> {};

TEST_P(RpkDownloaderRefusalTest, FailsWithItsReasonAndNoBody) {
    server().setAnswer(QStringLiteral("/answer"), GetParam().answer);
    fetch(QStringLiteral("/answer"));
    // Exactly one failure, with exactly this reason.
    EXPECT_EQ(recorder.failures, QStringList{GetParam().reason});
    EXPECT_TRUE(recorder.finished.isEmpty());
    // Refusal must happen before any chunk is reported.
    EXPECT_TRUE(recorder.progress.isEmpty());
    EXPECT_FALSE(downloader.isLoading());
    EXPECT_TRUE(downloader.receivedData().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RpkDownloaderRefusalTest,
    ::testing::Values(
        RefusedAnswer{"NotFound", FakeResourceServer::Answer::withBody("missing", 404),
                      RpkDownloader::kStatusReason},
        RefusedAnswer{"ServerError", FakeResourceServer::Answer::withBody("oops", 500),
                      RpkDownloader::kStatusReason},
        // Not "invalid url": the server failed to say how long its answer is.
        RefusedAnswer{"NoContentLength",
                      FakeResourceServer::Answer::withoutContentLength(QByteArray(5000, 'x')),
                      RpkDownloader::kNoLengthReason},
        RefusedAnswer{"AnnouncedAboveLimit",
                      FakeResourceServer::Answer::zeros(RpkDownloader::kMaxDownloadBytes + 1),
                      RpkDownloader::kTooLargeReason}),
    [](const ::testing::TestParamInfo<RefusedAnswer>& info) {
        return std::string(info.param.name);
    });

TEST_F(RpkDownloaderTest, OnlyHttpAddressesAreFetched) {
    // These are refused at once, without a network round trip, so the failure is checked right
    // after the call with no wait.
    for (const QString& address :
         {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/a.zip"),
          QStringLiteral("data:text/plain,hello"), QStringLiteral("/ResManage/bat.shtml"),
          QStringLiteral("<null>")}) {
        recorder.failures.clear();
        downloader.requestWithUrl(address);
        EXPECT_EQ(recorder.failures, QStringList{RpkDownloader::kRefusedUrlReason})
            << address.toStdString();
    }
    recorder.failures.clear();
    // An empty address has its own reason, distinct from a refused one.
    downloader.requestWithUrl(QString());
    EXPECT_EQ(recorder.failures, QStringList{RpkDownloader::kEmptyUrlReason});
    // None of the addresses above ever reached the server.
    EXPECT_TRUE(server().requests().isEmpty());
}

// A server sending the download on to anything but an http(s) address: the reader refuses to
// follow, and the download fails as for such an address asked directly.
TEST_F(RpkDownloaderTest, ARedirectToAnythingButAnHttpAddressIsRefused) {
    LoopbackHttpServer redirecting;
    std::string target;
    // The handler captures target by reference, so each loop pass changes the Location header
    // without restarting the server.
    redirecting.http().Get("/pack.zip", [&target](const httplib::Request&, httplib::Response& r) {
        r.status = 302;
        r.set_header("Location", target);
    });
    ASSERT_TRUE(redirecting.start());
    for (const char* location :
         {"file:///etc/passwd", "ftp://127.0.0.1/a.zip", "data:text/plain,hello", "http:///a.zip"}) {
        target = location;
        recorder.failures.clear();
        downloader.requestWithUrl(redirecting.baseUrl() + QStringLiteral("/pack.zip"));
        ASSERT_TRUE(waitFor([this] { return recorder.done(); })) << location;
        EXPECT_EQ(recorder.failures, QStringList{RpkDownloader::kRefusedUrlReason}) << location;
        EXPECT_TRUE(recorder.finished.isEmpty()) << location;
    }
    redirecting.stop();
}

TEST_F(RpkDownloaderTest, SmallerLimitRefusesALargerBody) {
    // A body of 101 bytes is one over this limit.
    downloader.setMaximumBodySize(100);
    server().setAnswer(QStringLiteral("/list"),
                       FakeResourceServer::Answer::withBody(QByteArray(101, '{')));
    fetch(QStringLiteral("/list"));
    EXPECT_EQ(recorder.failures, QStringList{RpkDownloader::kTooLargeReason});
}

TEST_F(RpkDownloaderTest, PagesCountUpWithMoreAndRestartWithoutIt) {
    server().setAnswer(QStringLiteral("/list"), FakeResourceServer::Answer::withBody("{}"));
    const QString base = server().baseUrl() + QStringLiteral("/list?a=1");
    // Clears only finished before each request and returns the query suffix the downloader added
    // after base.
    const auto page = [&](bool more) {
        recorder.finished.clear();
        downloader.requestPaginationWithUrlMore(base, more);
        EXPECT_TRUE(waitFor([this] { return recorder.done(); }));
        return downloader.lastRequestUrl().mid(base.size());
    };
    // The base already carries a query, so parameters are appended with "&". A fresh request
    // starts at page 1, and the size stays 12.
    EXPECT_EQ(page(false), QStringLiteral("&page=1&size=12"));
    // Each request with more set goes one page further: 2, 3, 4.
    EXPECT_EQ(page(true), QStringLiteral("&page=2&size=12"));
    EXPECT_EQ(page(true), QStringLiteral("&page=3&size=12"));
    EXPECT_EQ(page(true), QStringLiteral("&page=4&size=12"));
    // Without more, the count restarts at 1.
    EXPECT_EQ(page(false), QStringLiteral("&page=1&size=12"));
}

TEST_F(RpkDownloaderTest, CancelStopsWithoutCallbackAndDoesNothingWhenIdle) {
    // Cancelling while idle must do nothing and leave the downloader not loading.
    downloader.cancel();
    EXPECT_FALSE(downloader.isLoading());
    server().setAnswer(QStringLiteral("/slow"),
                       FakeResourceServer::Answer::zeros(40 * 1024 * 1024));
    downloader.requestWithUrl(server().baseUrl() + QStringLiteral("/slow"));
    ASSERT_TRUE(waitFor([this] { return !recorder.progress.isEmpty(); }));
    downloader.cancel();
    const qsizetype seen = recorder.progress.size();
    // After 100 ms of event processing, no further progress and no terminal callback may have
    // arrived.
    QTest::qWait(100);
    EXPECT_EQ(recorder.progress.size(), seen);
    EXPECT_FALSE(recorder.done());
    EXPECT_FALSE(downloader.isLoading());
}

// A server that sends one byte now and then never lets the connection's own stall time-out fire;
// the download's rate and deadline end it. The limits are shortened here, and each case turns
// the other limit off, so the failure says which one ended it.
struct SlowCase {
    const char* name;
    // Bytes that must arrive within each window; 0 turns the rate check off.
    qint64 windowBytes;
    int windowMs;
    // Overall time limit in milliseconds; 0 turns it off.
    int deadlineMs;
    QLatin1String reason;
};

class RpkDownloaderTrickleTest : public RpkDownloaderTest,
                                 public ::testing::WithParamInterface<SlowCase> {};

TEST_P(RpkDownloaderTrickleTest, ATrickleEndsInAFailureThatSaysWhy) {
    downloader.setMinimumRate(GetParam().windowBytes, GetParam().windowMs);
    downloader.setDeadline(GetParam().deadlineMs);
    server().setAnswer(QStringLiteral("/trickle"),
                       FakeResourceServer::Answer::trickled(100000, 100));
    downloader.requestWithUrl(server().baseUrl() + QStringLiteral("/trickle"));
    // A longer wait than the default, since both limits need real time to expire.
    ASSERT_TRUE(waitFor([this] { return recorder.done(); }, 60000));
    EXPECT_EQ(recorder.failures, QStringList{GetParam().reason});
    EXPECT_TRUE(recorder.finished.isEmpty());
    EXPECT_FALSE(downloader.isLoading());
}

INSTANTIATE_TEST_SUITE_P(
    Limits, RpkDownloaderTrickleTest,
    ::testing::Values(SlowCase{"BelowTheMinimumRate", 1024, 400, 0, RpkDownloader::kTooSlowReason},
                      SlowCase{"PastTheDeadline", 0, 400, 500, RpkDownloader::kDeadlineReason}),
    [](const ::testing::TestParamInfo<SlowCase>& info) { return std::string(info.param.name); });

TEST_F(RpkDownloaderTest, AQuickDownloadMeetsBothLimits) {
    // The loose limits, 1024 bytes per 5 s and 60 s overall, must not interfere with a 256 KiB
    // loopback download.
    downloader.setMinimumRate(1024, 5000);
    downloader.setDeadline(60000);
    const QByteArray body(256 * 1024, 'q');
    server().setAnswer(QStringLiteral("/quick"), FakeResourceServer::Answer::withBody(body));
    fetch(QStringLiteral("/quick"));
    EXPECT_TRUE(recorder.failures.isEmpty()) << recorder.failures.join(u',').toStdString();
    ASSERT_EQ(recorder.finished.size(), 1);
    EXPECT_EQ(recorder.finished.first(), body);
}

// A download sent on elsewhere (a redirect) to an answer that never ends, or that announces a
// gigabyte, while the main thread is busy: the network reads no further ahead than the read
// buffer after the redirect too, and the download then fails at the answer's head.
class RpkDownloaderHostileTest : public RpkDownloaderTest,
                                 public ::testing::WithParamInterface<testsupport::HostileAnswer> {
};

TEST_P(RpkDownloaderHostileTest,
       ARedirectedAnswerStaysWithinTheReadBufferWhileTheMainThreadIsBusy) {
    using testsupport::HostileServer;
    const bool endless = GetParam() == testsupport::HostileAnswer::Endless;
    const bool challenge = GetParam() == testsupport::HostileAnswer::EndlessChallenge;
    HostileServer hostile(GetParam());
    ASSERT_TRUE(hostile.isListening());
    downloader.requestWithUrl(hostile.movedUrl().toString());
    // Two requests mean the redirect was followed and the redirected answer is being served.
    ASSERT_TRUE(waitFor([&] { return hostile.requests().size() >= 2; }))
        << recorder.failures.join(u',').toStdString();
    // Keeps the main thread busy while the server sends and reports how much it got out; the two
    // endless answers get the full in-flight allowance.
    const long long sentWhileBusy =
        hostile.holdWhileServerSends(endless || challenge ? HostileServer::kMostInFlight : 3);
    ASSERT_TRUE(waitFor([this] { return recorder.done(); }, 60000));
    // Staying below the allowance shows that reading stopped at the buffer and did not follow the
    // server.
    EXPECT_LT(sentWhileBusy, HostileServer::kMostInFlight);
    // A challenge fails at its status.
    EXPECT_EQ(recorder.failures, QStringList{challenge ? RpkDownloader::kStatusReason
                                             : endless ? RpkDownloader::kNoLengthReason
                                                       : RpkDownloader::kTooLargeReason});
    EXPECT_TRUE(recorder.finished.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(, RpkDownloaderHostileTest,
                         ::testing::Values(testsupport::HostileAnswer::Endless,
                                           testsupport::HostileAnswer::HugeLength,
                                           testsupport::HostileAnswer::EndlessChallenge),
                         [](const auto& info) {
                             return testsupport::hostileAnswerName(info.param);
                         });

// The service hands its item along and forgets that a download started once it failed.
struct ServiceRecorder : DownloadServiceDelegate {
    // Which service reported a failure or a finish; they stay null until it does.
    RpkDownloadService* failedService = nullptr;
    RpkDownloadService* finishedService = nullptr;
    void downloadServiceRequestDidFailLoadReason(RpkDownloadService* service, const QByteArray&,
                                                 const QString&) override {
        failedService = service;
    }
    void downloadServiceRequestDidFinishLoad(RpkDownloadService* service,
                                             const QByteArray&) override {
        finishedService = service;
    }
};

TEST_F(RpkDownloaderTest, ServiceForwardsWithItselfFirst) {
    ServiceRecorder events;
    RpkDownloadService service;
    service.setDelegate(&events);
    server().setAnswer(QStringLiteral("/ok"), FakeResourceServer::Answer::withBody("ok"));
    service.startWithUrl(server().baseUrl() + QStringLiteral("/ok"));
    // Reports started immediately, before the download completes.
    EXPECT_TRUE(service.downloadStarted());
    ASSERT_TRUE(waitFor([&] { return events.finishedService != nullptr; }));
    EXPECT_EQ(events.finishedService, &service);
    // A file address is refused synchronously, so the failure is already recorded without waiting,
    // and the started flag is cleared.
    service.startWithUrl(QStringLiteral("file:///etc/hosts"));
    EXPECT_EQ(events.failedService, &service);
    EXPECT_FALSE(service.downloadStarted());
}

}  // namespace
