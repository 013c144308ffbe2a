// The bounded reader's speed on legitimate downloads from a loopback server.
// - A GET answered by 30 MB, and a POST of 10 MB answered by 30 MB, read through
//   platform::BoundedReply (the packs' read buffer, 256 KiB, and a cap just over the answer)
//   against libcurl's easy interface doing the same in this process, set up as the reader sets up
//   its transfers (the headline ratios; target at most 1.1), and against the curl program fetching
//   the same (CurlStart times curl's idle start in the same run: that ratio is honest only net of
//   it). Arg 1 runs the same with a 1 MB answer (and a 1 MB request body), quickly.
// - 1,000 GETs of 10 KB one after another, the way a screen of thumbnails asks, through the
//   reader against libcurl's easy interface asking on the one connection it keeps (target at most
//   1.2). A server of its own keeps connections open for it.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkRequest>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "LoopbackHttpServer.h"
#include "platform/http/BoundedReply.h"
#include "support/BenchMain.h"
#include "support/CurlReference.h"
#include "support/HttpServerThread.h"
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

void readThroughCurlEasy(benchmark::State& state, bool post) {
    const qint64 megabytes = state.range(0);
    const std::string body = post ? requestBody(megabytes).toStdString() : std::string();
    const std::string url = address(post ? "/echo" : "/data", megabytes).toStdString();
    curl_slist* headers = nullptr;
    // As the reader sends a body: at once, with its own type.
    headers = curl_slist_append(headers, "Expect:");
    headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
    benchsupport::CurlAnswer answer;
    for (auto _ : state) {
        // A new handle each time, as the reader makes a new transfer for each request.
        CURL* easy = curl_easy_init();
        if (post) {
            benchsupport::setUpPost(easy, url, body, answer, long(kReadBufferBytes), headers);
        } else {
            benchsupport::setUpGet(easy, url, answer, long(kReadBufferBytes));
        }
        if (curl_easy_perform(easy) != CURLE_OK ||
            !benchsupport::answeredWhole(easy, answer, megabytes * kMegabyte)) {
            state.SkipWithError("the answer did not arrive whole");
        }
        curl_easy_cleanup(easy);
        answer.body = std::string();
    }
    curl_slist_free_all(headers);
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
void CurlEasyGet(benchmark::State& state) {
    readThroughCurlEasy(state, false);
}
void CurlEasyPost(benchmark::State& state) {
    readThroughCurlEasy(state, true);
}
BENCHMARK(BoundedReplyGet)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlEasyGet)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlGet)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BoundedReplyPost)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlEasyPost)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlPost)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Many small answers ----------------------------------------------------------------------

constexpr int kSmallGets = 1000;
constexpr size_t kSmallBytes = 10 * 1000;

// A plain cpp-httplib server that keeps connections as long as a client asks on them (the loopback
// server of the other benchmarks answers one request per connection).
httplib::Server* g_keeping = nullptr;
std::thread g_keepingThread;
int g_keepingPort = 0;

std::string smallAddress() {
    return "http://127.0.0.1:" + std::to_string(g_keepingPort) + "/small";
}

