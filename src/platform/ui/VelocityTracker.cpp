/*
 * Stores timestamped points and estimates the release speed as the displacement across the last
 * 100 ms, divided by at least 100 ms. addSample trims samples older than 200 ms but keeps two.
 */
#include "platform/ui/VelocityTracker.h"

#include <algorithm>

namespace platform {

void VelocityTracker::addSample(qint64 timeMs, const QPointF& point) {
    m_samples.append(Sample{timeMs, point});
    // Older samples never count again.
    while (m_samples.size() > 2 && m_samples.first().timeMs < timeMs - 2 * kWindowMs) {
        m_samples.removeFirst();
    }
}

QPointF VelocityTracker::velocityAt(qint64 releaseMs) const {
    if (m_samples.size() < 2) {
        return {};
    }
    qsizetype first = m_samples.size() - 1;
    while (first > 0 && m_samples.at(first - 1).timeMs >= releaseMs - kWindowMs) {
        --first;
    }
    const Sample& from = m_samples.at(first);
    const Sample& to = m_samples.last();
    // Example: samples (0,0) at 0 ms and (50,0) at 20 ms give a span of 100 ms and a speed of 500
    // points per second.
    const qint64 spanMs = std::max(to.timeMs - from.timeMs, kWindowMs);
    return (to.point - from.point) * (1000.0 / double(spanMs));
}

}  // namespace platform
