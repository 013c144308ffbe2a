// A picture share's upload. TumblrPhotoUpload posts a twelve-megapixel camera JPEG through the
// Tumblr sharer's multipart photo request (body made, sent, answer read) to the fake Tumblr;
// CurlUploadReference posts the same file with `curl -F` and the same fields to the same fake
// (target: at most 1.2 times curl's time; also printed net of curl's idle start, CurlStart). The
// fake runs in a child process (this program started again with --serve-fake-tumblr), so that only
// the sharer's memory is in this process: "in_flight" is the peak of this process's heap above its
// level before the request, sampled every 50 microseconds while the request runs, as a multiple of
// the picture's size (target at most 2), for the request as made and for the whole upload (median
// and worst of the uploads).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "share/FakeTumblrService.h"
#include "share/services/tumblr/PstTumblr.h"
#include "share/transport/PstOAuthFetcher.h"
#include "support/BenchMain.h"
#include "support/EventWait.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

constexpr const char* kServeFlag = "--serve-fake-tumblr";
const QString kCaption = QStringLiteral("Dawn at the pier");

QString g_photoPath;
QByteArray g_jpeg;
QString g_baseUrl;
QProcess* g_fake = nullptr;
// Per upload: the heap's peak above its level before, as a multiple of the picture's size.
std::vector<double> g_inFlight;
// The request with its body made, before it is sent.
double g_bodyRatio = 0;

size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The peak of heapInUse() while it runs, sampled on its own thread.
class HeapPeak {
public:
    HeapPeak() : m_peak(heapInUse()), m_thread([this] { sample(); }) {}
    ~HeapPeak() { stop(); }
    size_t stop() {
        m_running = false;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_peak;
    }

private:
    void sample() {
        while (m_running) {
            const size_t now = heapInUse();
            if (now > m_peak) {
                m_peak = now;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    std::atomic<bool> m_running = true;
    std::atomic<size_t> m_peak;
    std::thread m_thread;
};

void TumblrPhotoUpload(benchmark::State& state) {
    PstShareItem item;
    item.shareType = PstShareType::Image;
    item.title = kCaption;
    PstOAuthFetcher fetcher;
    const QUrl host(g_baseUrl);
    const double picture = double(g_jpeg.size());
    for (auto _ : state) {
        const size_t before = heapInUse();
        HeapPeak peak;
        PstOAuthRequest request =
            PstTumblr::photoRequest(host, item, QString::fromUtf8(FakeTumblrService::kEmail),
                                    QString::fromUtf8(FakeTumblrService::kPassword), g_jpeg);
        g_bodyRatio = std::max(g_bodyRatio, double(heapInUse() - before) / picture);
        int status = 0;
        bool done = false;
        fetcher.fetchDataWithRequest(
            std::move(request),
            [&](const PstOAuthTicket& ticket, const QByteArray&) {
                status = ticket.status;
                done = true;
            },
            [&](const PstOAuthTicket&, const QString&) { done = true; });
        if (!benchsupport::waitFor([&] { return done; }, 60000) || status != 201) {
            state.SkipWithError("the fake did not take the photo");
            return;
        }
        const size_t top = peak.stop();
        g_inFlight.push_back(double(top > before ? top - before : 0) / picture);
    }
}
BENCHMARK(TumblrPhotoUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

void CurlUploadReference(benchmark::State& state) {
    const QString curl =
        benchsupport::findReferenceTool(state, QStringLiteral("curl"), "curl", "curl");
    if (curl.isEmpty()) {
        return;
    }
    const auto field = [](const char* name, const QString& value) {
        return QStringList{QStringLiteral("--form-string"),
                           QString::fromLatin1(name) + QLatin1Char('=') + value};
    };
    QStringList arguments{QStringLiteral("--silent"), QStringLiteral("--fail"),
                          QStringLiteral("--output"), QStringLiteral("/dev/null")};
    arguments << field("email", QString::fromUtf8(FakeTumblrService::kEmail))
              << field("password", QString::fromUtf8(FakeTumblrService::kPassword))
              << field("type", QStringLiteral("photo")) << field("caption", kCaption)
              << field("private", QStringLiteral("0")) << field("twitter", QStringLiteral("no"))
              << QStringLiteral("-F")
              << QStringLiteral("data=@%1;filename=upload.jpg;type=image/jpeg").arg(g_photoPath)
              << g_baseUrl + QStringLiteral("/api/write");
    for (auto _ : state) {
        if (!benchsupport::runReferenceTool(state, curl, arguments)) {
            return;
        }
    }
}
BENCHMARK(CurlUploadReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// curl's idle start, which the reference pays on every run and our uploader never.
const std::string kCurlStart = benchsupport::registerIdleStart(
    "CurlStart", QStringLiteral("curl"), "curl", "curl", {QStringLiteral("--version")});

QString prepare(const QString& sandboxPath) {
    g_photoPath = QDir(sandboxPath).filePath(QStringLiteral("photo.jpg"));
    if (!benchsupport::writeSamplePhoto(g_photoPath)) {
        return QStringLiteral("could not write %1").arg(g_photoPath);
    }
    QFile file(g_photoPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("could not read %1").arg(g_photoPath);
    }
    g_jpeg = file.readAll();
    g_fake = new QProcess;
    g_fake->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kServeFlag)});
    // The child prints its address once it listens.
    if (!g_fake->waitForReadyRead(30000)) {
        return QStringLiteral("the fake Tumblr did not start");
    }
    g_baseUrl = QString::fromUtf8(g_fake->readLine()).trimmed();
    return {};
}

// The child: the fake Tumblr until its standard input closes.
int serveFake() {
    FakeTumblrService service;
    std::printf("%s\n", service.baseUrl().toUtf8().constData());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    for (const std::string& problem : service.problems()) {
        std::fprintf(stderr, "fake Tumblr: %s\n", problem.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kServeFlag) == 0) {
        return serveFake();
    }
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Core,
         .prepare = prepare,
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "TumblrPhotoUpload/real_time",
                 .oursLabel = "Tumblr photo upload, 12 MP JPEG",
                 .reference = "CurlUploadReference/real_time",
                 .referenceLabel = "curl -F, same file (target ratio 1.2)",
                 .decimals = 2,
                 .referenceStart = kCurlStart,
             },
         .finish =
             [](const benchsupport::BenchReporter&) {
                 if (!g_inFlight.empty()) {
                     std::sort(g_inFlight.begin(), g_inFlight.end());
                     std::printf(
                         "Memory in flight, in multiples of the picture's %.1f MB "
                         "(target 2): request made %.2f, upload median %.2f, worst "
                         "%.2f\n",
                         double(g_jpeg.size()) / 1e6, g_bodyRatio,
                         g_inFlight[g_inFlight.size() / 2], g_inFlight.back());
                 }
                 if (g_fake) {
                     g_fake->closeWriteChannel();
                     g_fake->waitForFinished(10000);
                     std::fputs(g_fake->readAllStandardError().constData(), stderr);
                     delete g_fake;
                     g_fake = nullptr;
                 }
             },
         .interleavedRepetitions = 5});
}
