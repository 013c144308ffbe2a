// The device-link server against nginx (from Debian), both on 127.0.0.1 in the same run:
//   - serving a 1201 x 901 JPEG from the document root to 32 concurrent keep-alive clients
//     (wrk, 4 threads, 5 s; ours with its Digest credential, which nginx ignores);
//   - receiving a 10 MB multipart upload from curl (a peer's picture for ours; nginx writes the
//     request body to a file of its own).
// Each benchmark is one measured run; its time is per request (photo) or per upload. The last
// lines compare the rates: targets are at least 0.5 of nginx's requests per second and 80 % of
// its upload rate. Needs wrk, nginx and curl (scripts/packages.txt).
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "d2d/server/D2DServer.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "platform/http/DigestAuthenticator.h"
#include "support/BenchReporter.h"
#include "support/SamplePhoto.h"

namespace {

constexpr int kUploadBytes = 10 * 1000 * 1000;
constexpr int kUploadRuns = 5;

struct Bench {
    QString dir;
    std::unique_ptr<D2DServer> server;
    std::unique_ptr<QProcess> nginx;
    int nginxPort = 0;
    QByteArray authorization;
    double oursRps = 0;
    double nginxRps = 0;
    double oursUploadSeconds = 0;
    double nginxUploadSeconds = 0;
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

QString prepare() {
    Bench& b = bench();
    for (const char* tool : {"wrk", "curl"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            return QStringLiteral("%1 is not installed (scripts/packages.txt)").arg(tool);
        }
    }
    QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (nginx.isEmpty()) {
        nginx =
            QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
    }
    if (nginx.isEmpty()) {
        return QStringLiteral("nginx is not installed (scripts/packages.txt)");
    }
    const QString root = b.dir + QStringLiteral("/root");
    QDir().mkpath(root + QStringLiteral("/bench"));
    QDir().mkpath(b.dir + QStringLiteral("/nginx-body"));
    if (!benchsupport::writeSamplePhoto(root + QStringLiteral("/bench/photo.jpg"),
                                        QSize(1201, 901))) {
        return QStringLiteral("cannot write the sample photo");
    }
    QFile(root + QStringLiteral("/ok.txt")).open(QIODevice::WriteOnly);
    QFile(root + QStringLiteral("/upload")).open(QIODevice::WriteOnly);
    // A camera photo's bytes: a JPEG (the server takes nothing else from peers), filled up to size.
    QByteArray upload;
    {
        QBuffer buffer(&upload);
        buffer.open(QIODevice::WriteOnly);
        benchsupport::makeSamplePhoto(QSize(640, 480)).save(&buffer, "JPEG", 92);
    }
    for (qsizetype i = upload.size(); i < kUploadBytes; ++i) {
        upload.append(char((i * 2654435761u) >> 24));
    }
    QFile big(b.dir + QStringLiteral("/upload.jpg"));
    if (!big.open(QIODevice::WriteOnly) || big.write(upload) != upload.size()) {
        return QStringLiteral("cannot write the upload file");
    }
    big.close();

    b.server = std::make_unique<D2DServer>();
    b.server->setListenAddress(QHostAddress::LocalHost);
    b.server->setPublishing(false);
    b.server->setDocumentRoot(root);
    QString error;
    if (!b.server->start(&error)) {
        return QStringLiteral("the server did not start: ") + error;
    }
    b.authorization = digestFor(*b.server, "/bench/photo.jpg");

    b.nginxPort = freePort();
    const QString body = b.dir + QStringLiteral("/nginx-body");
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
    QFile confFile(b.dir + QStringLiteral("/nginx.conf"));
    if (!confFile.open(QIODevice::WriteOnly) || confFile.write(conf.toUtf8()) < 0) {
        return QStringLiteral("cannot write the nginx configuration");
    }
    confFile.close();
    b.nginx = std::make_unique<QProcess>();
    b.nginx->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    b.nginx->start(nginx, {QStringLiteral("-c"), confFile.fileName(), QStringLiteral("-p"), b.dir});
    if (!b.nginx->waitForStarted(5000)) {
        return QStringLiteral("nginx did not start");
    }
    for (int i = 0; i < 100 && exchange(b.nginxPort, "GET /ok.txt HTTP/1.0\r\n\r\n").isEmpty();
         ++i) {
        QThread::msleep(50);
    }
    return {};
}

double requestsPerSecond(int port) {
    QByteArray output;
    const bool ok =
        run(QStringLiteral("wrk"),
            {QStringLiteral("-t4"), QStringLiteral("-c32"), QStringLiteral("-d5s"),
             QStringLiteral("-H"),
             QStringLiteral("Authorization: ") + QString::fromLatin1(bench().authorization),
             QStringLiteral("http://127.0.0.1:%1/bench/photo.jpg").arg(port)},
            &output);
    const auto match = QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)"))
                           .match(QString::fromLatin1(output));
    if (!ok || !match.hasMatch() || output.contains("Non-2xx")) {
        std::fprintf(stderr, "%s\n", output.constData());
        return 0;
    }
    return match.captured(1).toDouble();
}

void servePhoto(benchmark::State& state, int port, double& rps) {
    for (auto _ : state) {
        rps = requestsPerSecond(port);
        if (rps <= 0) {
            state.SkipWithError("wrk failed or got errors");
            return;
        }
        state.SetIterationTime(1.0 / rps);
    }
    state.counters["req/s"] = rps;
}

void ServePhotoPelmora(benchmark::State& state) {
    servePhoto(state, bench().server->port(), bench().oursRps);
}
BENCHMARK(ServePhotoPelmora)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void ServePhotoNginx(benchmark::State& state) {
    servePhoto(state, bench().nginxPort, bench().nginxRps);
}
BENCHMARK(ServePhotoNginx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void upload(benchmark::State& state, const QString& url, const QStringList& headers,
            double& seconds) {
    const QString file = bench().dir + QStringLiteral("/upload.jpg");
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
            QStringLiteral("PicID: 1")},
           bench().oursUploadSeconds);
}
BENCHMARK(UploadPelmora)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void UploadNginx(benchmark::State& state) {
    upload(state, QStringLiteral("http://127.0.0.1:%1/upload").arg(bench().nginxPort), {},
           bench().nginxUploadSeconds);
}
BENCHMARK(UploadNginx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir sandbox;
    qputenv("PELMORA_HOME", sandbox.path().toUtf8());
    QCoreApplication app(argc, argv);
    Bench& b = bench();
    b.dir = sandbox.path();
    if (const QString failure = prepare(); !failure.isEmpty()) {
        std::fprintf(stderr, "D2DServerBench: %s\n", qPrintable(failure));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchsupport::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (b.oursRps > 0 && b.nginxRps > 0) {
        std::printf("photo: Pelmora %.0f req/s, nginx %.0f req/s, ratio %.2f (target >= 0.50)\n",
                    b.oursRps, b.nginxRps, b.oursRps / b.nginxRps);
    }
    if (b.oursUploadSeconds > 0 && b.nginxUploadSeconds > 0) {
        std::printf("upload: Pelmora %.0f MB/s, nginx %.0f MB/s, ratio %.2f (target >= 0.80)\n",
                    kUploadBytes / 1e6 / b.oursUploadSeconds,
                    kUploadBytes / 1e6 / b.nginxUploadSeconds,
                    b.nginxUploadSeconds / b.oursUploadSeconds);
    }
    benchmark::Shutdown();
    b.nginx->terminate();
    b.nginx->waitForFinished(5000);
    b.server.reset();
    D2DSqliteWrapper::getInstense().close();
    return 0;
}
