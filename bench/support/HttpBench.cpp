/*
 * Helpers for the HTTP server benchmarks that keep the Qt event loop turning while a client works,
 * because the server under test accepts on the calling thread. Blocking work such as raw socket
 * requests, wrk runs and waiting for nginx goes either to a helper thread through whileServing or
 * to a child process through runServing, while the calling thread pumps events. exchange and
 * sequentialGets speak raw HTTP over loopback sockets. digestFor and digestsFor first take a
 * challenge nonce through exchange and then build the Digest headers that sequentialGets and wrk
 * send. wrkRounds turns wrk's rate into per-request manual time, and printRate compares the stored
 * times of the Pelmora and nginx variants.
 */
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
#include <chrono>
#include <cstdio>
#include <thread>

#include "d2d/server/D2DServer.h"
#include "platform/http/DigestAuthenticator.h"
#include "support/BenchReporter.h"

namespace benchsupport {

namespace {

// True only when the file opened and every byte was written; a short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

bool runServing(const QString& program, const QStringList& arguments, QByteArray* output) {
    QProcess process;
    process.start(program, arguments);
    // After 5 s without a started child it reports failure and never enters the loop.
    if (!process.waitForStarted(5000)) {
        return false;
    }
    // A real event loop, as the application's main thread runs: what the server hands to the
    // main thread is taken up as soon as it is posted.
    QEventLoop loop;
    // finished is only delivered through an event loop, so connecting after start still catches
    // it; quitting the loop on it ends exec once the child exits.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // exec only runs while the child is still running; otherwise there is nothing to wait for.
    if (process.state() != QProcess::NotRunning) {
        loop.exec();
    }
    if (output) {
        *output = process.readAllStandardOutput();
    }
    // Success needs a normal exit with status 0; a crash or a nonzero status gives false.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Listening on port 0 lets the system pick an unused port. The probe closes when it goes out of
// scope, leaving the number for the caller to bind. The listen result is ignored, so a failed
// listen yields port 0.
int freePort() {
    QTcpServer probe;
    static_cast<void>(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

namespace {

// A connected socket to 127.0.0.1:port, or -1.
int connectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // It connects only when socket() succeeded. A failed connect closes the descriptor and gives
    // -1, while a failed socket() passes its own -1 through.
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    // send may accept fewer bytes than asked, so it loops from the offset; a return of 0 or an
    // error gives false with part of the request already sent.
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), 0);
        if (n <= 0) {
            return false;
        }
        sent += n;
    }
    return true;
}

// Reads one answer from `fd` (`pending` holds what was read past the previous one); true when it
// was a 200 with a Content-Length whose body arrived whole.
bool readOkAnswer(int fd, QByteArray& pending) {
    char buffer[64 * 1024];
    qsizetype headEnd = -1;
    // Reads until the blank line that ends the head appears; bytes past it stay in pending.
    while ((headEnd = pending.indexOf("\r\n\r\n")) < 0) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        pending.append(buffer, n);
    }
    // Lower-casing the head lets the status line and the header name match in any letter case.
    const QByteArray head = pending.left(headEnd).toLower();
    // The leading CRLF in the search makes it match Content-Length only as a header name at the
    // start of a line, never inside the status line.
    const qsizetype at = head.indexOf("\r\ncontent-length:");
    if (!head.startsWith("http/1.1 200") || at < 0) {
        return false;
    }
    // sizeof counts the terminating NUL, so minus one gives the 17 characters of the search text,
    // and the value starts right after the colon.
    const qsizetype valueStart = at + int(sizeof "\r\ncontent-length:") - 1;
    const qsizetype valueEnd = head.indexOf("\r\n", valueStart);
    bool ok = false;
    const qsizetype length =
        head.mid(valueStart, valueEnd < 0 ? -1 : valueEnd - valueStart).trimmed().toLongLong(&ok);
    // Example: for "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", headEnd is 34, so total is
    // 34 + 4 + 5 = 43 bytes, the whole answer.
    const qsizetype total = headEnd + 4 + length;
    while (ok && pending.size() < total) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        pending.append(buffer, n);
    }
    // Only this answer's bytes are dropped, so anything already read of the next answer on the
    // keep-alive connection stays for the next call.
    pending.remove(0, total);
    return ok;
}

