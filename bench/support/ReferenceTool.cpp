/*
 * Locates the comparison programs on the PATH and runs them to completion, turning a missing or
 * failing program into a skipped benchmark with a reason. All three runReferenceTool overloads end
 * in runToEnd, and those taking the benchmark state also mark the skip. registerIdleStart and
 * runDjpegScaled are ready benchmark bodies built from findReferenceTool followed by
 * runReferenceTool inside the timing loop.
 */
#include "support/ReferenceTool.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace benchsupport {

QString findReferenceTool(benchmark::State& state, const QString& name, const char* label,
                          const char* debianPackage) {
    const QString program = QStandardPaths::findExecutable(name);
    // Skipping does not stop the caller: it must test for the empty path and return, as the
    // benchmark bodies here do.
    if (program.isEmpty()) {
        const std::string reason =
            std::string(label) + " is not installed (Debian " + debianPackage + ")";
        state.SkipWithError(reason.c_str());
    }
    return program;
}

namespace {

bool runToEnd(const QString& program, const QStringList& arguments, const QString& outputFile) {
    QProcess process;
    // With an output file, the child's standard output goes there instead of into a pipe.
    if (!outputFile.isEmpty()) {
        process.setStandardOutputFile(outputFile);
    }
    process.start(program, arguments);
    // waitForFinished gives false after 60 s or when the program could not start, and both count
    // as failure.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

}  // namespace

bool runReferenceTool(const QString& program, const QStringList& arguments) {
    return runToEnd(program, arguments, {});
}

bool runReferenceTool(benchmark::State& state, const QString& program,
                      const QStringList& arguments) {
    return runReferenceTool(state, program, arguments, {});
}

bool runReferenceTool(benchmark::State& state, const QString& program, const QStringList& arguments,
                      const QString& outputFile) {
    if (runToEnd(program, arguments, outputFile)) {
        return true;
    }
    // The reason names only the program's file name, not its full path.
    const std::string reason = QFileInfo(program).fileName().toStdString() + " failed";
    state.SkipWithError(reason.c_str());
    return false;
}

std::string registerIdleStart(const char* benchmarkName, const QString& name, const char* label,
                              const char* debianPackage, const QStringList& arguments) {
    benchmark::RegisterBenchmark(benchmarkName,
                                 [name, label, debianPackage, arguments](benchmark::State& state) {
                                     const QString program =
                                         findReferenceTool(state, name, label, debianPackage);
                                     if (program.isEmpty()) {
                                         return;
                                     }
                                     for (auto _ : state) {
                                         if (!runReferenceTool(state, program, arguments)) {
                                             return;
                                         }
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // UseRealTime makes Google Benchmark append /real_time to the reported name, so the returned
    // name matches what reports carry.
    return std::string(benchmarkName) + "/real_time";
}

void runDjpegScaled(benchmark::State& state, const QString& scale, const QString& input,
                    const QString& output) {
    const QString program = findReferenceTool(state, QStringLiteral("djpeg"),
                                              "libjpeg-turbo's djpeg", "libjpeg-turbo-progs");
    if (program.isEmpty()) {
        return;
    }
    // The command becomes djpeg -scale <scale> -outfile <output> <input>; each iteration is one
    // complete decode.
    const QStringList arguments{QStringLiteral("-scale"), scale, QStringLiteral("-outfile"), output,
                                input};
    for (auto _ : state) {
        if (!runReferenceTool(state, program, arguments)) {
            return;
        }
    }
}

}  // namespace benchsupport
