// VelocityTracker: the speed of a finger at release, from the points it passed. It averages the
// last tenth of a second before the release; a gesture shorter than that counts as taking that
// long, so the instant drags of tests and wheel turns get a moderate speed, and a finger that
// rested before lifting has none.
#pragma once

#include <QList>
#include <QPointF>

namespace platform {

class VelocityTracker {
public:
    static constexpr qint64 kWindowMs = 100;

    void clear() { m_samples.clear(); }
    void addSample(qint64 timeMs, const QPointF& point);
    // Points per second.
    QPointF velocityAt(qint64 releaseMs) const;

private:
    struct Sample {
        qint64 timeMs;
        QPointF point;
    };
    QList<Sample> m_samples;
};

}  // namespace platform
