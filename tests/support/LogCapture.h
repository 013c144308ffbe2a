// Collects the lines logged through platform::log while it is alive, instead of printing them,
// and puts the previous sink back when it goes. Lines from any thread are kept in order.
#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

#include "platform/core/Log.h"

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // True when some captured line contains fragment.
    bool contains(const QString& fragment) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
    platform::LogSink m_previous;
};
