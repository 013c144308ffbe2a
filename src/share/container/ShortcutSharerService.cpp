/*
 * Runs one share job by handing an item to each sharer and driving the sharers strictly in
 * sequence. share gives every sharer its own copy of the item and makes the job its delegate;
 * startSharerAt then sends the first one. Each outcome passes through sharerEnded, which checks
 * that it comes from the awaited sharer, tells the owner, and starts the next sharer unless a
 * failure asks to stop. m_awaiting and a single-shot timer track the one sharer in flight, and
 * m_ended turns the entry points into no-ops after end. The owner may release the job inside its
 * callback, which sharerEnded detects through a QPointer to itself.
 */
#include "share/container/ShortcutSharerService.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "share/services/PstSharer.h"

using namespace platform;

ShortcutSharerService::ShortcutSharerService(const QList<PstSharer*>& sharerArray,
                                             const PstShareItem& sharerItem,
                                             bool shouldAppendUserName, QObject* parent)
    : QObject(parent), m_sharerItem(sharerItem), m_bAppend(shouldAppendUserName) {
    for (PstSharer* sharer : sharerArray) {
        // The job keeps its sharers alive while the sharer list is built anew.
        sharer->setParent(this);
        m_sharerArray.append(sharer);
    }
    m_outcomeTimer.setSingleShot(true);
    // 180000 ms unless the owner calls setOutcomeTimeoutMs.
    m_outcomeTimer.setInterval(kDefaultOutcomeTimeoutMs);
    connect(&m_outcomeTimer, &QTimer::timeout, this, &ShortcutSharerService::outcomeTimedOut);
}

ShortcutSharerService::~ShortcutSharerService() {
    // A job destroyed without an explicit end() still detaches itself from its sharers.
    end();
}

QList<PstSharer*> ShortcutSharerService::sharerArray() const {
    QList<PstSharer*> sharers;
    for (const QPointer<PstSharer>& sharer : m_sharerArray) {
        // Deleted sharers appear as null entries, so positions stay equal to the indices used by
        // m_awaiting.
        sharers.append(sharer.data());
    }
    return sharers;
}

void ShortcutSharerService::end() {
    m_ended = true;
    // With nothing awaited, a late outcome or a pending timeout does nothing.
    m_awaiting = -1;
    m_outcomeTimer.stop();
    for (const QPointer<PstSharer>& sharer : m_sharerArray) {
        // Only this job's registration is cleared; a sharer whose delegate is now another object
        // is left alone.
        if (sharer && sharer->shareDelegate() == this) {
            sharer->setShareDelegate(nullptr);
        }
    }
}

void ShortcutSharerService::share() {
    if (m_sharerArray.isEmpty()) {
        return;
    }
    // Sending always begins at the first sharer.
    m_nIndex = 0;
    for (const QPointer<PstSharer>& sharer : m_sharerArray) {
        if (!sharer) {
            continue;
        }
        PstShareItem item = m_sharerItem;
        // Example: title "Hi" with following user "bob" becomes "Hi @bob"; sharers that cannot
        // follow get the title unchanged.
        if (m_bAppend && sharer->canFollow()) {
            item.title = QStringLiteral("%1 @%2").arg(item.title, sharer->FollowingUserName());
        }
        sharer->setItem(item);
        // Every sharer gets the job as delegate up front, but only the awaited one's outcome is
        // accepted.
        sharer->setShareDelegate(this);
    }
    startSharerAt(m_nIndex);
}

void ShortcutSharerService::startSharerAt(unsigned index) {
    // An ended job or an index past the end starts nothing and leaves the timer stopped.
    if (m_ended || index >= static_cast<unsigned>(m_sharerArray.size())) {
        return;
    }
    m_awaiting = static_cast<int>(index);
    // The timer starts before share(), so an outcome reported synchronously inside share() still
    // stops it in sharerEnded.
    m_outcomeTimer.start();
    if (PstSharer* sharer = m_sharerArray.at(index)) {
        sharer->share();
    } else {
        // A deleted sharer counts as a failure that does not stop the job, and the next one
        // starts.
        sharerEnded(nullptr, ShortcutSharerStatus::Failed, {}, false);
    }
}

