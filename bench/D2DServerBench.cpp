// The device-link server against nginx (from Debian), both on 127.0.0.1 in the same run:
//   - Photo: a 1201 x 901 JPEG from the document root to 32 concurrent keep-alive clients (wrk,
//     4 threads; ours with its Digest credential, which nginx ignores); target at least 0.5 of
//     nginx's requests per second;
//   - LargeFile: a 5 MB file to 4 clients (wrk, 2 threads), where sending without copying
//     through user space shows; target at least 0.8;
//   - Upload: a 10 MB multipart upload from curl (a peer's picture for ours; nginx writes the
//     request body to a file of its own); target at least 0.8 of nginx's rate.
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
#include <map>
#include <memory>
#include <thread>

#include "d2d/server/D2DServer.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "platform/http/DigestAuthenticator.h"
#include "support/BenchMain.h"
#include "support/SamplePhoto.h"

namespace {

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

// Runs a program to its end while the event loop keeps serving (our server accepts there).
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) {
        return false;
    }
    while (process.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        process.waitForFinished(1);
    }
    if (output) {
        *output = process.readAllStandardOutput();
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

int freePort() {
    QTcpServer probe;
    static_cast<void>(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

// One raw request from a thread of its own, so the server's event loop keeps running.
QByteArray exchange(int port, const QByteArray& request) {
    QByteArray response;
    std::atomic<bool> done = false;
    std::thread client([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd, request.constData(), request.size(), 0) == request.size()) {
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                response = QByteArray(buffer, n);
            }
        }
        ::close(fd);
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    client.join();
    return response;
}

QByteArray digestFor(D2DServer& server, const QByteArray& target) {
    const QByteArray challenge =
        exchange(server.port(), "GET " + target + " HTTP/1.1\r\nHost: b\r\n\r\n");
    const QRegularExpression nonce(QStringLiteral("nonce=\"([^\"]+)\""));
    const QByteArray value = nonce.match(QString::fromLatin1(challenge)).captured(1).toLatin1();
    const QByteArray response = platform::DigestAuthenticator::responseFor(
        "MD5", server.webAlbumUser(), server.realm(), server.webAlbumPassword(), "GET", target,
        value, "00000001", "bench", "auth");
    return "Digest username=\"" + server.webAlbumUser().toUtf8() + "\", realm=\"" +
           server.realm().toUtf8() + "\", nonce=\"" + value + "\", uri=\"" + target +
           "\", algorithm=MD5, qop=auth, nc=00000001, cnonce=\"bench\", response=\"" + response +
           '"';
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
    QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (nginx.isEmpty()) {
        nginx =
            QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
    }
    if (nginx.isEmpty()) {
        return QStringLiteral("nginx is not installed (scripts/packages.txt)");
    }
    b.nginxPort = freePort();
    const QString body = b.dir + QStringLiteral("/nginx-body");
    QDir().mkpath(body);
    const QString conf =
        QStringLiteral(
            "%1worker_processes auto; daemon off; pid %2/nginx.pid;\n"
            "error_log %2/nginx-error.log;\n"
            "events { worker_connections 1024; }\n"
            "http { access_log off; sendfile on; tcp_nopush on;\n"
            "  keepalive_requests 1000000;\n"
            "  client_body_temp_path %3; proxy_temp_path %3;\n"
            "  fastcgi_temp_path %3; uwsgi_temp_path %3; scgi_temp_path %3;\n"
            "  server { listen 127.0.0.1:%4; root %5; client_max_body_size 64m;\n"
            "    location = /upload { client_body_in_file_only clean;\n"
            "      mirror /mirror; mirror_request_body on;\n"
            "      error_page 405 =200 /ok.txt; }\n"
            "    location = /mirror { internal; return 204; }\n"
            "  }\n"
            "}\n")
            .arg(getuid() == 0 ? QStringLiteral("user root;\n") : QString(), b.dir, body)
            .arg(b.nginxPort)
            .arg(root);
    if (!writeFile(b.dir + QStringLiteral("/nginx.conf"), conf.toUtf8())) {
        return QStringLiteral("cannot write the nginx configuration");
    }
    b.nginx = std::make_unique<QProcess>();
    b.nginx->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    b.nginx->start(nginx, {QStringLiteral("-c"), b.dir + QStringLiteral("/nginx.conf"),
                           QStringLiteral("-p"), b.dir});
    if (!b.nginx->waitForStarted(5000)) {
        return QStringLiteral("nginx did not start");
    }
    for (int i = 0; i < 100 && exchange(b.nginxPort, "GET /ok.txt HTTP/1.0\r\n\r\n").isEmpty();
         ++i) {
        QThread::msleep(50);
    }
    return {};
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
        b.authorizations[target] = digestFor(*b.server, target);
    }
    return startNginx(root);
}

double requestsPerSecond(int port, const QByteArray& target, int connections) {
    QByteArray output;
    const bool ok = run(
        QStringLiteral("wrk"),
        {QStringLiteral("-t%1").arg(std::min(connections, 4)),
         QStringLiteral("-c%1").arg(connections), QStringLiteral("-d%1s").arg(kRoundSeconds),
         QStringLiteral("-H"),
         QStringLiteral("Authorization: ") + QString::fromLatin1(bench().authorizations[target]),
         QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QString::fromLatin1(target))},
        &output);
    const auto match = QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)"))
                           .match(QString::fromLatin1(output));
    if (!ok || !match.hasMatch() || output.contains("Non-2xx")) {
        std::fprintf(stderr, "%s\n", output.constData());
        return 0;
    }
    return match.captured(1).toDouble();
}

