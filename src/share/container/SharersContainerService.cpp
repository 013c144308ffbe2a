/*
 * Holds the application-wide list of sharers and runs share jobs through ShortcutSharerService,
 * with at most one job queued. allSharersArray rebuilds its list lazily whenever m_bNew is set: at
 * first use and after each job is queued, because the job takes ownership of its sharers.
 * shareShouldAppendUserName collects the authorized, picked sharers and refuses while a job is
 * queued. Otherwise it starts the job and the status-bar progress strip. The two delegate
 * callbacks update the progress label and the count. finishJob tears down the job and the strip
 * once every sharer has reported, or when a failure asks the job to terminate.
 */
#include "share/container/SharersContainerService.h"

#include <QCoreApplication>
#include <QMutex>

#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertView.h"
#include "share/ShareNames.h"
#include "share/container/ShortcutSharerService.h"
#include "share/container/SimpleProgressView.h"
#include "share/services/PstSharer.h"
#include "shell/widgets/PstActivityIndicator.h"

using namespace platform;

namespace {

// Sharers of the running job that have reported an outcome; finishJob resets it to 0.
int g_nBeShared = 0;

void showAlert(const QString& title, const QString& message) {
    // An alert with no delegate and only an OK button; it is shown and not kept.
    auto* alert = new AlertView(title, message, nullptr, localizedString(QStringLiteral("OK")), {});
    alert->show();
}

}  // namespace

const QStringList& SharersContainerService::sharerClassNames() {
    using namespace sharenames;
    // This order is the order of allSharersArray and therefore the order in which a job sends.
    static const QStringList names{kPstQuivra, kPstFacebook, kPstTwitter,   kPstTumblr, kPstFlickr,
                                   kPstKaixin, kPstRenren,   kPstSinaWeibo, kPstQQ,     kPst163};
    return names;
}

// Parented to the application object, so it is destroyed with it, and getInstance's QPointer then
// reads null.
SharersContainerService::SharersContainerService() : QObject(QCoreApplication::instance()) {}

SharersContainerService* SharersContainerService::getInstance() {
    static QMutex lock;
    static QPointer<SharersContainerService> instance;
    // The lock only serializes creation of the single instance.
    const QMutexLocker locker(&lock);
    if (!instance) {
        instance = new SharersContainerService;
    }
    return instance;
}

int SharersContainerService::nBeShared() {
    return g_nBeShared;
}

QList<PstSharer*> SharersContainerService::allSharersArray() {
    if (m_bNew) {
        for (const QPointer<PstSharer>& old : m_allSharersArray) {
            // Only sharers still owned by this service are deleted; those handed to a job were
            // reparented to it and live until the job is released.
            if (old && old->parent() == this) {
                old->deleteLater();
            }
        }
        m_allSharersArray.clear();
        for (const QString& name : sharerClassNames()) {
            // A sharer this build leaves out is simply not listed.
            if (auto* sharer =
                    ClassRegistry::create<PstSharer>(name, ClassRegistry::IfMissing::Quiet)) {
                sharer->setParent(this);
                m_allSharersArray.append(sharer);
            }
        }
        // The list stays as built until the next queued job sets m_bNew again.
        m_bNew = false;
    }
    QList<PstSharer*> sharers;
    for (const QPointer<PstSharer>& sharer : m_allSharersArray) {
        // Entries whose object has been deleted are skipped, so callers get only live sharers.
        if (sharer) {
            sharers.append(sharer);
        }
    }
    return sharers;
}

QList<PstSharer*> SharersContainerService::canShareSharersArray() {
    QList<PstSharer*> picked;
    for (PstSharer* sharer : allSharersArray()) {
        // Both are required: a sharer that is picked but signed out is left out.
        if (sharer->isAuthorized() && sharer->canShare()) {
            picked.append(sharer);
        }
    }
    return picked;
}

QList<ShortcutSharerService*> SharersContainerService::sharerQueue() const {
    QList<ShortcutSharerService*> jobs;
    for (const QPointer<ShortcutSharerService>& job : m_sharerQueue) {
        if (job) {
            jobs.append(job);
        }
    }
    return jobs;
}

