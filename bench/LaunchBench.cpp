// Launch to the first drawn frame of the root screen.
//
// ProcessLaunch starts the real executable (offscreen) and stops the clock when it quits after its
// first frame; InProcessFirstFrame builds the window and root screen in this process and draws
// one frame, which leaves out process and Qt start-up.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "platform/Window.h"
#include "shell/PlaceholderRootController.h"

#ifndef PELMORA_EXECUTABLE
#error "PELMORA_EXECUTABLE must name the application binary"
#endif

namespace {

void ProcessLaunch(benchmark::State& state) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PELMORA_HOME"), home.path());
    env.insert(QStringLiteral("PELMORA_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(PELMORA_EXECUTABLE), {});
        if (!process.waitForFinished(10000) || process.exitCode() != 0) {
            state.SkipWithError("the application did not start and quit cleanly");
            return;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(ProcessLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void InProcessFirstFrame(benchmark::State& state) {
    QTemporaryDir home;
    qputenv("PELMORA_HOME", home.path().toUtf8());
    for (auto _ : state) {
        platform::Window window(2.0);
        window.setRootViewController(new PlaceholderRootController(&window));
        QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&frame);
        window.render(&painter);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(InProcessFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
