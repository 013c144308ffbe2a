/*
 * Routes every log line through one replaceable sink in a process-wide state, with a mutex so
 * lines never interleave; the sink starts as a UTF-8 writer to stderr.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

void writeToStderr(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

struct LogState {
    std::mutex mutex;
    LogSink sink = writeToStderr;
};

LogState& state() {
    // Never destroyed: threads and static destructors may still log while the process ends.
    static LogState* const instance = new LogState;
    return *instance;
}

}  // namespace

void log(const QString& text) {
    LogState& s = state();
    const std::lock_guard lock(s.mutex);
    s.sink(text);
}

LogSink setLogSink(LogSink sink) {
    LogState& s = state();
    const std::lock_guard lock(s.mutex);
    LogSink previous = std::move(s.sink);
    // Calling an empty std::function throws, so an empty sink puts the stderr writer back instead.
    s.sink = sink ? std::move(sink) : LogSink(writeToStderr);
    return previous;
}

}  // namespace platform
