// Launch to the home screen's first drawn frame, warm, with a library of 24 albums and 5,000
// photos, their renditions on disk as filing leaves them (target 100 ms); covers arrive
// afterwards and are not timed.
//
// ProcessLaunch starts the real executable (offscreen) and stops the clock when the application
// reports its first frame drawn on its output; "until_exit_ms" is the time until the process has
// ended (what it still waits for after the first frame: the start-up repair's workers, tearing
// down). InProcessFirstFrame runs the application delegate's launch in this process and draws one
// frame, which leaves out process and Qt start-up. Both use the sandbox that main() fills once;
// the first iteration warms the page cache. EmptyQtWindowLaunch times a Qt Widgets program that
// only draws an empty window the same way, the floor a Qt application starts from here; the
// ratio line compares the two (medians of five repetitions of each, run in turn).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <benchmark/benchmark.h>

#include "album/home/HomeController.h"
#include "app/PelmoraAppDelegate.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "support/AlbumStoreSeed.h"
#include "support/BenchMain.h"

#if !defined(PELMORA_EXECUTABLE) || !defined(EMPTY_WINDOW_EXECUTABLE)
#error "PELMORA_EXECUTABLE and EMPTY_WINDOW_EXECUTABLE must name the programs launched"
#endif

namespace {

// Starts `program` once per iteration (offscreen) and times it until it reports its first frame
// on its output; "until_exit_ms" is the time until the process has ended.
void timeFirstFrame(benchmark::State& state, const QString& program,
                    const QProcessEnvironment& env) {
    double untilExitMs = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        process.start(program, {});
        qint64 firstFrame = -1;
        while (firstFrame < 0 && process.waitForReadyRead(10000)) {
            if (process.readAllStandardOutput().contains("first frame\n")) {
                firstFrame = clock.nsecsElapsed();
            }
        }
        const qint64 ended = process.waitForFinished(10000) ? clock.nsecsElapsed() : -1;
        if (firstFrame < 0 || ended < 0 || process.exitCode() != 0) {
            state.SkipWithError("the program did not start and quit cleanly");
            return;
        }
        state.SetIterationTime(static_cast<double>(firstFrame) / 1e9);
        untilExitMs += static_cast<double>(ended) / 1e6;
    }
    state.counters["until_exit_ms"] =
        benchmark::Counter(untilExitMs, benchmark::Counter::kAvgIterations);
}

QProcessEnvironment offscreenEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

void ProcessLaunch(benchmark::State& state) {
    QProcessEnvironment env = offscreenEnvironment();
    env.insert(QStringLiteral("PELMORA_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    env.insert(QStringLiteral("PELMORA_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    timeFirstFrame(state, QStringLiteral(PELMORA_EXECUTABLE), env);
}
BENCHMARK(ProcessLaunch)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(10));

// The floor under ProcessLaunch on this machine: loading Qt's libraries, starting Qt and its
// fonts, and drawing one window.
void EmptyQtWindowLaunch(benchmark::State& state) {
    timeFirstFrame(state, QStringLiteral(EMPTY_WINDOW_EXECUTABLE), offscreenEnvironment());
}
BENCHMARK(EmptyQtWindowLaunch)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(10));

void InProcessFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        platform::Window window(2.0);
        {
            PelmoraAppDelegate delegate(&window);
            delegate.applicationDidFinishLaunchingWithOptions({});
            auto* home =
                qobject_cast<HomeController*>(delegate.rootController()->topViewController());
            if (home == nullptr || home->numberOfItems() <= benchsupport::kSeedAlbumCount) {
                state.SkipWithError("the home screen did not show the library");
                return;
            }
            QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&frame);
            window.render(&painter);
            benchmark::DoNotOptimize(frame.constBits());
        }
        // Drops what the launch queued (location report, cover loads) before the next one.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(InProcessFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(
        argc, argv,
        {
            .application = benchsupport::BenchApplication::Widgets,
            .prepare =
                [](const QString&) {
                    return benchsupport::seedAlbumStore(benchsupport::kSeedAlbumCount,
                                                        benchsupport::kSeedPhotoCount,
                                                        benchsupport::SeedFiles::Renditions)
                               ? QString()
                               : QStringLiteral("could not fill the library");
                },
            .ratio =
                benchsupport::BenchReporter::RatioLine{
                    .ours = "ProcessLaunch/iterations:10/manual_time",
                    .oursLabel = "launch to first frame",
                    .targetMs = 100,
                    .reference = "EmptyQtWindowLaunch/iterations:10/manual_time",
                    .referenceLabel = "empty Qt window",
                    .decimals = 2,
                },
            // Launches of both programs alternate, so a change in the machine's load falls on
            // both sides of the ratio alike.
            .interleavedRepetitions = 5,
        });
}
