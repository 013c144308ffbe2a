// The bounded reader's speed on legitimate downloads from a loopback server: a GET answered by
// 30 MB, and a POST of 10 MB answered by 30 MB, read through platform::BoundedReply (the packs'
// read buffer, 256 KiB, and a cap just over the answer) against the curl program fetching the same
// from the same server (CurlStart times curl's idle start in the same run, for the ratio net of
// it). Target: at most 1.1 times curl's time. Arg 1 runs the same with a 1 MB answer (and a
// 1 MB request body), quickly.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkRequest>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "LoopbackHttpServer.h"
#include "platform/http/BoundedReply.h"
#include "support/BenchMain.h"
#include "support/ReferenceTool.h"

namespace {

using namespace std::chrono_literals;

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kReadBufferBytes = 256 * 1024;

LoopbackHttpServer* g_server = nullptr;
QString g_sandbox;

QString address(const char* path, qint64 megabytes) {
    return g_server->baseUrl() + QString::fromLatin1(path) +
           QStringLiteral("?size=%1").arg(megabytes * kMegabyte);
}

// The request body of `megabytes`, also as a file for curl.
const QByteArray& requestBody(qint64 megabytes) {
    static QByteArray body;
    if (body.size() != megabytes * kMegabyte / 3) {
        body = QByteArray(megabytes * kMegabyte / 3, 'p');
        QFile file(QDir(g_sandbox).filePath(QStringLiteral("body")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(body);
        }
    }
    return body;
}

void readThroughBoundedReply(benchmark::State& state, const QByteArray& method) {
    const qint64 megabytes = state.range(0);
    const QByteArray body = method == "POST" ? requestBody(megabytes) : QByteArray();
    const QUrl url(address(method == "POST" ? "/echo" : "/data", megabytes));
    for (auto _ : state) {
        QEventLoop loop;
        auto* reply = platform::BoundedReply::send(
            method, QNetworkRequest(url), body, {megabytes * kMegabyte + 1, 60s, kReadBufferBytes});
        QObject::connect(reply, &platform::BoundedReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (!reply->isSuccess() || reply->body().size() != megabytes * kMegabyte) {
            state.SkipWithError("the answer did not arrive whole");
        }
        delete reply;
    }
    state.SetBytesProcessed(state.iterations() * megabytes * kMegabyte);
}

void readThroughCurl(benchmark::State& state, bool post) {
    const QString curl =
        benchsupport::findReferenceTool(state, QStringLiteral("curl"), "curl", "curl");
    if (curl.isEmpty()) {
        return;
    }
    const qint64 megabytes = state.range(0);
    if (post) {
        (void)requestBody(megabytes);
    }
    QStringList arguments{QStringLiteral("-sf"), QStringLiteral("--http1.1"), QStringLiteral("-o"),
                          QStringLiteral("/dev/null")};
    if (post) {
        // Not curl's default form type: the server refuses a form body that large (413).
        arguments << QStringLiteral("-H") << QStringLiteral("Expect:") << QStringLiteral("-H")
                  << QStringLiteral("Content-Type: application/octet-stream")
                  << QStringLiteral("--data-binary")
                  << QLatin1Char('@') + QDir(g_sandbox).filePath(QStringLiteral("body"));
    }
    arguments << address(post ? "/echo" : "/data", megabytes);
    for (auto _ : state) {
        if (!benchsupport::runReferenceTool(state, curl, arguments)) {
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * megabytes * kMegabyte);
}

void BoundedReplyGet(benchmark::State& state) {
    readThroughBoundedReply(state, "GET");
}
void CurlGet(benchmark::State& state) {
    readThroughCurl(state, false);
}
void BoundedReplyPost(benchmark::State& state) {
    readThroughBoundedReply(state, "POST");
}
void CurlPost(benchmark::State& state) {
    readThroughCurl(state, true);
}
BENCHMARK(BoundedReplyGet)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlGet)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BoundedReplyPost)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlPost)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string kCurlStart = benchsupport::registerIdleStart(
    "CurlStart", QStringLiteral("curl"), "curl", "curl", {QStringLiteral("--version")});

// The answer's bytes, made once per size and sent from where they lie: the server's own work
// (filling and copying 30 MB, touching fresh pages) is the same for both readers and would
// otherwise drown the difference between them in this machine's noise.
const std::string& answerBytes(size_t size) {
    static std::mutex mutex;
    static std::map<size_t, std::string> made;
    const std::lock_guard lock(mutex);
    auto found = made.find(size);
    if (found == made.end()) {
        found = made.emplace(size, std::string(size, 'a')).first;
    }
    return found->second;
}

void answer(const httplib::Request& request, httplib::Response& response) {
    const std::string& bytes = answerBytes(std::stoul(request.get_param_value("size")));
    response.set_content_provider(bytes.size(), "application/octet-stream",
                                  [&bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                                      return sink.write(bytes.data() + offset, length);
                                  });
}

// The request body is read and let go of, piece by piece.
void answerPost(const httplib::Request& request, httplib::Response& response,
                const httplib::ContentReader& reader) {
    reader([](const char*, size_t) { return true; });
    answer(request, response);
}

QString prepare(const QString& sandboxPath) {
    g_sandbox = sandboxPath;
    g_server = new LoopbackHttpServer;
    g_server->http().Get("/data", &answer);
    g_server->http().Post("/echo", &answerPost);
    // The POST's body is larger than the library takes by default.
    g_server->http().set_payload_max_length(size_t(64 * kMegabyte));
    for (const qint64 megabytes : {1, 30}) {
        (void)answerBytes(size_t(megabytes * kMegabyte));
    }
    return g_server->start() ? QString() : QStringLiteral("the loopback server could not listen");
}

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.prepare = prepare,
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "BoundedReplyGet/30/real_time",
                 .oursLabel = "GET answered by 30 MB, bounded reader",
                 .reference = "CurlGet/30/real_time",
                 .referenceLabel = "curl",
                 .decimals = 2,
                 .referenceStart = kCurlStart,
             },
         .moreRatios = {benchsupport::BenchReporter::RatioLine{
             .ours = "BoundedReplyPost/30/real_time",
             .oursLabel = "POST of 10 MB answered by 30 MB, bounded reader",
             .reference = "CurlPost/30/real_time",
             .referenceLabel = "curl",
             .decimals = 2,
             .referenceStart = kCurlStart,
         }},
         .finish =
             [](const benchsupport::BenchReporter&) {
                 std::printf("Target ratio 1.1 at most\n");
                 if (g_server != nullptr) {
                     g_server->stop();
                     delete g_server;
                 }
             },
         .interleavedRepetitions = 5});
}
