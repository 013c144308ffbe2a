// The map's tiles as a user far from the tile server gets them: the 24 tiles of a screen over
// https from a server a 20 ms round trip away, through platform::MapTileLoader (two requests at
// once, as it sends them, each tile decoded and kept on disk as it comes) against libcurl's multi
// interface fetching the same 24 in this process on two connections it keeps. Target: at most 1.2
// times libcurl's time.
//
// The round trip is emulated on the loopback: the tile server (cpp-httplib over TLS, with a
// certificate for 127.0.0.1 made by the openssl program at the start and trusted through
// SSL_CERT_FILE) is reached through a DelayingProxy that hands every piece of bytes on 10 ms after
// it came, each way. Every connection, its TCP and TLS handshakes included, pays that round trip;
// every iteration starts with empty caches and no connection.
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Sandbox.h"
#include "platform/services/MapTileLoader.h"
#include "support/BenchMain.h"
#include "support/CurlReference.h"
#include "support/DelayingProxy.h"
#include "support/EventWait.h"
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
std::unique_ptr<benchsupport::DelayingProxy> g_proxy;

std::vector<TileKey> screenTiles() {
    std::vector<TileKey> keys;
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            keys.push_back({kZoom, x, y});
        }
    }
    return keys;
}

void TilesThroughMapTileLoader(benchmark::State& state) {
    const std::vector<TileKey> keys = screenTiles();
    for (auto _ : state) {
        state.PauseTiming();
        QDir(QDir(platform::Sandbox::cachesPath()).filePath(QStringLiteral("MapTiles")))
            .removeRecursively();
        auto loader = std::make_unique<MapTileLoader>();
        state.ResumeTiming();
        for (const TileKey& key : keys) {
            (void)loader->tile(key);
        }
        if (!benchsupport::waitFor([&] { return loader->isIdle(); }, 60000)) {
            state.SkipWithError("the tiles did not come within a minute");
            return;
        }
        for (const TileKey& key : keys) {
            if (loader->tile(key).isNull()) {
                state.SkipWithError("a tile was not drawn");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(keys.size()));
}

// Two lanes, each asking for its half of the tiles one after another on the connection it keeps.
void TilesThroughCurlMulti(benchmark::State& state) {
    const std::vector<TileKey> keys = screenTiles();
    std::vector<std::string> urls;
    for (const TileKey& key : keys) {
        urls.push_back(MapTileLoader::tileUrl(key).toString().toStdString());
    }
    for (auto _ : state) {
        CURLM* multi = curl_multi_init();
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 2L);
        std::array<CURL*, 2> lanes{curl_easy_init(), curl_easy_init()};
        std::array<benchsupport::CurlAnswer, 2> answers;
        size_t next = 0;
        int done = 0;
        for (size_t lane = 0; lane < lanes.size(); ++lane) {
            benchsupport::setUpGet(lanes[lane], urls[next++], answers[lane],
                                   long(MapTileLoader::kReadBufferBytes));
            curl_multi_add_handle(multi, lanes[lane]);
        }
        bool failed = false;
        int running = 1;
        while (running > 0 && !failed) {
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) {
                    continue;
                }
                const size_t lane = message->easy_handle == lanes[0] ? 0 : 1;
                failed = failed || message->data.result != CURLE_OK ||
                         !benchsupport::answeredWhole(lanes[lane], answers[lane]);
                ++done;
                curl_multi_remove_handle(multi, lanes[lane]);
                if (next < urls.size()) {
                    benchsupport::setUpGet(lanes[lane], urls[next++], answers[lane],
                                           long(MapTileLoader::kReadBufferBytes));
                    curl_multi_add_handle(multi, lanes[lane]);
                    running = 1;
                }
            }
            if (running > 0) {
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            }
        }
        for (CURL* lane : lanes) {
            curl_easy_cleanup(lane);
        }
        curl_multi_cleanup(multi);
        if (failed || done != int(urls.size())) {
            state.SkipWithError("a tile did not arrive whole");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(keys.size()));
}

BENCHMARK(TilesThroughMapTileLoader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TilesThroughCurlMulti)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    g_proxy = std::make_unique<benchsupport::DelayingProxy>(port, 10ms);
    if (g_proxy->port() == 0) {
        return QStringLiteral("the delaying proxy could not listen");
    }
    qputenv("PELMORA_MAP_TILE_URL",
            QStringLiteral("https://127.0.0.1:%1/{z}/{x}/{y}.png").arg(g_proxy->port()).toUtf8());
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
                 .ours = "TilesThroughMapTileLoader/real_time",
                 .oursLabel = "24 tiles over https at a 20 ms round trip, map tile loader",
                 .reference = "TilesThroughCurlMulti/real_time",
                 .referenceLabel = "libcurl's multi interface on two kept connections",
                 .decimals = 2,
             },
         .finish =
             [](const benchsupport::BenchReporter&) {
                 std::printf("Target ratio 1.2 at most\n");
                 g_proxy.reset();
                 if (g_server != nullptr) {
                     benchsupport::stopListening(*g_server, g_serverThread);
                     delete g_server;
                     g_server = nullptr;
                 }
             },
         .interleavedRepetitions = 5});
}
