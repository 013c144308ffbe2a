// The map's tiles as a user far from the tile server gets them: the 24 tiles of a screen over
// https from a server a 20 ms round trip away, through platform::MapTileLoader (two requests at
// once, as it sends them, each tile decoded on the picture pool and kept on disk as it comes)
// against libcurl's multi interface fetching the same 24 in this process on two connections, like
// with like:
// - cold: nothing kept on either side; each iteration reaches the server at an address (a port of
//   its own) neither has used before, so every connection pays its TCP and full TLS handshakes;
// - warm: both keep their two connections (and TLS sessions) from a round before, as when the
//   user pans the map.
// Target: at most 1.2 times libcurl's time, either way. Every iteration starts with the loader's
// caches empty.
//
// The round trip is emulated on the loopback: the tile server (cpp-httplib over TLS, with a
// certificate for 127.0.0.1 made by the openssl program at the start and trusted through
// SSL_CERT_FILE) is reached through a DelayingProxy that hands every piece of bytes on 10 ms after
// it came, each way.
//
// The CPU column is the CPU time of the thread that asks: the loader's requests, libcurl's and
// TLS's work and the disk cache (libcurl's own, for the reference), while the benchmark sleeps in
// its event loop between news. The loader's decodes, on the picture pool, are counted beside it
// (decode_cpu_ms, per iteration); the server and the relay, on threads of their own, in neither.
#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include "platform/core/Sandbox.h"
#include "platform/services/MapTileLoader.h"
#include "support/BenchMain.h"
#include "support/CurlReference.h"
#include "support/DelayingProxy.h"
#include "support/HttpServerThread.h"

namespace {

using namespace std::chrono_literals;
using platform::MapTileLoader;
using platform::webmercator::TileKey;

constexpr int kColumns = 6;
constexpr int kRows = 4;  // 24 tiles, a phone screen's and its margin's at one zoom
constexpr int kZoom = 5;

httplib::SSLServer* g_server = nullptr;
std::thread g_serverThread;
int g_serverPort = 0;
// The warm benchmarks' way to the server, the same for all their rounds.
std::unique_ptr<benchsupport::DelayingProxy> g_warmProxy;

std::vector<TileKey> screenTiles() {
    std::vector<TileKey> keys;
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            keys.push_back({kZoom, x, y});
        }
    }
    return keys;
}

// A new way to the server, through a relay of its own: an address no connection, TLS session or
// kept name of either reader knows; the tile setting names it.
std::unique_ptr<benchsupport::DelayingProxy> newWayToTheServer() {
    auto proxy = std::make_unique<benchsupport::DelayingProxy>(g_serverPort, 10ms);
    qputenv("PELMORA_MAP_TILE_URL",
            QStringLiteral("https://127.0.0.1:%1/{z}/{x}/{y}.png").arg(proxy->port()).toUtf8());
    return proxy;
}

void useWarmWay() {
    qputenv(
        "PELMORA_MAP_TILE_URL",
        QStringLiteral("https://127.0.0.1:%1/{z}/{x}/{y}.png").arg(g_warmProxy->port()).toUtf8());
}

qint64 threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The thread CPU time the loader's decodes took on the picture pool; a global, as a decode still
// running when a failed round gives up may add to it later.
std::atomic<qint64> g_decodeNanoseconds = 0;

// The loader's tiles of one screen: made, with its caches empty, while the timing is paused.
class LoaderRound {
public:
    LoaderRound() {
        QDir(QDir(platform::Sandbox::cachesPath()).filePath(QStringLiteral("MapTiles")))
            .removeRecursively();
        m_loader = std::make_unique<MapTileLoader>();
        m_loader->setDecoder([](const QByteArray& bytes) {
            const qint64 before = threadCpuNanoseconds();
            QImage tile = MapTileLoader::decodeTile(bytes);
            g_decodeNanoseconds += threadCpuNanoseconds() - before;
            return tile;
        });
    }