bool ShortcutSharerService::answersSharerEvent(PstSharerEvent event) const {
    // Only these four sending events are routed to this delegate.
    return event == PstSharerEvent::StartedSending || event == PstSharerEvent::FinishedSending ||
           event == PstSharerEvent::CancelledSending || event == PstSharerEvent::FailedSending;
}

void ShortcutSharerService::sharerStartedSending(PstSharer* sharer) {
    // A start notice is passed on without checking that it comes from the awaited sharer.
    if (m_ended) {
        return;
    }
    if (ShortcutSharerDelegate* d = delegate()) {
        d->shortcutSharerServiceDidBeginSharingSharer(this, sharer);
    }
}

void ShortcutSharerService::sharerFinishedSending(PstSharer* sharer) {
    sharerEnded(sharer, ShortcutSharerStatus::Finished, {}, false);
}

void ShortcutSharerService::sharerCancelledSending(PstSharer* sharer) {
    sharerEnded(sharer, ShortcutSharerStatus::Cancelled, {}, false);
}

void ShortcutSharerService::sharerFailedWithErrorShouldReloginShouldStop(PstSharer* sharer,
                                                                         const QString& error,
                                                                         bool shouldRelogin,
                                                                         bool shouldStop) {
    // shouldRelogin is not passed on to the owner.
    sharerEnded(sharer, ShortcutSharerStatus::Failed, error, shouldStop);
}

void ShortcutSharerService::sharerEnded(PstSharer* sender, ShortcutSharerStatus status,
                                        const QString& error, bool shouldStop) {
    const int index = m_awaiting;
    // A null sender means the awaited sharer itself, as when it timed out or was deleted.
    const bool fromCurrent =
        index >= 0 && (sender == nullptr || m_sharerArray.value(index) == sender);
    if (m_ended || !fromCurrent) {
        log(QStringLiteral("Warning: an outcome of %1 that no share awaits was ignored")
                .arg(sender ? sender->sharerId() : QStringLiteral("a sharer")));
        return;
    }
    // Cleared before the owner is told, so a second outcome arriving during the callback is
    // ignored.
    m_awaiting = -1;
    m_outcomeTimer.stop();
    const auto i = static_cast<unsigned>(index);
    // m_nIndex now names the sharer that comes next.
    m_nIndex = i + 1;
    // The job may end (and be released later) inside the delegate's call.
    const QPointer<ShortcutSharerService> self(this);
    if (ShortcutSharerDelegate* d = delegate()) {
        d->shortcutSharerServiceSharerDidFinishedErrorShouldTerminate(
            this, m_sharerArray.value(index), status, error, shouldStop);
    }
    // If the owner released or ended the job in its callback, no member is touched.
    if (!self || m_ended) {
        return;
    }
    // Finished and Cancelled always continue, and Failed continues unless shouldStop. After the
    // last sharer nothing more starts.
    const bool next = status != ShortcutSharerStatus::Failed || !shouldStop;
    if (next && i + 1 < static_cast<unsigned>(sharersCount())) {
        startSharerAt(i + 1);
    }
}

void ShortcutSharerService::outcomeTimedOut() {
    // Guards against a timeout that fires after the outcome was already handled.
    if (m_awaiting < 0) {
        return;
    }
    PstSharer* sharer = m_sharerArray.value(m_awaiting);
    const QString title = sharer ? sharer->sharerTitle() : QString();
    log(QStringLiteral("Warning: %1 reported no outcome in time")
            .arg(sharer ? sharer->sharerId() : QStringLiteral("a sharer")));
    if (sharer && sharer->shareDelegate() == this) {
        // Anything it reports later is its own business, not the job's.
        sharer->setShareDelegate(nullptr);
    }
    // The null sender passes the awaited check. Since this does not stop the job, the owner counts
    // it as an outcome and the next sharer starts.
    sharerEnded(nullptr, ShortcutSharerStatus::Failed,
                localizedString(QStringLiteral("%@ did not answer in time"))
                    .replace(QStringLiteral("%@"), title),
                false);
}
