#include "d2d/server/D2DBodyPace.h"

#include <numeric>

D2DBodyPace::D2DBodyPace(std::chrono::milliseconds window, qint64 minBytesPerSecond)
    : m_window(window), m_required(minBytesPerSecond * window.count() / 1000) {}

void D2DBodyPace::start() {
    m_quarters.fill(0);
    m_current = 0;
    m_ticks = 0;
}

void D2DBodyPace::arrived(qint64 bytes) {
    m_current += bytes;
}

bool D2DBodyPace::tick() {
    m_quarters[m_ticks % kQuarters] = m_current;
    m_current = 0;
    ++m_ticks;
    if (m_ticks < kQuarters) {
        return true;
    }
    return std::accumulate(m_quarters.begin(), m_quarters.end(), qint64(0)) >= m_required;
}
