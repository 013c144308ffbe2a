#include "d2d/server/D2DBodyPace.h"

#include <algorithm>

D2DBodyPace::D2DBodyPace(std::chrono::milliseconds window, qint64 minBytesPerSecond)
    : m_window(window), m_required(minBytesPerSecond * window.count() / 1000) {}

void D2DBodyPace::start() {
    m_current = 0;
    m_owed = 0;
}

void D2DBodyPace::arrived(qint64 bytes) {
    m_current += bytes;
}

bool D2DBodyPace::tick() {
    // A quarter's due is m_required / kQuarters: counted in quarters of a byte, no rounding.
    m_owed = std::max<qint64>(0, m_owed + m_required - kQuarters * std::min(m_current, m_required));
    m_current = 0;
    return m_owed < kQuarters * m_required;
}
