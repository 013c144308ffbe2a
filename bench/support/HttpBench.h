// What the server benchmarks share: programs (wrk, curl) run while the event loop keeps serving,
// free ports, raw requests from a thread of their own, and a Digest credential for wrk to send.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace benchmark {
class State;
}

class D2DServer;

namespace benchsupport {
class BenchReporter;
}
class QProcess;

namespace benchsupport {

// Runs a program to its end while the event loop keeps serving (our server accepts there).
bool runServing(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);
int freePort();
// One raw request on 127.0.0.1 from a thread of its own; the first bytes of the answer.
QByteArray exchange(int port, const QByteArray& request);
// An Authorization header value for GET `target` with the server's web-album credential.
QByteArray digestFor(D2DServer& server, const QByteArray& target);
// The same for each of `targets`, from one challenge.
QList<QByteArray> digestsFor(D2DServer& server, const QList<QByteArray>& targets);
// Asks for the targets in turn on one keep-alive connection to 127.0.0.1:port, each with its
// Authorization value when there is one, as a browser fetches a page's pictures; the seconds it
// took, or a negative number when an answer was not a whole 200 or the connection broke.
double sequentialGets(int port, const QList<QByteArray>& targets,
                      const QList<QByteArray>& authorizations);
// wrk's requests per second against 127.0.0.1:port; 0 when it failed or got errors.
double wrkRequestsPerSecond(int port, const QByteArray& target, int connections, int seconds,
                            const QByteArray& authorization);

// One round of `requestsPerSecond` (wrk) per iteration, timed per request; an error when it
// answers 0.
void wrkRounds(benchmark::State& state, const std::function<double()>& requestsPerSecond);

// Starts nginx from Debian on 127.0.0.1:port serving `root` (state in `dir`; "/upload" takes a
// request body into a file); returns why it could not, or an empty text once it answers.
QString startNginx(const QString& dir, const QString& root, int port,
                   std::unique_ptr<QProcess>& process);
void stopNginx(std::unique_ptr<QProcess>& process);
// "<label>: Pelmora at R of nginx's rate (target >= T)" from the medians of <name>Pelmora and
// <name>Nginx (single-iteration, manual-time benchmarks). With `clientStart`, the benchmark timing
// the client program's idle start (which both sides pay on every request): that start printed,
// and the rate net of it on both sides, which the target is for.
void printRate(const BenchReporter& reporter, const char* label, const char* name, double target,
               const char* clientStart = nullptr);

}  // namespace benchsupport