// Runs `work` on a thread of its own while the event loop keeps serving (our server accepts
// there).
void whileServing(const std::function<void()>& work) {
    // The lambda captures by reference, so done and work must outlive the thread; the join below
    // ensures that.
    std::atomic<bool> done = false;
    std::thread client([&] {
        work();
        done = true;
    });
    // The calling thread keeps handling events, up to 5 ms per pass, so the server living on it
    // can accept and answer while work blocks on sockets.
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    client.join();
}

QByteArray authorizationFor(D2DServer& server, const QByteArray& nonce, const QByteArray& target) {
    // The fixed client values (MD5, GET, nonce count 00000001, client nonce "bench", qop auth) are
    // the same ones written into the header below, so the server recomputes the same response.
    const QByteArray response = platform::DigestAuthenticator::responseFor(
        "MD5", server.webAlbumUser(), server.realm(), server.webAlbumPassword(), "GET", target,
        nonce, "00000001", "bench", "auth");
    return "Digest username=\"" + server.webAlbumUser().toUtf8() + "\", realm=\"" +
           server.realm().toUtf8() + "\", nonce=\"" + nonce + "\", uri=\"" + target +
           "\", algorithm=MD5, qop=auth, nc=00000001, cnonce=\"bench\", response=\"" + response +
           '"';
}

QByteArray nonceOf(D2DServer& server, const QByteArray& target) {
    // An unauthenticated GET; its challenge answer carries the server's nonce.
    const QByteArray challenge =
        exchange(server.port(), "GET " + target + " HTTP/1.1\r\nHost: b\r\n\r\n");
    const QRegularExpression nonce(QStringLiteral("nonce=\"([^\"]+)\""));
    // Takes the first nonce="..." found in the bytes received; no match gives an empty nonce.
    return nonce.match(QString::fromLatin1(challenge)).captured(1).toLatin1();
}

}  // namespace

// Runs on the helper thread with a single recv of at most 4096 bytes, so a longer answer is cut.
// An empty result means no connection, a failed send, or nothing read.
QByteArray exchange(int port, const QByteArray& request) {
    QByteArray response;
    whileServing([&] {
        const int fd = connectLoopback(port);
        if (fd >= 0 && sendAll(fd, request)) {
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                response = QByteArray(buffer, n);
            }
        }
        if (fd >= 0) {
            ::close(fd);
        }
    });
    return response;
}

QByteArray digestFor(D2DServer& server, const QByteArray& target) {
    return authorizationFor(server, nonceOf(server, target), target);
}

// Every header shares the nonce of one challenge, fetched for the first target, and the same nonce
// count; an empty list sends the server nothing.
QList<QByteArray> digestsFor(D2DServer& server, const QList<QByteArray>& targets) {
    QList<QByteArray> authorizations;
    if (targets.isEmpty()) {
        return authorizations;
    }
    const QByteArray nonce = nonceOf(server, targets.first());
    for (const QByteArray& target : targets) {
        authorizations.append(authorizationFor(server, nonce, target));
    }
    return authorizations;
}

double sequentialGets(int port, const QList<QByteArray>& targets,
                      const QList<QByteArray>& authorizations) {
    double seconds = -1;
    whileServing([&] {
        const int fd = connectLoopback(port);
        if (fd < 0) {
            return;
        }
        QByteArray pending;
        bool ok = true;
        // The clock starts after the connection is made, so only the requests and their answers
        // are timed.
        const auto start = std::chrono::steady_clock::now();
        for (qsizetype i = 0; ok && i < targets.size(); ++i) {
            QByteArray request = "GET " + targets.at(i) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            // Targets beyond the end of authorizations go out without an Authorization header.
            if (i < authorizations.size()) {
                request += "Authorization: " + authorizations.at(i) + "\r\n";
            }
            request += "\r\n";
            // The first failed send or non-200 answer stops the loop and leaves seconds at -1.
            ok = sendAll(fd, request) && readOkAnswer(fd, pending);
        }
        if (ok) {
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        ::close(fd);
    });
    return seconds;
}

double wrkRequestsPerSecond(int port, const QByteArray& target, int connections, int seconds,
                            const QByteArray& authorization) {
    QByteArray output;
    // Threads are capped at 4 and never exceed the connection count, as wrk requires.
    const bool ok = runServing(
        QStringLiteral("wrk"),
        {QStringLiteral("-t%1").arg(std::min(connections, 4)),
         QStringLiteral("-c%1").arg(connections), QStringLiteral("-d%1s").arg(seconds),
         QStringLiteral("-H"),
         QStringLiteral("Authorization: ") + QString::fromLatin1(authorization),
         QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QString::fromLatin1(target))},
        &output);
    // wrk prints its rate on a line "Requests/sec: <number>"; that number is the result.
    const auto match = QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)"))
                           .match(QString::fromLatin1(output));
    // Non-2xx responses or socket errors in wrk's summary make the run count as failed, and wrk's
    // whole output then goes to stderr.
    if (!ok || !match.hasMatch() || output.contains("Non-2xx") ||
        output.contains("Socket errors")) {
        std::fprintf(stderr, "%s\n", output.constData());
        return 0;
    }
    return match.captured(1).toDouble();
}

