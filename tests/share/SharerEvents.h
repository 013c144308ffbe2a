// A share delegate that writes down the events a sharer reports, as short texts ("started",
// "finished", "failed:<error>[ (relogin)]", "authorized", "sign-in failed:<error>"), for the
// sharers' tests. Logout and a cancelled send go to the sharer's own handlers.
#pragma once

#include <QStringList>

#include <algorithm>

#include "share/services/PstSharer.h"
#include "share/services/PstSharerDelegate.h"

class SharerEvents : public PstSharerDelegate {
public:
    QStringList events;
    QVariant friends;

    bool answersSharerEvent(PstSharerEvent event) const override {
        return event != PstSharerEvent::DidLogout && event != PstSharerEvent::CancelledSending;
    }
    void sharerStartedSending(PstSharer*) override { events << "started"; }
    void sharerFinishedSending(PstSharer*) override { events << "finished"; }
    void sharerFailedWithErrorShouldReloginShouldStop(PstSharer*, const QString& error,
                                                      bool relogin, bool) override {
        events << QStringLiteral("failed:%1%2").arg(error, relogin ? " (relogin)" : "");
    }
    void sharerFinishedAuthorizing(PstSharer*) override { events << "authorized"; }
    void sharerAuthorizDidFailedWithError(PstSharer*, const QString& error) override {
        events << QStringLiteral("sign-in failed:") + error;
    }
    void sharerFinishedGettingUsersFriends(PstSharer*, const QVariant& list) override {
        friends = list;
        events << "friends";
    }
    void sharerRequestUsersFriendsFailedWithError(PstSharer*, const QString& error) override {
        events << QStringLiteral("friends failed:") + error;
    }
    // The share's outcome has come.
    bool ended() const {
        return std::any_of(events.begin(), events.end(), [](const QString& e) {
            return e == QLatin1String("finished") || e.startsWith(QLatin1String("failed:"));
        });
    }
};
