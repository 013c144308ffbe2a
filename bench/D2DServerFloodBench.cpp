// The device-link server's bystander under floods, measured as a stranger measures it: the server
// with the product's limits in this process, a flood from 250 loopback addresses (127.0.0.2 and
// up), eight connections each, in a process of its own, and a bystander from 127.0.1.10 in a third,
// making one request at a time on a new connection each, 40 times, sent with its connection or
// 5, 50 or 200 ms after it:
//   - CloseFlood: every flooding connection sends a request that asks the server to close
//     ("Connection: close") with its connection, reads the answer and connects again at once;
//   - IdleFlood: every flooding connection sends nothing and holds for 3 s, then closes and
//     connects again at once: waves of 2,000 connections, the bystander's tries among the first.
// Each run floods a fresh server; the bystander begins 1 s into the flood (or as many seconds as
// PELMORA_BENCH_FLOOD_SECONDS says). A try is missed when the server closes it unanswered or does
// not answer within 5 s. Each run prints its tries and misses (the counters); the last lines give,
// for each case, the misses in all and the worst run. The figures mean something only as the
// worst of several runs on a machine as loaded as the users' (--benchmark_repetitions=5). The
// flood and the bystander are this program, started again with "--flood" or "--bystander".
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "d2d/server/D2DServer.h"
#include "d2d/store/D2DSqliteWrapper.h"
#include "support/BenchMain.h"
#include "support/EventWait.h"
#include "support/FloodClients.h"

namespace {

using std::chrono::milliseconds;
using FloodKind = benchsupport::FloodOptions::Kind;

constexpr char kBystanderAddress[] = "127.0.1.10";

// How long the flood runs before the bystander begins: 1 s, or PELMORA_BENCH_FLOOD_SECONDS to see
// a server long under the flood.
milliseconds floodBeforeBystander() {
    const char* seconds = std::getenv("PELMORA_BENCH_FLOOD_SECONDS");
    const int value = seconds ? std::atoi(seconds) : 0;
    return value > 0 ? milliseconds(value * 1000) : milliseconds(1000);
}

bool smokeRun() {
    return std::getenv("PELMORA_BENCH_SMOKE") != nullptr;
}
// A smoke run floods from a few addresses and tries three times: it shows the run works.
int floodAddresses() {
    return smokeRun() ? 10 : 250;
}
int floodPerAddress() {
    return smokeRun() ? 2 : 8;
}
int bystanderTries() {
    return smokeRun() ? 3 : 40;
}

class PongDelegate : public D2DServerDelegate {
public:
    Response responseForGetRequestForConnection(const QVariantMap&,
                                                const D2DConnectionInfo&) override {
        return platform::HttpResponse::withData("pong", "text/plain");
    }
};

struct Tally {
    int tries = 0;
    int misses = 0;
    int worstMisses = -1;
    int worstTries = 0;
};

struct Bench {
    PongDelegate delegate;
    std::unique_ptr<D2DServer> server;
    std::map<std::string, Tally> tallies;  // by benchmark name
};

Bench& bench() {
    static Bench instance;
    return instance;
}

QString prepare(const QString&) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    Bench& b = bench();
    b.server = std::make_unique<D2DServer>();
    b.server->setListenAddress(QHostAddress::LocalHost);
    b.server->setPublishing(false);
    b.server->setD2dDelegate(&b.delegate);
    QString error;
    if (!b.server->start(&error)) {
        return QStringLiteral("the server did not start: ") + error;
    }
    return {};
}

// This program again, in the mode the arguments give.
std::unique_ptr<QProcess> startAgain(const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(), arguments);
    return process;
}

