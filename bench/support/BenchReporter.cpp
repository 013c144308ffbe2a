/*
 * Records each benchmark's adjusted real time under its name while passing every run on to the
 * console reporter, then reads those times back to print comparison lines. printRatio looks up
 * both sides and prints them with an optional target and start times, followed by the plain ratio.
 * When a start benchmark is named, it also prints a ratio with those starts subtracted through
 * netOfStart.
 */
#include "support/BenchReporter.h"

#include <cstdio>

namespace benchsupport {

void BenchReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Failed runs are not stored, so time() reports them as absent.
        if (run.error_occurred) {
            continue;
        }
        if (run.run_type == Run::RT_Iteration) {
            // With repetitions, each repetition overwrites the same key. The median aggregate that
            // follows, stored under the run's plain name, then replaces the last repetition's
            // time.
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

std::optional<double> BenchReporter::netOfStart(double ms, const std::string& start,
                                                int count) const {
    const std::optional<double> idle = time(start);
    // Nothing is returned when the start benchmark is missing or the starts take as long as the
    // whole. For example, ms 10 with an idle start of 2.5 and count 4 leaves 0, so nothing; count
    // 3 leaves 2.5.
    if (!idle || ms - count * *idle <= 0) {
        return std::nullopt;
    }
    return ms - count * *idle;
}

void BenchReporter::printRatio(const RatioLine& line) const {
    const std::optional<double> ours = time(line.ours);
    const std::optional<double> reference = time(line.reference);
    // A zero or negative reference is treated as unavailable, which also keeps the division below
    // from dividing by zero.
    if (!ours || !reference || *reference <= 0) {
        std::printf("ratio: not available (a benchmark was skipped or filtered out)\n");
        return;
    }
    std::printf("%s %.*f ms", line.oursLabel.c_str(), line.decimals, *ours);
    if (line.targetMs) {
        std::printf(" (target %g ms)", *line.targetMs);
    }
    if (!line.oursStart.empty()) {
        if (const std::optional<double> idle = time(line.oursStart)) {
            std::printf(" (client's start %.*f ms)", line.decimals, *idle);
        }
    }
    std::printf(", %s %.*f ms", line.referenceLabel.c_str(), line.decimals, *reference);
    if (!line.referenceStart.empty()) {
        if (const std::optional<double> idle = time(line.referenceStart)) {
            std::printf(" (start %.*f ms", line.decimals, *idle);
            if (line.referenceStarts != 1) {
                std::printf(", %d of them", line.referenceStarts);
            }
            std::printf(")");
        }
    }
    // For example, ours 12.3 against a reference of 4.5 prints ratio 2.73.
    std::printf(", ratio %.2f", *ours / *reference);
    if (!line.referenceStart.empty() || !line.oursStart.empty()) {
        // A side with no start named is used whole; our side subtracts a single start. If either
        // net time is absent, the net ratio is reported as not available.
        const std::optional<double> netOurs =
            line.oursStart.empty() ? ours : netOfStart(*ours, line.oursStart);
        const std::optional<double> netReference =
            line.referenceStart.empty()
                ? reference
                : netOfStart(*reference, line.referenceStart, line.referenceStarts);
        if (netOurs && netReference) {
            std::printf(", net of the start %.2f", *netOurs / *netReference);
        } else {
            std::printf(", net of the start: not available (a start took as long as the work)");
        }
    }
    std::printf("\n");
}

void BenchReporter::printAgainstTarget(const std::string& name, const std::string& label,
                                       double targetMs) const {
    if (const std::optional<double> ms = time(name)) {
        std::printf("%s %.1f ms (target %g ms)\n", label.c_str(), *ms, targetMs);
    }
}

}  // namespace benchsupport