// One wrk round; its time is per request.
void serve(benchmark::State& state, int port, const QByteArray& target, int connections) {
    double rps = 0;
    for (auto _ : state) {
        rps = requestsPerSecond(port, target, connections);
        if (rps <= 0) {
            state.SkipWithError("wrk failed or got errors");
            return;
        }
        state.SetIterationTime(1.0 / rps);
    }
    state.counters["req/s"] = rps;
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

// kUploadRuns uploads with curl; the time is per upload.
void upload(benchmark::State& state, const QString& url, const QStringList& headers) {
    const QString file = bench().dir + QStringLiteral("/upload.jpg");
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kUploadRuns; ++i) {
            QStringList arguments{QStringLiteral("-sf"), QStringLiteral("-o"),
                                  QStringLiteral("/dev/null"), QStringLiteral("-F"),
                                  QStringLiteral("D2DPicInfoDO=@%1;filename=upload.jpg").arg(file)};
            for (const QString& header : headers) {
                arguments << QStringLiteral("-H") << header;
            }
            arguments << url;
            if (!run(QStringLiteral("curl"), arguments)) {
                state.SkipWithError("the upload failed");
                return;
            }
        }
        seconds = timer.nsecsElapsed() / 1e9 / kUploadRuns;
        state.SetIterationTime(seconds);
    }
    state.counters["MB/s"] = kUploadBytes / 1e6 / seconds;
}

void UploadPelmora(benchmark::State& state) {
    upload(state, QStringLiteral("http://127.0.0.1:%1/post/image").arg(bench().server->port()),
           {QStringLiteral("Action: /post/image"), QStringLiteral("DeviceID: bench-peer"),
            QStringLiteral("PicID: 1")});
}
void UploadNginx(benchmark::State& state) {
    upload(state, QStringLiteral("http://127.0.0.1:%1/upload").arg(bench().nginxPort), {});
}
BENCHMARK(UploadPelmora)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(UploadNginx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Ours against nginx in rate (the inverse of the median times), with the target.
void printRate(const benchsupport::BenchReporter& reporter, const char* label, const char* name,
               double target) {
    const std::string suffix = "/iterations:1/manual_time";
    const auto ours = reporter.time(name + std::string("Pelmora") + suffix);
    const auto reference = reporter.time(name + std::string("Nginx") + suffix);
    if (!ours || !reference || *ours <= 0) {
        std::printf("%s: not available (a benchmark was skipped or filtered out)\n", label);
        return;
    }
    std::printf("%s: Pelmora at %.2f of nginx's rate (target >= %.2f)\n", label, *reference / *ours,
                target);
}

void finish(const benchsupport::BenchReporter& reporter) {
    printRate(reporter, "photo, 32 connections", "Photo", 0.5);
    printRate(reporter, "5 MB file, 4 connections", "LargeFile", 0.8);
    printRate(reporter, "10 MB upload", "Upload", 0.8);
    Bench& b = bench();
    if (b.nginx) {
        b.nginx->terminate();
        b.nginx->waitForFinished(5000);
    }
    b.server.reset();
    D2DSqliteWrapper::getInstense().close();
}

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv, {.prepare = prepare, .finish = finish, .interleavedRepetitions = 7});
}