SharersContainerService::ShareResult SharersContainerService::shareShouldAppendUserName(
    const PstShareItem& item, bool shouldAppendUserName) {
    const QList<PstSharer*> picked = canShareSharersArray();
    if (picked.isEmpty()) {
        return ShareResult::NoSharerPicked;
    }
    // Any job still in the queue refuses the new one, so the queue holds at most one job.
    if (!sharerQueue().isEmpty()) {
        showAlert(localizedString(QStringLiteral("error")),
                  localizedString(QStringLiteral("已有图片在分享中，请稍候再试")));
        return ShareResult::Refused;
    }
    // The job is parented to this service and reparents the picked sharers to itself.
    auto* job = new ShortcutSharerService(picked, item, shouldAppendUserName, this);
    // Zero or a negative value keeps the job's default of 180000 ms.
    if (m_outcomeTimeoutMs > 0) {
        job->setOutcomeTimeoutMs(m_outcomeTimeoutMs);
    }
    job->setDelegate(this);
    m_sharerQueue.append(job);
    // The picked sharers now belong to the job, so the next allSharersArray call makes fresh ones
    // for the screens.
    m_bNew = true;
    if (m_sharerQueue.size() == 1) {
        SimpleProgressView::showProgressOnStatusBar();
        if (SimpleProgressView* progress = SimpleProgressView::currentProgressView()) {
            // setTotal turns a count of 0 into 1.
            progress->setTotal(static_cast<unsigned>(job->sharersCount()));
        }
        job->share();
    }
    return ShareResult::Started;
}

void SharersContainerService::shortcutSharerServiceDidBeginSharingSharer(ShortcutSharerService* job,
                                                                         PstSharer* sharer) {
    SimpleProgressView* progress = SimpleProgressView::currentProgressView();
    if (!progress || !sharer) {
        return;
    }
    // The template's %@ and %d/%d are replaced by hand. currentProgress counts ended sharers, so
    // when the first of 3 begins, the label reads "(0/3)".
    progress->progressLabel()->setText(
        localizedString(QStringLiteral("Image is sharing to %@...(%d/%d)"))
            .replace(QStringLiteral("%@"), sharer->sharerTitle())
            .replace(
                QStringLiteral("%d/%d"),
                QStringLiteral("%1/%2").arg(progress->currentProgress()).arg(job->sharersCount())));
}

void SharersContainerService::finishJob() {
    // Reset so nBeShared reads 0 after the job, whether it completed or was terminated.
    g_nBeShared = 0;
    if (!m_sharerQueue.isEmpty()) {
        // The QPointer may already be null if the job was deleted.
        ShortcutSharerService* job = m_sharerQueue.takeFirst();
        if (job) {
            // end() clears the sharers' delegates before the deferred delete, so no event reaches
            // the job in between.
            job->end();
            // Released after the event that ended it has returned.
            job->deleteLater();
        }
    }
    // Runs on completion and on a terminating failure alike.
    SimpleProgressView::killCurrentView();
}

void SharersContainerService::shortcutSharerServiceSharerDidFinishedErrorShouldTerminate(
    ShortcutSharerService* job, PstSharer* sharer, ShortcutSharerStatus status,
    const QString& error, bool shouldTerminate) {
    const QString title = sharer ? sharer->sharerTitle() : QString();
    // Finished and Cancelled are counted the same way; only Failed is logged and alerted.
    if (status == ShortcutSharerStatus::Failed) {
        // The share's text stays out of the log.
        log(QStringLiteral("%1:分享失败,原因(%2)").arg(title, error));
        showAlert(QStringLiteral("%1 %2").arg(title, localizedString(QStringLiteral("error"))),
                  error);
        // A terminating failure ends the job at once, without counting it or showing the completed
        // state.
        if (shouldTerminate) {
            finishJob();
            return;
        }
    }
    if (SimpleProgressView* progress = SimpleProgressView::currentProgressView()) {
        progress->addProgress(1);
    }
    // Finished, cancelled, timed-out and non-terminating failed outcomes all count. Example: with
    // 3 sharers, the third outcome makes this 3 and ends the job.
    ++g_nBeShared;
    if (g_nBeShared != job->sharersCount()) {
        return;
    }
    // The job is only released later, so it stays valid here. Its end() sets m_ended, so the job
    // starts nothing after this callback returns.
    finishJob();
    // Shown even when some sharers failed without stopping the job.
    PstActivityIndicator::currentIndicator()->displayCompleted(
        localizedString(QStringLiteral("分享完成!")));
}
