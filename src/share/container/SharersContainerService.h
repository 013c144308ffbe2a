// SharersContainerService: the one place that knows every sharer of the application and runs
// share jobs, one at a time. The sharer list holds, in a fixed order, a new object of each sharer
// class registered under its class name (platform::ClassRegistry); the list is built anew after
// every queued job, so screens never touch the sharers of a running job. While a job runs its
// progress stands in the status-bar progress window; failures are alerts, the end of the job the
// activity display's completed state. Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "share/container/ShortcutSharerDelegate.h"
#include "share/services/PstShareItem.h"

class PstSharer;
class ShortcutSharerService;

class SharersContainerService : public QObject, public ShortcutSharerDelegate {
    Q_OBJECT
public:
    // The sharer classes, in list order.
    static const QStringList& sharerClassNames();

    static SharersContainerService* getInstance();

    QList<PstSharer*> allSharersArray();
    QList<PstSharer*> canShareSharersArray();
    enum class ShareResult { Started, NoSharerPicked, Refused };
    // Starts a job with the picked sharers; refused (with an alert) while one runs.
    ShareResult shareShouldAppendUserName(const PstShareItem& item, bool shouldAppendUserName);
    bool bNew() const { return m_bNew; }
    void setBNew(bool isNew) { m_bNew = isNew; }
    QList<ShortcutSharerService*> sharerQueue() const;
    // How many sharers of the running job have ended; 0 while no job runs.
    static int nBeShared();
    // The time-out given to each new job for a sharer's outcome.
    void setOutcomeTimeoutMs(int msec) { m_outcomeTimeoutMs = msec; }

    void shortcutSharerServiceDidBeginSharingSharer(ShortcutSharerService* job,
                                                    PstSharer* sharer) override;
    void shortcutSharerServiceSharerDidFinishedErrorShouldTerminate(ShortcutSharerService* job,
                                                                    PstSharer* sharer,
                                                                    ShortcutSharerStatus status,
                                                                    const QString& error,
                                                                    bool shouldTerminate) override;

private:
    SharersContainerService();
    void finishJob();

    QList<QPointer<PstSharer>> m_allSharersArray;
    bool m_bNew = true;
    QList<QPointer<ShortcutSharerService>> m_sharerQueue;
    int m_outcomeTimeoutMs = 0;
};
