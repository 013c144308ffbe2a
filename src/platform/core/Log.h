// The application's log: stands in for the phone's console log. One call writes one line, by
// default to stderr. Tests swap the sink to read what was logged. There are no levels, no log
// files and no formatting here: callers build the text with QString::arg.
#pragma once

#include <QString>

#include <functional>

namespace platform {

using LogSink = std::function<void(const QString& line)>;

// Writes one line through the current sink. Safe from any thread; lines never interleave.
void log(const QString& text);

// Installs a new sink and returns the previous one. An empty sink restores the stderr sink.
// The sink is called with a lock held, so it must not call setLogSink itself.
LogSink setLogSink(LogSink sink);

}  // namespace platform
