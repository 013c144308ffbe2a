#include "support/BenchReporter.h"

#include <cstdio>

namespace benchsupport {

void BenchReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred) {
            continue;
        }
        if (run.run_type == Run::RT_Iteration) {
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        } else if (run.aggregate_name == "median") {
            // With repetitions the ratio is taken between medians; the aggregates come last.
            m_times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

std::optional<double> BenchReporter::time(const std::string& name) const {
    const auto found = m_times.find(name);
    if (found == m_times.end()) {
        return std::nullopt;
    }
    return found->second;
}

void BenchReporter::printRatio(const RatioLine& line) const {
    const std::optional<double> ours = time(line.ours);
    const std::optional<double> reference = time(line.reference);
    if (!ours || !reference || *reference <= 0) {
        std::printf("ratio: not available (a benchmark was skipped or filtered out)\n");
        return;
    }
    std::printf("%s %.*f ms", line.oursLabel.c_str(), line.decimals, *ours);
    if (line.targetMs) {
        std::printf(" (target %g ms)", *line.targetMs);
    }
    std::printf(", %s %.*f ms, ratio %.2f\n", line.referenceLabel.c_str(), line.decimals,
                *reference, *ours / *reference);
}

void BenchReporter::printAgainstTarget(const std::string& name, const std::string& label,
                                       double targetMs) const {
    if (const std::optional<double> ms = time(name)) {
        std::printf("%s %.1f ms (target %g ms)\n", label.c_str(), *ms, targetMs);
    }
}

}  // namespace benchsupport
