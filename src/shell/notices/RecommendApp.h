// The recommendation check: asks the maker's server, on a worker, for one of the maker's
// applications and offers it in an alert; confirming opens its store page. An answer that names
// this very application is asked again, at most kMaxAttempts times in all, so a server that keeps
// recommending it cannot keep the check running. No answer, an answer that is not JSON, or a
// store link the application may not open shows nothing. Main thread, apart from the request.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "platform/core/Worker.h"
#include "platform/ui/AlertView.h"

class RecommendApp : public QObject, public platform::AlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxAttempts = 3;

    explicit RecommendApp(QObject* parent = nullptr);

    QString appStoreUrl() const { return m_appStoreUrl; }
    QString appName() const { return m_appName; }
    QString appDesc() const { return m_appDesc; }
    // Requests made by the last check (tests read it after the check ended).
    int attempts() const { return m_attempts; }
    bool isChecking() const { return m_worker != nullptr; }

    // Starts the check on a worker when the recommendation server is reachable.
    void checkRecommendApp();
    void doAlert();

    void alertViewClickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) override;

private:
    void doCheckRecommendAppByThread();

    QString m_appStoreUrl;
    QString m_appName;
    QString m_appDesc;
    int m_attempts = 0;
    QPointer<platform::Worker> m_worker;
};
