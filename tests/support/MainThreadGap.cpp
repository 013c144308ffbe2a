/*
 * Measures the longest stretch in which the main thread fails to fire a 10 ms timer while work
 * runs.
 */
#include "support/MainThreadGap.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace testsupport {

qint64 largestTimerGapMs(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 largest = 0;
    QTimer timer;
    timer.setInterval(10);
    // Ticks fire only while work lets the event loop run; each tick records the gap since the
    // previous tick, or since the start for the first.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        largest = std::max(largest, now - last);
        last = now;
    });
    timer.start();
    work();
    timer.stop();
    // The tail from the last tick to the end counts too, so work that never yields returns its
    // whole duration.
    return std::max(largest, clock.elapsed() - last);
}

}  // namespace testsupport
