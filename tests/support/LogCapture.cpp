/*
 * Replaces the platform log sink with one that appends each line to a mutex-guarded list, and
 * restores the previous sink on destruction.
 */
#include "support/LogCapture.h"

LogCapture::LogCapture() {
    // The sink captures this, so it must be swapped back out in the destructor before the object
    // is gone.
    m_previous = platform::setLogSink([this](const QString& line) {
        const std::lock_guard lock(m_mutex);
        m_lines.append(line);
    });
}

LogCapture::~LogCapture() {
    platform::setLogSink(std::move(m_previous));
}

QStringList LogCapture::lines() const {
    const std::lock_guard lock(m_mutex);
    // The copy is taken under the lock.
    return m_lines;
}

bool LogCapture::contains(const QString& fragment) const {
    const std::lock_guard lock(m_mutex);
    for (const QString& line : m_lines) {
        if (line.contains(fragment)) {
            return true;
        }
    }
    return false;
}

void LogCapture::clear() {
    const std::lock_guard lock(m_mutex);
    m_lines.clear();
}
