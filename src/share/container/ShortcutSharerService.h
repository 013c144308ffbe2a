// ShortcutSharerService: one share job. It gives one item to each of its sharers in turn, one at
// a time, each with its own copy (with the maker's account appended for followable sharers when
// asked), and advances on each sharer's outcome. A sharer reports exactly one outcome per share:
// an outcome from any sharer but the one sending, or a second one, is ignored with a warning;
// a sharer that reports nothing within outcomeTimeoutMs is ended as failed (without stopping
// the job). When the job ends (end() or destruction) every sharer's delegate is cleared, so no
// late event of a sharer can reach a job that is gone. Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "platform/core/DelegatePointer.h"
#include "share/container/ShortcutSharerDelegate.h"
#include "share/services/PstShareItem.h"
#include "share/services/PstSharerDelegate.h"

class ShortcutSharerService : public QObject, public PstSharerDelegate {
    Q_OBJECT
public:
    static constexpr int kDefaultOutcomeTimeoutMs = 180000;

    ShortcutSharerService(const QList<PstSharer*>& sharerArray, const PstShareItem& sharerItem,
                          bool shouldAppendUserName, QObject* parent = nullptr);
    ~ShortcutSharerService() override;

    ShortcutSharerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ShortcutSharerDelegate* delegate) { m_delegate.reset(delegate); }
    unsigned nIndex() const { return m_nIndex; }
    void setNIndex(unsigned index) { m_nIndex = index; }
    int sharersCount() const { return static_cast<int>(m_sharerArray.size()); }
    const PstShareItem& sharerItem() const { return m_sharerItem; }
    QList<PstSharer*> sharerArray() const;
    void setOutcomeTimeoutMs(int msec) { m_outcomeTimer.setInterval(msec); }

    void share();
    // Clears every sharer's delegate and stops the time-out; no event reaches the job afterwards.
    void end();

    bool answersSharerEvent(PstSharerEvent event) const override;
    void sharerStartedSending(PstSharer* sharer) override;
    void sharerFinishedSending(PstSharer* sharer) override;
    void sharerCancelledSending(PstSharer* sharer) override;
    void sharerFailedWithErrorShouldReloginShouldStop(PstSharer* sharer, const QString& error,
                                                      bool shouldRelogin, bool shouldStop) override;

private:
    void sharerEnded(PstSharer* sender, ShortcutSharerStatus status, const QString& error,
                     bool shouldStop);
    void startSharerAt(unsigned index);
    void outcomeTimedOut();

    QList<QPointer<PstSharer>> m_sharerArray;
    PstShareItem m_sharerItem;
    platform::DelegatePointer<ShortcutSharerDelegate> m_delegate;
    unsigned m_nIndex = 0;
    bool m_bAppend = false;
    bool m_ended = false;
    // The sharer whose outcome is awaited, -1 for none.
    int m_awaiting = -1;
    QTimer m_outcomeTimer;
};