void flood(benchmark::State& state, FloodKind kind) {
    Bench& b = bench();
    const auto sendAfter = milliseconds(state.range(0));
    const int tries = bystanderTries();
    char label[64];
    std::snprintf(label, sizeof label, "%s, request %3lld ms after",
                  kind == FloodKind::Closing ? "close flood" : "idle flood",
                  static_cast<long long>(sendAfter.count()));
    const std::string name = label;
    Tally& tally = b.tallies[name];
    for (auto _ : state) {
        // A fresh server each run, as a stranger's first: nothing it learnt of the hosts before.
        b.server->stop();
        if (!b.server->start()) {
            state.SkipWithError("the server did not start again");
            return;
        }
        const QString port = QString::number(b.server->port());
        auto flooding = startAgain(
            {QStringLiteral("--flood"),
             kind == FloodKind::Closing ? QStringLiteral("closing") : QStringLiteral("idle"), port,
             QString::number(floodAddresses()), QString::number(floodPerAddress())});
        if (!flooding->waitForStarted()) {
            state.SkipWithError("the flood did not start");
            return;
        }
        benchsupport::waitFor([] { return false; }, int(floodBeforeBystander().count()));
        QElapsedTimer timer;
        timer.start();
        auto bystander = startAgain({QStringLiteral("--bystander"), port,
                                     QString::number(sendAfter.count()), QString::number(tries)});
        const bool ended = benchsupport::waitFor(
            [&] { return bystander->state() == QProcess::NotRunning; }, tries * 6000 + 10000);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        flooding->kill();
        flooding->waitForFinished();
        if (!ended) {
            bystander->kill();
            bystander->waitForFinished();
            state.SkipWithError("the bystander did not end");
            return;
        }
        const QByteArray output = bystander->readAllStandardOutput();
        const auto last = QRegularExpression(QStringLiteral("tries (\\d+) misses (\\d+)"))
                              .match(QString::fromUtf8(output));
        if (!last.hasMatch()) {
            state.SkipWithError("the bystander told nothing");
            return;
        }
        const int misses = last.captured(2).toInt();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("try ") && !line.contains(": answered")) {
                std::printf("  %s: %s\n", name.c_str(), line.constData());
            }
        }
        tally.tries += tries;
        tally.misses += misses;
        if (misses > tally.worstMisses) {
            tally.worstMisses = misses;
            tally.worstTries = tries;
        }
        state.counters["tries"] = tries;
        state.counters["misses"] = misses;
    }
}

void CloseFlood(benchmark::State& state) {
    flood(state, FloodKind::Closing);
}
void IdleFlood(benchmark::State& state) {
    flood(state, FloodKind::Idle);
}
BENCHMARK(CloseFlood)
    ->ArgName("sendAfterMs")
    ->Arg(0)
    ->Arg(5)
    ->Arg(50)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(IdleFlood)
    ->ArgName("sendAfterMs")
    ->Arg(0)
    ->Arg(5)
    ->Arg(50)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void finish(const benchsupport::BenchReporter&) {
    Bench& b = bench();
    std::printf("the bystander (flood from %d addresses x %d connections each):\n",
                floodAddresses(), floodPerAddress());
    for (const auto& [name, tally] : b.tallies) {
        if (tally.tries > 0) {
            std::printf("  %-34s missed %d of %d; worst run %d of %d\n", name.c_str(), tally.misses,
                        tally.tries, tally.worstMisses, tally.worstTries);
        }
    }
    b.server.reset();
    D2DSqliteWrapper::getInstense().close();
}

// "--flood closing|idle <port> <addresses> <per address>" or "--bystander <port> <ms> <tries>".
std::optional<int> runAsClient(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--flood") == 0) {
        benchsupport::FloodOptions options;
        options.kind = std::strcmp(argv[2], "idle") == 0 ? FloodKind::Idle : FloodKind::Closing;
        options.port = quint16(std::atoi(argv[3]));
        options.addresses = std::atoi(argv[4]);
        options.perAddress = std::atoi(argv[5]);
        options.lasting = std::chrono::hours(1);  // until the benchmark ends it
        return benchsupport::runFlood(options);
    }
    if (argc == 5 && std::strcmp(argv[1], "--bystander") == 0) {
        benchsupport::BystanderOptions options;
        options.address = kBystanderAddress;
        options.port = quint16(std::atoi(argv[2]));
        options.sendAfter = milliseconds(std::atoi(argv[3]));
        options.tries = std::atoi(argv[4]);
        return benchsupport::runBystander(options);
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = runAsClient(argc, argv)) {
        return *status;
    }
    return benchsupport::runBenchmarks(argc, argv, {.prepare = prepare, .finish = finish});
}
