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
    struct RatioLine {
        std::string ours{};
        std::string oursLabel{};
        std::optional<double> targetMs{};
        std::string reference{};
        std::string referenceLabel{};
        int decimals = 1;
    };

    void ReportRuns(const std::vector<Run>& runs) override;

    // Real time per iteration in the benchmark's own unit (the median over repetitions when they
    // are asked for); empty when it failed or did not run.
    [[nodiscard]] std::optional<double> time(const std::string& name) const;

    // Says so instead when either benchmark was skipped or filtered out.
    void printRatio(const RatioLine& line) const;
    // "<label> <time> ms (target <targetMs> ms)" for a benchmark no outside tool matches; nothing
    // when it was skipped or filtered out.
    void printAgainstTarget(const std::string& name, const std::string& label,
                            double targetMs) const;

private:
    std::map<std::string, double> m_times;
};

}  // namespace benchsupport
