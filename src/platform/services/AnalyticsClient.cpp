/*
 * Appends analytics records as tab-separated lines to one file in the sandbox's caches folder,
 * through a single process-wide client. Each logging call builds a field list and hands it to
 * append, which puts a UTC timestamp with milliseconds first and flattens every field. It then
 * opens, writes and closes the file under a shared mutex. The same mutex guards the session flag,
 * so concurrent startSession calls write at most one session line.
 */
#include "platform/services/AnalyticsClient.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace platform {
namespace {

// A function-local static exists on first use, whatever order statics are made in. It serializes
// both the session flag and every file write.
std::mutex& fileMutex() {
    static std::mutex mutex;
    return mutex;
}

// One event is one line: separators inside a field would split it.
QString flattened(QString field) {
    // For example "a\tb\r\n" becomes "a b  ", so the number of fields in a line stays fixed.
    field.replace(QLatin1Char('\t'), QLatin1Char(' '));
    field.replace(QLatin1Char('\r'), QLatin1Char(' '));
    field.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return field;
}

}  // namespace

AnalyticsClient& AnalyticsClient::sharedClient() {
    static AnalyticsClient instance;
    return instance;
}

QString AnalyticsClient::logFilePath() {
    return Sandbox::cachesPath() + QStringLiteral("/analytics.log");
}

void AnalyticsClient::startSession(const QString& appKey) {
    {
        const std::lock_guard lock(fileMutex());
        if (m_sessionStarted) {
            return;
        }
        m_sessionStarted = true;
    }
    // The session line is written after the lock is released, because append takes the same
    // non-recursive mutex itself.
    append({QStringLiteral("session"), appKey});
}

bool AnalyticsClient::isSessionStarted() const {
    const std::lock_guard lock(fileMutex());
    return m_sessionStarted;
}

void AnalyticsClient::logErrorMessageException(const QString& identifier, const QString& message,
                                               const QString& exception) {
    append({QStringLiteral("error"), identifier, message, exception});
}

void AnalyticsClient::logEvent(const QString& event) {
    append({QStringLiteral("event"), event});
}

void AnalyticsClient::append(const QStringList& fields) {
    // The timestamp is taken before the lock, so under contention lines can land in the file
    // slightly out of time order.
    QStringList line{QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)};
    for (const QString& field : fields) {
        line.append(flattened(field));
    }
    const QString path = logFilePath();
    const std::lock_guard lock(fileMutex());
    // The folder is made again on every write, and Append mode creates the file when it is absent.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed open or write is only logged: the event is dropped and the caller is not told.
    if (!file.open(QIODevice::Append | QIODevice::Text) ||
        file.write((line.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8()) < 0) {
        log(QStringLiteral("Error: cannot write the analytics log %1: %2")
                .arg(path, file.errorString()));
    }
}

}  // namespace platform
