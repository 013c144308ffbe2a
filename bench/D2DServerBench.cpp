// The device-link server against nginx (from Debian), both on 127.0.0.1 in the same run:
//   - Photo: a 1201 x 901 JPEG from the document root to 32 concurrent keep-alive clients (wrk,
//     4 threads; ours with its Digest credential, which nginx ignores); target at least 0.5 of
//     nginx's requests per second;
//   - LargeFile: a 5 MB file to 4 clients (wrk, 2 threads), where sending without copying
//     through user space shows; target at least 0.8;
//   - Upload: a 10 MB multipart upload from curl (a peer's picture for ours; nginx writes the
//     request body to a file of its own); target at least 0.8 of nginx's rate once curl's idle
//     start (CurlStart, timed in the same run) is taken off both sides.
// Every repetition is one round of kRoundSeconds (uploads: kUploadRuns of them); the rounds of
// both servers run in random interleaved order (7 repetitions unless the command line sets
// some), so a change in the machine's load falls on both sides alike, and each ratio is taken
// between medians. Needs wrk, nginx and curl (scripts/packages.txt).
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "d2d/server/D2DServer.h"
#include "d2d/store/D2DFileService.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "platform/http/DigestAuthenticator.h"
#include "support/BenchMain.h"
#include "support/HttpBench.h"
#include "support/ReferenceTool.h"
#include "support/SamplePhoto.h"