void wrkRounds(benchmark::State& state, const std::function<double()>& requestsPerSecond) {
    double rps = 0;
    // Each iteration is one complete wrk run.
    for (auto _ : state) {
        rps = requestsPerSecond();
        if (rps <= 0) {
            state.SkipWithError("wrk failed or got errors");
            return;
        }
        // Manual time is seconds per request: at 50000 req/s an iteration reports 20 microseconds,
        // so a faster server shows a smaller time.
        state.SetIterationTime(1.0 / rps);
    }
    // The counter keeps the rate of the last round only.
    state.counters["req/s"] = rps;
}

QString startNginx(const QString& dir, const QString& root, int port,
                   std::unique_ptr<QProcess>& process) {
    // /usr/sbin is searched as well, since it is not always on an ordinary user's PATH.
    QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (nginx.isEmpty()) {
        nginx =
            QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
    }
    if (nginx.isEmpty()) {
        return QStringLiteral("nginx is not installed (scripts/packages.txt)");
    }
    // Request bodies sent to /upload are written here. The mirror subrequest with
    // mirror_request_body makes nginx read the whole body, and the 405 the static handler gives a
    // POST becomes a 200 with /ok.txt.
    const QString body = dir + QStringLiteral("/nginx-body");
    QDir().mkpath(body);
    // Multi-string arg fills %1 to %3 at once (the root-only user line, dir, body), then %4 takes
    // the port and %5 the root. Pid, log and temp files all go under dir, and daemon off keeps
    // nginx as this child process so it can be stopped through it.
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
    // nginx's stderr goes straight to ours; its stdout stays in the process buffer.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(nginx, {QStringLiteral("-c"), dir + QStringLiteral("/nginx.conf"),
                           QStringLiteral("-p"), dir});
    if (!process->waitForStarted(5000)) {
        return QStringLiteral("nginx did not start");
    }
    // Polls up to 100 times, 50 ms apart, until an answer arrives; the empty return follows either
    // way.
    for (int i = 0; i < 100 && exchange(port, "GET /ok.txt HTTP/1.0\r\n\r\n").isEmpty(); ++i) {
        QThread::msleep(50);
    }
    return {};
}

void stopNginx(std::unique_ptr<QProcess>& process) {
    if (process) {
        // terminate sends SIGTERM so nginx shuts down its workers; up to 5 s is waited before the
        // process object is destroyed.
        process->terminate();
        process->waitForFinished(5000);
        process.reset();
    }
}

void printRate(const BenchReporter& reporter, const char* label, const char* name, double target,
               const char* clientStart) {
    // Single-iteration manual-time benchmarks report under this suffix, which completes the names
    // looked up.
    const std::string suffix = "/iterations:1/manual_time";
    const auto ours = reporter.time(name + std::string("Pelmora") + suffix);
    const auto reference = reporter.time(name + std::string("Nginx") + suffix);
    if (!ours || !reference || *ours <= 0) {
        std::printf("%s: not available (a benchmark was skipped or filtered out)\n", label);
        return;
    }
    if (clientStart == nullptr) {
        // Times are per request, so nginx's time over ours equals our rate over nginx's: 20 µs
        // against 25 µs prints 0.80.
        std::printf("%s: Pelmora at %.2f of nginx's rate (target >= %.2f)\n", label,
                    *reference / *ours, target);
        return;
    }
    const auto start = reporter.time(clientStart);
    // Both sides are adjusted by the same client start, since every request of either pays it.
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
