// The console reporter of the benchmark programs: prints as usual and keeps each benchmark's real
// time per iteration, so a program can end with a line comparing it to a reference.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace benchsupport {

class BenchReporter : public benchmark::ConsoleReporter {
public:
    // "<oursLabel> 12.3 ms (target 50 ms), <referenceLabel> 4.5 ms, ratio 2.73"; the names are
    // the benchmarks' reported names, the target is left out when not set.
    //
    // A reference that is a program pays its start on every run, which our in-process path does
    // not: `referenceStart` names the benchmark timing that program's idle start in the same run.
    // It is printed beside the reference, and the ratio is given net of it too ("start 1.2 ms,
    // net ratio 3.10"). `oursStart` does the same for our side, when it too runs a program (a
    // client whose start is no part of what is measured).
    struct RatioLine {
        std::string ours{};
        std::string oursLabel{};
        std::optional<double> targetMs{};
        std::string reference{};
        std::string referenceLabel{};
        int decimals = 1;
        std::string referenceStart{};
        int referenceStarts = 1;  // how many times the reference starts its program
        std::string oursStart{};
    };

    void ReportRuns(const std::vector<Run>& runs) override;

    // Real time per iteration in the benchmark's own unit (the median over repetitions when they
    // are asked for); empty when it failed or did not run.
    [[nodiscard]] std::optional<double> time(const std::string& name) const;

    // Says so instead when either benchmark was skipped or filtered out.
    void printRatio(const RatioLine& line) const;
    // `ms` less `count` times the time of the benchmark `start` (a program's idle start), when it
    // ran and that leaves something; nothing otherwise.
    [[nodiscard]] std::optional<double> netOfStart(double ms, const std::string& start,
                                                   int count = 1) const;
    // "<label> <time> ms (target <targetMs> ms)" for a benchmark no outside tool matches; nothing
    // when it was skipped or filtered out.
    void printAgainstTarget(const std::string& name, const std::string& label,
                            double targetMs) const;

private:
    std::map<std::string, double> m_times;
};

}  // namespace benchsupport
