// The reference programs benchmarks compare against (vipsthumbnail, ImageMagick, cjpeg, unzip):
// found on the PATH, run to the end, and a benchmark skipped with the reason when they are
// missing or fail.
#pragma once

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <string>

namespace benchsupport {

// The program's path, or an empty text after marking the benchmark skipped with "<label> is not
// installed (Debian <package>)".
QString findReferenceTool(benchmark::State& state, const QString& name, const char* label,
                          const char* debianPackage);

// Runs the program to the end (a minute at most); true when it exited normally with status 0.
bool runReferenceTool(const QString& program, const QStringList& arguments);

// The same, marking the benchmark skipped with "<name of the program> failed" when it did not
// succeed.
bool runReferenceTool(benchmark::State& state, const QString& program,
                      const QStringList& arguments);

// The same for a program that writes its result to standard output: that goes to `outputFile`.
bool runReferenceTool(benchmark::State& state, const QString& program, const QStringList& arguments,
                      const QString& outputFile);

// Registers the benchmark `benchmarkName` (milliseconds, real time) timing the idle start of the
// program found as `name`, run with `arguments`: the least work it accepts (printing its
// version), so a reference's ratio can be taken net of the start every run of it pays. Skipped
// like the reference when the program is missing or fails. Returns the name the benchmark reports
// (for BenchReporter::RatioLine::referenceStart); call it at namespace scope, as BENCHMARK is.
std::string registerIdleStart(const char* benchmarkName, const QString& name, const char* label,
                              const char* debianPackage, const QStringList& arguments);

// The body of a benchmark timing libjpeg-turbo's djpeg decoding `input` at `scale` ("1/4") into
// `output`; skipped when djpeg is missing or fails.
void runDjpegScaled(benchmark::State& state, const QString& scale, const QString& input,
                    const QString& output);

}  // namespace benchsupport