    // Asks for every tile and waits, asleep in the event loop, until each has settled; why not
    // every tile was drawn, or empty.
    std::string run(const std::vector<TileKey>& keys) {
        for (const TileKey& key : keys) {
            (void)m_loader->tile(key);
        }
        QEventLoop loop;
        QObject::connect(m_loader.get(), &MapTileLoader::tileSettled, &loop, [&] {
            if (m_loader->isIdle()) {
                loop.quit();
            }
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (!m_loader->isIdle()) {
            loop.exec();
        }
        if (!m_loader->isIdle()) {
            return "the tiles did not come within a minute";
        }
        for (const TileKey& key : keys) {
            if (m_loader->tile(key).isNull()) {
                return "a tile was not drawn";
            }
        }
        return {};
    }

private:
    std::unique_ptr<MapTileLoader> m_loader;
};

void reportDecodes(benchmark::State& state) {
    state.counters["decode_cpu_ms"] = benchmark::Counter(double(g_decodeNanoseconds.load()) / 1e6,
                                                         benchmark::Counter::kAvgIterations);
}

void ColdTilesThroughMapTileLoader(benchmark::State& state) {
    const std::vector<TileKey> keys = screenTiles();
    g_decodeNanoseconds = 0;
    std::unique_ptr<benchsupport::DelayingProxy> way;
    std::unique_ptr<LoaderRound> round;
    for (auto _ : state) {
        state.PauseTiming();
        round.reset();
        way.reset();  // the last round's connections close, and the loader's thread sees them go
        QCoreApplication::processEvents();
        way = newWayToTheServer();
        round = std::make_unique<LoaderRound>();
        state.ResumeTiming();
        if (const std::string why = round->run(keys); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    reportDecodes(state);
    state.SetItemsProcessed(state.iterations() * qint64(keys.size()));
}

void WarmTilesThroughMapTileLoader(benchmark::State& state) {
    const std::vector<TileKey> keys = screenTiles();
    useWarmWay();
    std::unique_ptr<LoaderRound> round;
    // A round first, so that the thread's connections to the server are kept.
    if (const std::string why = (round = std::make_unique<LoaderRound>())->run(keys);
        !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    g_decodeNanoseconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        round.reset();
        round = std::make_unique<LoaderRound>();
        state.ResumeTiming();
        if (const std::string why = round->run(keys); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    reportDecodes(state);
    state.SetItemsProcessed(state.iterations() * qint64(keys.size()));
}

// Two lanes, each asking for its half of the tiles one after another on the connection it keeps.
class CurlLanes {
public:
    CurlLanes() : m_multi(curl_multi_init()) {
        curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, 2L);
        for (CURL*& lane : m_lanes) {
            lane = curl_easy_init();
        }
    }
    ~CurlLanes() {
        for (CURL* lane : m_lanes) {
            curl_easy_cleanup(lane);
        }
        curl_multi_cleanup(m_multi);
    }
    CurlLanes(const CurlLanes&) = delete;
    CurlLanes& operator=(const CurlLanes&) = delete;

    // Whether every tile arrived whole.
    bool run(const std::vector<TileKey>& keys) {
        std::vector<std::string> urls;
        for (const TileKey& key : keys) {
            urls.push_back(MapTileLoader::tileUrl(key).toString().toStdString());
        }
        size_t next = 0;
        int done = 0;
        for (size_t lane = 0; lane < m_lanes.size(); ++lane) {
            benchsupport::setUpGet(m_lanes[lane], urls[next++], m_answers[lane],
                                   long(MapTileLoader::kReadBufferBytes));
            curl_multi_add_handle(m_multi, m_lanes[lane]);
        }
        bool failed = false;
        int running = 1;
        while (running > 0 && !failed) {
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
                if (message->msg != CURLMSG_DONE) {
                    continue;
                }
                const size_t lane = message->easy_handle == m_lanes[0] ? 0 : 1;
                failed = failed || message->data.result != CURLE_OK ||
                         !benchsupport::answeredWhole(m_lanes[lane], m_answers[lane]);
                ++done;
                curl_multi_remove_handle(m_multi, m_lanes[lane]);
                if (next < urls.size()) {
                    benchsupport::setUpGet(m_lanes[lane], urls[next++], m_answers[lane],
                                           long(MapTileLoader::kReadBufferBytes));
                    curl_multi_add_handle(m_multi, m_lanes[lane]);
                    running = 1;
                }
            }
            if (running > 0) {
                curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
            }
        }
        for (CURL* lane : m_lanes) {
            curl_multi_remove_handle(m_multi, lane);
        }
        return !failed && done == int(urls.size());
    }

private:
    CURLM* m_multi;
    std::array<CURL*, 2> m_lanes{};
    std::array<benchsupport::CurlAnswer, 2> m_answers;
};

void ColdTilesThroughCurlMulti(benchmark::State& state) {
    const std::vector<TileKey> keys = screenTiles();
    std::unique_ptr<benchsupport::DelayingProxy> way;
    std::unique_ptr<CurlLanes> lanes;
    for (auto _ : state) {
        state.PauseTiming();
        lanes.reset();
        way.reset();
        way = newWayToTheServer();
        lanes = std::make_unique<CurlLanes>();
        state.ResumeTiming();
        if (!lanes->run(keys)) {
            state.SkipWithError("a tile did not arrive whole");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(keys.size()));
}

void WarmTilesThroughCurlMulti(benchmark::State& state) {
    const std::vector<TileKey> keys = screenTiles();
    useWarmWay();
    CurlLanes lanes;
    if (!lanes.run(keys)) {  // a round first, as for the loader
        state.SkipWithError("a tile did not arrive whole");
        return;
    }
    for (auto _ : state) {
        if (!lanes.run(keys)) {
            state.SkipWithError("a tile did not arrive whole");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(keys.size()));
}

BENCHMARK(ColdTilesThroughMapTileLoader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ColdTilesThroughCurlMulti)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WarmTilesThroughMapTileLoader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WarmTilesThroughCurlMulti)->Unit(benchmark::kMillisecond)->UseRealTime();

// A certificate and key for 127.0.0.1, made by the openssl program; why it could not, or empty.
QString makeCertificate(const QString& certificate, const QString& key) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), certificate});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        return QStringLiteral("the openssl program made no certificate: ") +
               QString::fromLocal8Bit(openssl.readAllStandardError());
    }
    return {};
}

