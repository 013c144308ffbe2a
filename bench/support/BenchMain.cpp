#include "support/BenchMain.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/storage/SqliteWrapper.h"

namespace benchsupport {

namespace {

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

}  // namespace

int runBenchmarks(int argc, char** argv, const BenchSetup& setup) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir sandbox;
    qputenv("PELMORA_HOME", sandbox.path().toUtf8());
    // A launch asks the maker's notice server; benchmarks keep that on this machine.
    qputenv("PELMORA_NOTICE_SERVER_URL", "http://127.0.0.1:1");
    const std::unique_ptr<QCoreApplication> app = makeApplication(setup.application, argc, argv);
    if (setup.prepare) {
        if (const QString failure = setup.prepare(sandbox.path()); !failure.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                         qPrintable(failure));
            return 1;
        }
    }
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions =
        "--benchmark_repetitions=" + std::to_string(setup.interleavedRepetitions);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    const bool repetitionsGiven = std::any_of(arguments.begin(), arguments.end(), [](char* a) {
        return std::string_view(a).starts_with("--benchmark_repetitions");
    });
    if (setup.interleavedRepetitions > 0 && !repetitionsGiven) {
        arguments.push_back(repetitions.data());
        arguments.push_back(interleave.data());
    }
    arguments.push_back(nullptr);
    int argumentCount = static_cast<int>(arguments.size()) - 1;
    benchmark::Initialize(&argumentCount, arguments.data());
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
    SqliteWrapper::getInstense().close();
    return 0;
}

}  // namespace benchsupport
