// PstSharerDelegate: what a sharer tells the object that runs it. Every operation is optional; a
// delegate says which it answers through answersSharerEvent, and for the events it does not
// answer the sharer runs its own handler (a progress display, an alert). Each operation receives
// the sharer first. An error is its user-readable description; empty means none.
#pragma once

#include <QString>
#include <QVariant>

class PstSharer;

enum class PstSharerEvent {
    StartedSending,
    FinishedSending,
    FailedSending,
    CancelledSending,
    StartedAuthorizing,
    FinishedAuthorizing,
    AuthorizeFailed,
    CancelledAuthorizing,
    DidLogout,
    FinishedGettingFriends,
    FriendsFailed,
};

class PstSharerDelegate {
public:
    virtual ~PstSharerDelegate() = default;
    virtual bool answersSharerEvent(PstSharerEvent event) const { return false; }

    virtual void sharerStartedSending(PstSharer* sharer) {}
    virtual void sharerFinishedSending(PstSharer* sharer) {}
    virtual void sharerFailedWithErrorShouldReloginShouldStop(PstSharer* sharer,
                                                              const QString& error,
                                                              bool shouldRelogin, bool shouldStop) {
    }
    virtual void sharerCancelledSending(PstSharer* sharer) {}
    virtual void sharerStartedAuthorizing(PstSharer* sharer) {}
    virtual void sharerFinishedAuthorizing(PstSharer* sharer) {}
    virtual void sharerAuthorizDidFailedWithError(PstSharer* sharer, const QString& error) {}
    virtual void sharerCancelledAuthorizing(PstSharer* sharer) {}
    virtual void sharerDidLogout(PstSharer* sharer) {}
    virtual void sharerFinishedGettingUsersFriends(PstSharer* sharer, const QVariant& friends) {}
    virtual void sharerRequestUsersFriendsFailedWithError(PstSharer* sharer, const QString& error) {
    }
};
