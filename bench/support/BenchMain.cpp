/*
 * Runs a benchmark program from start to finish. runBenchmarks first starts the process again
 * under the application's memory tunables. It then points Qt at the offscreen platform and
 * $PELMORA_HOME at a temporary sandbox, builds the kind of application the setup names and runs
 * its prepare hook. Next it hands the command line to Google Benchmark, adding interleaved
 * repetitions when they are asked for and not already given. It uses BenchReporter only when a
 * ratio or a finish hook needs the recorded times. The shared SQLite connection is closed before
 * the sandbox directory goes, at return.
 */
#include "support/BenchMain.h"

#include <QApplication>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/MemoryTunables.h"
#include "shell/storage/SqliteWrapper.h"

namespace benchsupport {

namespace {

// Core is handled after the switch so that every path returns an application. argc is taken by
// reference because Qt's application classes keep a reference to it.
std::unique_ptr<QCoreApplication> makeApplication(BenchApplication kind, int& argc, char** argv) {
    switch (kind) {
        case BenchApplication::Widgets:
            return std::make_unique<QApplication>(argc, argv);
        case BenchApplication::Gui:
            return std::make_unique<QGuiApplication>(argc, argv);
        case BenchApplication::Core:
            break;
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Set while the program runs again under the application's tunables: the value they had before.
constexpr char kOwnTunables[] = "PELMORA_BENCH_OWN_GLIBC_TUNABLES";

}  // namespace

// The benchmarks time what the user gets: the program starts itself again with the C library's
// memory tunables the start program gives the application. The programs it runs in turn (reference
// tools, servers) get the variable back as it was.
void runUnderApplicationTunables(char** argv) {
    // In the program started again, the marker holds the caller's original value. GLIBC_TUNABLES
    // is restored from it (an empty value meaning it was unset), and the marker is dropped so that
    // the next call does not start the program again.
    if (const char* before = std::getenv(kOwnTunables)) {
        if (*before != '\0') {
            ::setenv("GLIBC_TUNABLES", before, 1);
        } else {
            ::unsetenv("GLIBC_TUNABLES");
        }
        ::unsetenv(kOwnTunables);
        return;
    }
    static char tunables[8192];
    const char* own = std::getenv("GLIBC_TUNABLES");
    // compose fails when the merged text does not fit the 8192-byte buffer; the program then goes
    // on without starting again. On success the marker records the original value (empty when
    // there was none) before the variable is replaced.
    if (!memorytunables::compose(own, tunables, sizeof tunables)) {
        std::fprintf(stderr, "GLIBC_TUNABLES is too long to add the application's to\n");
        return;
    }
    ::setenv(kOwnTunables, own != nullptr ? own : "", 1);
    ::setenv("GLIBC_TUNABLES", tunables, 1);
    ::execv("/proc/self/exe", argv);
    // Reached only when execv fails, with the environment already changed; the program exits with
    // status 1.
    std::fprintf(stderr, "cannot start again under the application's memory tunables: %s\n",
                 std::strerror(errno));
    std::exit(1);
}

namespace {

bool smokeRun() {
    return std::getenv("PELMORA_BENCH_SMOKE") != nullptr;
}

}  // namespace

int iterations(int count) {
    return smokeRun() ? 1 : count;
}

// In a smoke run, 1e-9 seconds stands for no minimum time.
double minTime(double seconds) {
    return smokeRun() ? 1e-9 : seconds;
}

int runBenchmarks(int argc, char** argv, const BenchSetup& setup) {
    runUnderApplicationTunables(argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The temporary directory lives until the function returns, so it outlasts the benchmarks and
    // the database close below.
    QTemporaryDir sandbox;
    qputenv("PELMORA_HOME", sandbox.path().toUtf8());
    // A launch asks the maker's notice server; benchmarks keep that on this machine.
    qputenv("PELMORA_NOTICE_SERVER_URL", "http://127.0.0.1:1");
    // Built after the variables are set, because Qt reads QT_QPA_PLATFORM when the application is
    // constructed.
    const std::unique_ptr<QCoreApplication> app = makeApplication(setup.application, argc, argv);
    if (setup.prepare) {
        if (const QString failure = setup.prepare(sandbox.path()); !failure.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                         qPrintable(failure));
            return 1;
        }
    }
    // argv is copied so that flags can be appended. Only pointers into `repetitions` and
    // `interleave` are added, so those strings must outlive Initialize.
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions =
        "--benchmark_repetitions=" + std::to_string(setup.interleavedRepetitions);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    const bool repetitionsGiven = std::any_of(arguments.begin(), arguments.end(), [](char* a) {
        return std::string_view(a).starts_with("--benchmark_repetitions");
    });
    // An explicit --benchmark_repetitions on the command line wins, and then no interleaving flag
    // is added either.
    if (setup.interleavedRepetitions > 0 && !repetitionsGiven) {
        arguments.push_back(repetitions.data());
        arguments.push_back(interleave.data());
    }
    arguments.push_back(nullptr);
    // The trailing null ends the array as argv ends; the count leaves it out. Initialize removes
    // the flags it recognises and lowers the count.
    int argumentCount = static_cast<int>(arguments.size()) - 1;
    benchmark::Initialize(&argumentCount, arguments.data());
    // The custom reporter is used only when something reads its times; otherwise the default
    // reporter runs, which honours --benchmark_format.
    if (setup.ratio || !setup.moreRatios.empty() || setup.finish) {
        BenchReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (setup.ratio) {
            reporter.printRatio(*setup.ratio);
        }
        for (const BenchReporter::RatioLine& line : setup.moreRatios) {
            reporter.printRatio(line);
        }
        if (setup.finish) {
            setup.finish(reporter);
        }
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    // Closed here, while the sandbox still exists.
    SqliteWrapper::getInstense().close();
    return 0;
}

}  // namespace benchsupport
