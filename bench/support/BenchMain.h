// The start of every benchmark program: the program under the C library's memory tunables the
// start program gives the application (it starts itself again with them), an offscreen Qt
// application in a fresh sandbox (a temporary $PELMORA_HOME, so user defaults and the database
// start empty), then the benchmarks.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "support/BenchReporter.h"

namespace benchsupport {

enum class BenchApplication { Core, Gui, Widgets };

struct BenchSetup {
    BenchApplication application = BenchApplication::Core;
    // Runs once the application and the sandbox exist. Returns why the benchmarks cannot run
    // (printed, and the program ends with status 1) or an empty text when they can.
    std::function<QString(const QString& sandboxPath)> prepare{};
    // Printed after the benchmarks; without it the usual reporter runs, so --benchmark_format
    // keeps working.
    std::optional<BenchReporter::RatioLine> ratio{};
    // Further lines printed after it, for programs that measure several paths.
    std::vector<BenchReporter::RatioLine> moreRatios{};
    // Runs last, with the reporter's times: for lines of the program's own (rates rather than
    // times) and to stop what prepare started.
    std::function<void(const BenchReporter&)> finish{};
    // When above zero and the command line sets no repetitions: that many repetitions, run in
    // random interleaved order, so a change in the machine's load during the run falls on both
    // sides of a ratio alike (the ratio is then taken between medians).
    int interleavedRepetitions = 0;
};

// Starts the program again (same arguments) under the C library's memory tunables the start
// program gives the application, unless it already runs so; the programs it starts in turn get the
// variable back as it was. runBenchmarks calls it first; a program with a main of its own calls it
// before anything else.
void runUnderApplicationTunables(char** argv);

// A benchmark's own iteration count, or minimum time in seconds: one iteration, and no minimum, in
// a smoke run (PELMORA_BENCH_SMOKE set), which runs every benchmark once to see that it works.
[[nodiscard]] int iterations(int count);
[[nodiscard]] double minTime(double seconds);

// Runs the registered benchmarks with argc/argv's flags; closes the shared database connection
// before the sandbox goes.
int runBenchmarks(int argc, char** argv, const BenchSetup& setup = {});

}  // namespace benchsupport
