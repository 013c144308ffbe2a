// How long the main thread stops answering while some work runs: a 10 ms timer of the main thread
// ticks throughout, and the largest gap between its ticks (from the start to the first, and from
// the last to the end, included) is what the work held the main thread. Not a timing of the work:
// the bound a test puts on the gap is far above what a loaded machine adds, far below what work
// done on the main thread holds it.
#pragma once

#include <QtGlobal>

#include <functional>

namespace testsupport {

inline constexpr qint64 kLargestTimerGapMs = 1000;

// Runs `work` on the main thread and returns the largest gap, in milliseconds.
qint64 largestTimerGapMs(const std::function<void()>& work);

}  // namespace testsupport