QString prepare(const QString& sandboxPath) {
    const QString certificate = QDir(sandboxPath).filePath(QStringLiteral("tiles.crt"));
    const QString key = QDir(sandboxPath).filePath(QStringLiteral("tiles.key"));
    if (const QString why = makeCertificate(certificate, key); !why.isEmpty()) {
        return why;
    }
    qputenv("SSL_CERT_FILE", certificate.toLocal8Bit());
    static std::string tile;
    QImage picture(256, 256, QImage::Format_RGB32);
    picture.fill(QColor(0xd8, 0xe6, 0xe2));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    tile = png.toStdString();
    g_server = new httplib::SSLServer(certificate.toLocal8Bit().constData(),
                                      key.toLocal8Bit().constData());
    if (!g_server->is_valid()) {
        return QStringLiteral("the tile server could not take its certificate");
    }
    // Connections stay as long as a client keeps them.
    g_server->set_keep_alive_max_count(100000);
    // An answer's head and body go in two writes: without this the body would wait for the
    // client's delayed acknowledgement of the head on a kept connection (40 ms).
    g_server->set_tcp_nodelay(true);
    g_server->Get(R"(/(\d+)/(\d+)/(\d+)\.png)",
                  [](const httplib::Request&, httplib::Response& response) {
                      response.set_header("Cache-Control", "max-age=604800");
                      response.set_content(tile, "image/png");
                  });
    const int port = g_server->bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        return QStringLiteral("the tile server could not listen");
    }
    benchsupport::startListening(*g_server, g_serverThread);
    g_serverPort = port;
    g_warmProxy = std::make_unique<benchsupport::DelayingProxy>(port, 10ms);
    if (g_warmProxy->port() == 0) {
        return QStringLiteral("the delaying proxy could not listen");
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {.application = benchsupport::BenchApplication::Gui,
         .prepare = prepare,
         .ratio =
             benchsupport::BenchReporter::RatioLine{
                 .ours = "ColdTilesThroughMapTileLoader/real_time",
                 .oursLabel = "24 tiles over https at a 20 ms round trip, nothing kept, map tile "
                              "loader",
                 .reference = "ColdTilesThroughCurlMulti/real_time",
                 .referenceLabel = "libcurl's multi interface on two new connections",
                 .decimals = 2,
             },
         .moreRatios = {benchsupport::BenchReporter::RatioLine{
             .ours = "WarmTilesThroughMapTileLoader/real_time",
             .oursLabel = "the same on kept connections, map tile loader",
             .reference = "WarmTilesThroughCurlMulti/real_time",
             .referenceLabel = "libcurl's multi interface on its two kept connections",
             .decimals = 2,
         }},
         .finish =
             [](const benchsupport::BenchReporter&) {
                 std::printf("Target ratio 1.2 at most, either way\n");
                 g_warmProxy.reset();
                 if (g_server != nullptr) {
                     benchsupport::stopListening(*g_server, g_serverThread);
                     delete g_server;
                     g_server = nullptr;
                 }
             },
         .interleavedRepetitions = 5});
}