namespace {

using benchsupport::exchange;
using benchsupport::freePort;

constexpr int kUploadBytes = 10 * 1000 * 1000;
constexpr int kLargeFileBytes = 5 * 1000 * 1000;
constexpr int kUploadRuns = 5;
constexpr int kRoundSeconds = 3;

struct Bench {
    QString dir;
    std::unique_ptr<D2DServer> server;
    std::unique_ptr<QProcess> nginx;
    int nginxPort = 0;
    std::map<QByteArray, QByteArray> authorizations;  // by request target
};

Bench& bench() {
    static Bench instance;
    return instance;
}

// A camera photo's bytes: a JPEG (the server takes nothing else from peers), filled up to size.
QByteArray photoBytes(qsizetype size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    benchsupport::makeSamplePhoto(QSize(640, 480)).save(&buffer, "JPEG", 92);
    for (qsizetype i = bytes.size(); i < size; ++i) {
        bytes.append(char((i * 2654435761u) >> 24));
    }
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString startNginx(const QString& root) {
    Bench& b = bench();
    b.nginxPort = freePort();
    return benchsupport::startNginx(b.dir, root, b.nginxPort, b.nginx);
}

QString prepare(const QString& sandbox) {
    Bench& b = bench();
    b.dir = sandbox;
    for (const char* tool : {"wrk", "curl"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            return QStringLiteral("%1 is not installed (scripts/packages.txt)").arg(tool);
        }
    }
    const QString root = b.dir + QStringLiteral("/root");
    QDir().mkpath(root + QStringLiteral("/bench"));
    if (!benchsupport::writeSamplePhoto(root + QStringLiteral("/bench/photo.jpg"),
                                        QSize(1201, 901)) ||
        !writeFile(root + QStringLiteral("/bench/large.jpg"), photoBytes(kLargeFileBytes)) ||
        !writeFile(root + QStringLiteral("/ok.txt"), {}) ||
        !writeFile(root + QStringLiteral("/upload"), {}) ||
        !writeFile(b.dir + QStringLiteral("/upload.jpg"), photoBytes(kUploadBytes))) {
        return QStringLiteral("cannot write the files to serve and upload");
    }

    b.server = std::make_unique<D2DServer>();
    b.server->setListenAddress(QHostAddress::LocalHost);
    b.server->setPublishing(false);
    b.server->setDocumentRoot(root);
    // Every one of wrk's connections comes from 127.0.0.1.
    D2DServerLimits limits = b.server->limits();
    limits.clients.maxPerAddress = limits.clients.maxConnections;
    limits.clients.maxUnauthenticatedPerAddress = limits.clients.maxConnections;
    b.server->setLimits(limits);
    QString error;
    if (!b.server->start(&error)) {
        return QStringLiteral("the server did not start: ") + error;
    }
    for (const QByteArray target : {"/bench/photo.jpg", "/bench/large.jpg"}) {
        b.authorizations[target] = benchsupport::digestFor(*b.server, target);
    }
    return startNginx(root);
}

double requestsPerSecond(int port, const QByteArray& target, int connections) {
    return benchsupport::wrkRequestsPerSecond(port, target, connections, kRoundSeconds,
                                              bench().authorizations[target]);
}

// One wrk round; its time is per request.
void serve(benchmark::State& state, int port, const QByteArray& target, int connections) {
    benchsupport::wrkRounds(state, [&] { return requestsPerSecond(port, target, connections); });
}

void PhotoPelmora(benchmark::State& state) {
    serve(state, bench().server->port(), "/bench/photo.jpg", 32);
}
void PhotoNginx(benchmark::State& state) {
    serve(state, bench().nginxPort, "/bench/photo.jpg", 32);
}
void LargeFilePelmora(benchmark::State& state) {
    serve(state, bench().server->port(), "/bench/large.jpg", 4);
}
void LargeFileNginx(benchmark::State& state) {
    serve(state, bench().nginxPort, "/bench/large.jpg", 4);
}
BENCHMARK(PhotoPelmora)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhotoNginx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(LargeFilePelmora)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(LargeFileNginx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// kUploadRuns uploads with curl; the time is per upload. `headers` gives each upload's extra
// headers; `afterEach` runs (timed) after each upload and says whether it found what it
// looked for; `afterTiming` runs after each round's timing.
void upload(benchmark::State& state, const QString& url,
            const std::function<QStringList(int)>& headers,
            const std::function<bool(int)>& afterEach = {},
            const std::function<void()>& afterTiming = {}) {
    const QString file = bench().dir + QStringLiteral("/upload.jpg");
    double seconds = 0;
    int number = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kUploadRuns; ++i) {
            ++number;
            QStringList arguments{QStringLiteral("-sf"), QStringLiteral("-o"),
                                  QStringLiteral("/dev/null"), QStringLiteral("-F"),
                                  QStringLiteral("D2DPicInfoDO=@%1;filename=upload.jpg").arg(file)};
            for (const QString& header : headers(number)) {
                arguments << QStringLiteral("-H") << header;
            }
            arguments << url;
            if (!benchsupport::runServing(QStringLiteral("curl"), arguments)) {
                state.SkipWithError("the upload failed");
                return;
            }
            if (afterEach && !afterEach(number)) {
                state.SkipWithError("the uploaded file was not where it should be");
                return;
            }
        }
        seconds = timer.nsecsElapsed() / 1e9 / kUploadRuns;
        state.SetIterationTime(seconds);
        if (afterTiming) {
            afterTiming();
        }
    }
    state.counters["MB/s"] = kUploadBytes / 1e6 / seconds;
}

// Each picture under a number of its own, as a peer sends them, moved once it arrived, as the
// device-link manager moves it into the chat's folder: nginx, too, writes each upload into a new
// file and gives it up at the end of the request, after its answer. Deleting a 10 MB file frees
// its cached pages, which takes milliseconds: neither side's answer waits for that, so the moved
// pictures are deleted untimed.
QString movedPictures() {
    const QString folder = bench().dir + QStringLiteral("/moved");
    QDir().mkpath(folder);
    return folder;
}

void UploadPelmora(benchmark::State& state) {
    upload(
        state, QStringLiteral("http://127.0.0.1:%1/post/image").arg(bench().server->port()),
        [](int number) {
            return QStringList{QStringLiteral("Action: /post/image"),
                               QStringLiteral("DeviceID: bench-peer"),
                               QStringLiteral("PicID: %1").arg(number)};
        },
        [](int number) {
            // The name the server gives a peer's picture: P and the number in eight digits.
            const QString kept =
                D2DFileService::rootPath() +
                QStringLiteral("/tmp/bench-peer/P%1.jpg").arg(number, 8, 10, QLatin1Char('0'));
            return QFile::rename(kept, movedPictures() + QStringLiteral("/P%1.jpg").arg(number));
        },
        [] { QDir(movedPictures()).removeRecursively(); });
}
void UploadNginx(benchmark::State& state) {
    upload(state, QStringLiteral("http://127.0.0.1:%1/upload").arg(bench().nginxPort),
           [](int) { return QStringList(); });
}
BENCHMARK(UploadPelmora)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(UploadNginx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// curl's idle start, which every upload on both sides pays.
const std::string kCurlStart = benchsupport::registerIdleStart(
    "CurlStart", QStringLiteral("curl"), "curl", "curl", {QStringLiteral("--version")});

// Ours against nginx in rate (the inverse of the median times), with the target.
void finish(const benchsupport::BenchReporter& reporter) {
    using benchsupport::printRate;
    printRate(reporter, "photo, 32 connections", "Photo", 0.5);
    printRate(reporter, "5 MB file, 4 connections", "LargeFile", 0.8);
    printRate(reporter, "10 MB upload", "Upload", 0.8, kCurlStart.c_str());
    Bench& b = bench();
    benchsupport::stopNginx(b.nginx);
    b.server.reset();
    D2DSqliteWrapper::getInstense().close();
}

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv, {.prepare = prepare, .finish = finish, .interleavedRepetitions = 7});
}
