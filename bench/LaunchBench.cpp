// Launch to the home screen's first drawn frame, warm, with a library of 24 albums and 5,000
// photos, their renditions on disk as filing leaves them (target 100 ms); covers arrive
// afterwards and are not timed.
//
// ProcessLaunch starts the real executable (offscreen) and stops the clock when the application
// reports its first frame drawn on its output; "until_exit_ms" is the time until the process has
// ended (what it still waits for after the first frame: the start-up repair's workers, tearing
// down). InProcessFirstFrame runs the application delegate's launch in this process and draws one
// frame, which leaves out process and Qt start-up. Both use the sandbox that main() fills once;
// the first iteration warms the page cache.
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

#ifndef PELMORA_EXECUTABLE
#error "PELMORA_EXECUTABLE must name the application binary"
#endif

namespace {

void ProcessLaunch(benchmark::State& state) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PELMORA_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    env.insert(QStringLiteral("PELMORA_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(PELMORA_EXECUTABLE), {});
        qint64 firstFrame = -1;
        while (firstFrame < 0 && process.waitForReadyRead(10000)) {
            if (process.readAllStandardOutput().contains("first frame\n")) {
                firstFrame = clock.nsecsElapsed();
            }
        }
        const qint64 ended = process.waitForFinished(10000) ? clock.nsecsElapsed() : -1;
        if (firstFrame < 0 || ended < 0 || process.exitCode() != 0) {
            state.SkipWithError("the application did not start and quit cleanly");
            return;
        }
        state.SetIterationTime(static_cast<double>(firstFrame) / 1e9);
        state.counters["until_exit_ms"] += benchmark::Counter(static_cast<double>(ended) / 1e6,
                                                              benchmark::Counter::kAvgIterations);
    }
}
BENCHMARK(ProcessLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
        });
}
