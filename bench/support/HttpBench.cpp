#include "support/HttpBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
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

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "d2d/server/D2DServer.h"
#include "platform/http/DigestAuthenticator.h"
#include "support/BenchReporter.h"

namespace benchsupport {

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

bool runServing(const QString& program, const QStringList& arguments, QByteArray* output) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) {
        return false;
    }
    // A real event loop, as the application's main thread runs: what the server hands to the
    // main thread is taken up as soon as it is posted.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning) {
        loop.exec();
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

double wrkRequestsPerSecond(int port, const QByteArray& target, int connections, int seconds,
                            const QByteArray& authorization) {
    QByteArray output;
    const bool ok = runServing(
        QStringLiteral("wrk"),
        {QStringLiteral("-t%1").arg(std::min(connections, 4)),
         QStringLiteral("-c%1").arg(connections), QStringLiteral("-d%1s").arg(seconds),
         QStringLiteral("-H"),
         QStringLiteral("Authorization: ") + QString::fromLatin1(authorization),
         QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QString::fromLatin1(target))},
        &output);
    const auto match = QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)"))
                           .match(QString::fromLatin1(output));
    if (!ok || !match.hasMatch() || output.contains("Non-2xx") ||
        output.contains("Socket errors")) {
        std::fprintf(stderr, "%s\n", output.constData());
        return 0;
    }
    return match.captured(1).toDouble();
}

void wrkRounds(benchmark::State& state, const std::function<double()>& requestsPerSecond) {
    double rps = 0;
    for (auto _ : state) {
        rps = requestsPerSecond();
        if (rps <= 0) {
            state.SkipWithError("wrk failed or got errors");
            return;
        }
        state.SetIterationTime(1.0 / rps);
    }
    state.counters["req/s"] = rps;
}

QString startNginx(const QString& dir, const QString& root, int port,
                   std::unique_ptr<QProcess>& process) {
    QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (nginx.isEmpty()) {
        nginx =
            QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
    }
    if (nginx.isEmpty()) {
        return QStringLiteral("nginx is not installed (scripts/packages.txt)");
    }
    const QString body = dir + QStringLiteral("/nginx-body");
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
            .arg(getuid() == 0 ? QStringLiteral("user root;\n") : QString(), dir, body)
            .arg(port)
            .arg(root);
    if (!writeFile(dir + QStringLiteral("/nginx.conf"), conf.toUtf8())) {
        return QStringLiteral("cannot write the nginx configuration");
    }
    process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(nginx, {QStringLiteral("-c"), dir + QStringLiteral("/nginx.conf"),
                           QStringLiteral("-p"), dir});
    if (!process->waitForStarted(5000)) {
        return QStringLiteral("nginx did not start");
    }
    for (int i = 0; i < 100 && exchange(port, "GET /ok.txt HTTP/1.0\r\n\r\n").isEmpty(); ++i) {
        QThread::msleep(50);
    }
    return {};
}

void stopNginx(std::unique_ptr<QProcess>& process) {
    if (process) {
        process->terminate();
        process->waitForFinished(5000);
        process.reset();
    }
}

void printRate(const BenchReporter& reporter, const char* label, const char* name, double target,
               const char* clientStart) {
    const std::string suffix = "/iterations:1/manual_time";
    const auto ours = reporter.time(name + std::string("Pelmora") + suffix);
    const auto reference = reporter.time(name + std::string("Nginx") + suffix);
    if (!ours || !reference || *ours <= 0) {
        std::printf("%s: not available (a benchmark was skipped or filtered out)\n", label);
        return;
    }
    if (clientStart == nullptr) {
        std::printf("%s: Pelmora at %.2f of nginx's rate (target >= %.2f)\n", label,
                    *reference / *ours, target);
        return;
    }
    const auto start = reporter.time(clientStart);
    const auto netOurs = reporter.netOfStart(*ours, clientStart);
    const auto netReference = reporter.netOfStart(*reference, clientStart);
    if (!start || !netOurs || !netReference) {
        std::printf("%s: Pelmora at %.2f of nginx's rate; the client's start not available\n",
                    label, *reference / *ours);
        return;
    }
    std::printf(
        "%s: Pelmora at %.2f of nginx's rate with the client's start (%.1f ms) in, %.2f net of it "
        "(target >= %.2f)\n",
        label, *reference / *ours, *start, *netReference / *netOurs, target);
}

}  // namespace benchsupport
