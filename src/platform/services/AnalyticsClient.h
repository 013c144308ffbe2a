// The analytics client: stands in for the usage-analytics kit. Each event is appended as one
// line to <sandbox>/Library/Caches/analytics.log ("<UTC time>\t<kind>\t<fields...>", tabs and
// line breaks inside fields written as spaces); nothing leaves the machine. The file is written
// at once, so an error logged just before the process ends is kept.
// Thread-safe. Not reproduced: upload, session timing, user properties.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class AnalyticsClient {
public:
    static AnalyticsClient& sharedClient();

    // Starts the session with the application's key; a second start is ignored.
    void startSession(const QString& appKey);
    bool isSessionStarted() const;
    void logErrorMessageException(const QString& identifier, const QString& message,
                                  const QString& exception);
    // A named event, such as the screen the user opened.
    void logEvent(const QString& event);

    static QString logFilePath();

    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

private:
    AnalyticsClient() = default;
    void append(const QStringList& fields);

    bool m_sessionStarted = false;
};

}  // namespace platform
