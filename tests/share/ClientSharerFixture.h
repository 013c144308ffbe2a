// A fixture for the sharers that reach their service through a client of ours (PstFacebook,
// PstRenren): the sharer pointed at its fake service, a delegate that writes down every event,
// and helpers that sign in through the fake's sign-in page (its Allow link tapped as a user
// would), share an item and wait for its one outcome.
#pragma once

#include <QStringList>

#include <memory>

#include "share/FakeSocialService.h"
#include "share/services/PstClientSharer.h"
#include "support/PlatformTest.h"

namespace sharetest {

class EventLog : public PstSharerDelegate {
public:
    QStringList events;
    bool answersSharerEvent(PstSharerEvent) const override { return true; }
    void sharerStartedSending(PstSharer*) override { events << "started"; }
    void sharerFinishedSending(PstSharer*) override { events << "finished"; }
    void sharerFailedWithErrorShouldReloginShouldStop(PstSharer*, const QString& error, bool,
                                                      bool) override {
        events << QStringLiteral("failed:") + error;
    }
    void sharerCancelledSending(PstSharer*) override { events << "cancelled"; }
    void sharerStartedAuthorizing(PstSharer*) override { events << "signing in"; }
    void sharerFinishedAuthorizing(PstSharer*) override { events << "authorized"; }
    void sharerAuthorizDidFailedWithError(PstSharer*, const QString& error) override {
        events << QStringLiteral("sign-in failed:") + error;
    }
    void sharerCancelledAuthorizing(PstSharer*) override { events << "sign-in cancelled"; }
    void sharerDidLogout(PstSharer*) override { events << "logout"; }
    void sharerFinishedGettingUsersFriends(PstSharer*, const QVariant& friends) override {
        events << QStringLiteral("friends:") + friends.toStringList().join(QLatin1Char(','));
    }
    void sharerRequestUsersFriendsFailedWithError(PstSharer*, const QString& error) override {
        events << QStringLiteral("friends failed:") + error;
    }
    // Whether an event that ends a share or a sign-in has come.
    bool ended() const;
};

// One sharer under test with its fake service and what the tests need to know of both.
struct ClientSubject {
    std::unique_ptr<FakeSocialService> service;
    std::unique_ptr<PstClientSharer> sharer;
    QString tokenName;
    QString dateName;
    std::string userInfoKey;
    std::string uploadKey;
    QString userId;
    QString userName;
};

class ClientSharerFixture : public testsupport::UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Points the subject at its fake and this fixture's event log.
    void adopt(ClientSubject made);
    QString callback() const;
    // Starts the sign-in and waits for the sign-in page.
    void openSignInPage();
    // Taps the link on the shown sign-in page.
    void tapLink(const std::string& href);
    // Signs in on the shown sign-in page's form and allows the application.
    void allowOnPage();
    // Signs in through the page and clears the events.
    void signIn();
    // Shares the item and waits for its outcome.
    void share(const PstShareItem& item);
    // Waits until no more events come in a few passes of the event loop.
    void settleEvents();
    void expectNoProblems();
    static QImage picture();

    ClientSubject subject;
    EventLog log;
};

}  // namespace sharetest