void BoundedReplySmallGets(benchmark::State& state) {
    const QUrl url(QString::fromStdString(smallAddress()));
    for (auto _ : state) {
        for (int i = 0; i < kSmallGets; ++i) {
            QEventLoop loop;
            std::unique_ptr<platform::BoundedReply> reply(
                platform::BoundedReply::get(QNetworkRequest(url), {qint64(kSmallBytes), 60s}));
            QObject::connect(reply.get(), &platform::BoundedReply::finished, &loop,
                             &QEventLoop::quit);
            loop.exec();
            if (!reply->isSuccess() || size_t(reply->body().size()) != kSmallBytes) {
                state.SkipWithError("an answer did not arrive whole");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kSmallGets);
}

void CurlEasySmallGets(benchmark::State& state) {
    const std::string url = smallAddress();
    benchsupport::CurlAnswer answer;
    for (auto _ : state) {
        // One handle for all: its connection is kept between the requests.
        CURL* easy = curl_easy_init();
        for (int i = 0; i < kSmallGets; ++i) {
            benchsupport::setUpGet(easy, url, answer,
                                   long(platform::BoundedReply::kDefaultReadBufferBytes));
            if (curl_easy_perform(easy) != CURLE_OK ||
                !benchsupport::answeredWhole(easy, answer, (long long)kSmallBytes)) {
                state.SkipWithError("an answer did not arrive whole");
                curl_easy_cleanup(easy);
                return;
            }
        }
        curl_easy_cleanup(easy);
    }
    state.SetItemsProcessed(state.iterations() * kSmallGets);
}
BENCHMARK(BoundedReplySmallGets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlEasySmallGets)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    g_keeping = new httplib::Server;
    g_keeping->set_keep_alive_max_count(1000 * kSmallGets);
    // An answer's head and body go in two writes: without this the body would wait for the
    // client's delayed acknowledgement of the head on a kept connection (40 ms).
    g_keeping->set_tcp_nodelay(true);
    g_keeping->Get("/small", [](const httplib::Request&, httplib::Response& response) {
        static const std::string bytes(kSmallBytes, 's');
        response.set_content(bytes, "application/octet-stream");
    });
    g_keepingPort = g_keeping->bind_to_any_port("127.0.0.1");
    if (g_keepingPort <= 0) {
        return QStringLiteral("the keeping server could not listen");
    }
    benchsupport::startListening(*g_keeping, g_keepingThread);
    return g_server->start() ? QString() : QStringLiteral("the loopback server could not listen");
}

void stopServers() {
    if (g_server != nullptr) {
        g_server->stop();
        delete g_server;
    }
    if (g_keeping != nullptr) {
        benchsupport::stopListening(*g_keeping, g_keepingThread);
        delete g_keeping;
    }
}

// "<label> ... ratio" of `ours` against `reference`, net of `start` too when the reference is a
// program.
benchsupport::BenchReporter::RatioLine ratio(const char* ours, const char* label,
                                             const char* reference, const char* referenceLabel,
                                             const std::string& start = {}) {
    return {.ours = ours,
            .oursLabel = label,
            .reference = reference,
            .referenceLabel = referenceLabel,
            .decimals = 2,
            .referenceStart = start};
}

}  // namespace

int main(int argc, char** argv) {
    constexpr char kGet[] = "GET answered by 30 MB, bounded reader";
    constexpr char kPost[] = "POST of 10 MB answered by 30 MB, bounded reader";
    constexpr char kInProcess[] = "libcurl's easy interface in this process";
    return benchsupport::runBenchmarks(
        argc, argv,
        {.prepare = prepare,
         .ratio =
             ratio("BoundedReplyGet/30/real_time", kGet, "CurlEasyGet/30/real_time", kInProcess),
         .moreRatios =
             {
                 ratio("BoundedReplyPost/30/real_time", kPost, "CurlEasyPost/30/real_time",
                       kInProcess),
                 ratio("BoundedReplySmallGets/real_time", "1,000 GETs of 10 KB, bounded reader",
                       "CurlEasySmallGets/real_time",
                       "libcurl's easy interface on one kept connection"),
                 ratio("BoundedReplyGet/30/real_time", kGet, "CurlGet/30/real_time",
                       "the curl program", kCurlStart),
                 ratio("BoundedReplyPost/30/real_time", kPost, "CurlPost/30/real_time",
                       "the curl program", kCurlStart),
             },
         .finish =
             [](const benchsupport::BenchReporter&) {
                 std::printf(
                     "Target ratio against libcurl in this process: 1.1 at most for the large "
                     "answers, 1.2 for the small ones\n");
                 stopServers();
             },
         .interleavedRepetitions = 5});
}
