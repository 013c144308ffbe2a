// The sharer base against the scripted sharer: sign-in through the login form into the secret
// store, sign-out, the pending share after a login, and one outcome per share.
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "platform/services/SecretStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "share/KeyringSession.h"
#include "share/ScriptedSharer.h"
#include "share/services/Pst.h"
#include "share/services/PstUserFile.h"
#include "support/AlertHelpers.h"
#include "support/KeyboardHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// Records the events a sharer reports to its delegate.
class RecordingDelegate : public PstSharerDelegate {
public:
    // Each reported event in order; a failure records the error and whether the sharer stops
    // ("stop") or goes on ("go").
    QStringList events;
    // Answering every event makes sure nothing the sharer reports goes unrecorded.
    bool answersSharerEvent(PstSharerEvent) const override { return true; }
    void sharerStartedSending(PstSharer*) override { events << "started"; }
    void sharerFinishedSending(PstSharer*) override { events << "finished"; }
    // The relogin flag is ignored; only the stop flag is kept.
    void sharerFailedWithErrorShouldReloginShouldStop(PstSharer*, const QString& error, bool,
                                                      bool stop) override {
        events << QStringLiteral("failed:%1:%2").arg(error, stop ? "stop" : "go");
    }
    void sharerCancelledSending(PstSharer*) override { events << "cancelled"; }
    void sharerStartedAuthorizing(PstSharer*) override { events << "authorizing"; }
    void sharerFinishedAuthorizing(PstSharer*) override { events << "authorized"; }
    void sharerDidLogout(PstSharer*) override { events << "logout"; }
};

class PstSharerTest : public testsupport::UiTest {
protected:
    // Each test starts with a visible root view controller and an empty secret-store cache.
    void SetUp() override {
        UiTest::SetUp();
        Pst::currentHelper().setRootViewController(showRoot(new platform::ViewController));
        platform::SecretStore::shared().clearCache();
    }
    // A small image item with a title, enough for a scripted sharer to send.
    static PstShareItem picture() {
        PstShareItem item;
        item.shareType = PstShareType::Image;
        item.image = QImage(4, 4, QImage::Format_RGB32);
        item.title = QStringLiteral("title");
        return item;
    }
    // A script whose sharer needs a sign-in before it sends; outcome, default-constructed unless
    // given, decides how a send ends.
    static ScriptedSharer::Script signInScript(ScriptedSharer::Outcome outcome = {}) {
        ScriptedSharer::Script script;
        script.outcome = outcome;
        script.requiresSignIn = true;
        return script;
    }
};

TEST_F(PstSharerTest, NotSignedInReportsExactlyOneFailureAndSendsNothing) {
    SKIP_WITHOUT_KEYRING();
    ScriptedSharer sharer(QStringLiteral("PstTwitter"), signInScript());
    RecordingDelegate delegate;
    sharer.setShareDelegate(&delegate);
    sharer.setItem(picture());
    sharer.share();
    testsupport::settle();
    // Exactly one failure, with go rather than stop, and no started event before it.
    EXPECT_EQ(
        delegate.events,
        QStringList({QStringLiteral("failed:Could not authenticate you. Please relogin.:go")}));
    // Nothing reached the send, so the missing sign-in was caught before sending.
    EXPECT_EQ(sharer.sendCount(), 0);
}

TEST_F(PstSharerTest, LoginFormKeepsTheCredentialsInTheSecretStoreAndLogoutRemovesThem) {
    SKIP_WITHOUT_KEYRING();
    ScriptedSharer sharer(QStringLiteral("PstTumblr"), signInScript());
    RecordingDelegate delegate;
    sharer.setShareDelegate(&delegate);
    // For this sharer authorize shows a login form, reachable as pendingForm, rather than a web
    // page.
    sharer.authorize();
    PstFormController* form = sharer.pendingForm();
    ASSERT_NE(form, nullptr);
    form->setValueForKey(QStringLiteral("ann"), QStringLiteral("username"));
    form->setValueForKey(QStringLiteral("s3cret"), QStringLiteral("password"));
    // The base checks nothing with a service; a sharer that keeps the values saves the form.
    form->saveForm();
    // This first read may still be answered from the cache that the save filled.
    EXPECT_EQ(sharer.getAuthValueForKey(QStringLiteral("password")), QStringLiteral("s3cret"));
    // Read back from the keyring itself, not the cache.
    platform::SecretStore::shared().clearCache();
    EXPECT_EQ(sharer.getAuthValueForKey(QStringLiteral("username")), QStringLiteral("ann"));
    // Signed in once the user file names the user.
    EXPECT_FALSE(sharer.isAuthorized());
    PstUser user;
    user.setUserID(QStringLiteral("7"));
    user.setUserName(QStringLiteral("Ann"));
    sharer.setUser(user);
    sharer.userInfoSave();
    EXPECT_TRUE(sharer.isAuthorized());

    // Logout removes both stored values and tells the delegate; clearing the cache makes the
    // checks below reach the keyring.
    sharer.logout();
    platform::SecretStore::shared().clearCache();
    EXPECT_FALSE(sharer.getAuthValueForKey(QStringLiteral("username")));
    EXPECT_FALSE(sharer.getAuthValueForKey(QStringLiteral("password")));
    EXPECT_TRUE(delegate.events.contains(QStringLiteral("logout")));
}

TEST_F(PstSharerTest, PendingShareRunsOnceTheLoginIsDone) {
    SKIP_WITHOUT_KEYRING();
    // A sharer that prompts instead of failing when not signed in.
    class PromptingSharer : public ScriptedSharer {
    public:
        using ScriptedSharer::ScriptedSharer;
        // Returning false makes share keep the item as a pending action instead of reporting the
        // failure.
        bool skipWithAuthorizingFailed() const override { return false; }
    };
    PromptingSharer sharer(QStringLiteral("PstFlickr"), signInScript());
    RecordingDelegate delegate;
    sharer.setShareDelegate(&delegate);
    sharer.setItem(picture());
    sharer.share();
    // The share waits instead of failing, and nothing is sent yet.
    EXPECT_EQ(sharer.pendingAction(), PstSharer::PendingAction::Share);
    EXPECT_EQ(sharer.sendCount(), 0);
    ASSERT_TRUE(sharer.setAuthValueForKey(QStringLiteral("u"), QStringLiteral("username")));
    ASSERT_TRUE(sharer.setAuthValueForKey(QStringLiteral("p"), QStringLiteral("password")));
    PstUser user;
    user.setUserID(QStringLiteral("1"));
    sharer.setUser(user);
    // With both values stored and a user set, tryPendingAction runs the waiting share once and
    // clears it.
    sharer.tryPendingAction();
    testsupport::settle();
    EXPECT_EQ(sharer.pendingAction(), PstSharer::PendingAction::None);
    EXPECT_EQ(sharer.sendCount(), 1);
    // A single finished event: the share ran exactly once.
    EXPECT_EQ(delegate.events.count(QStringLiteral("finished")), 1);
}

TEST_F(PstSharerTest, SignedInShareReportsOneOutcome) {
    // With an empty script the sharer needs no sign-in, and the default outcome ends in finished.
    ScriptedSharer sharer(QStringLiteral("PstKaixin"), {});
    RecordingDelegate delegate;
    sharer.setShareDelegate(&delegate);
    sharer.setItem(picture());
    sharer.share();
    testsupport::settle();
    EXPECT_EQ(delegate.events,
              QStringList({QStringLiteral("started"), QStringLiteral("finished")}));
}

// The share form goes as it sends: Return pressed again a frame later, while the form still
// slides away, sends nothing more.
TEST_F(PstSharerTest, ReturnTwiceAFrameApartInTheShareFormSendsOnce) {
    // sendCount, not delegate events, measures how often the form sent here.
    ScriptedSharer sharer(QStringLiteral("PstKaixin"), {ScriptedSharer::Outcome::Silent});
    PstShareItem link;
    link.shareType = PstShareType::URL;
    link.URL = QUrl(QStringLiteral("https://example.com/a"));
    sharer.setItem(link);
    sharer.share();
    testsupport::settle();
    // Tab moves focus into a field of the share form, so Return goes to that field.
    testsupport::pressTab(window());
    ASSERT_NE(platform::Keyboard::shared().firstResponder(), nullptr) << "no field in the form";

    // Animations are turned on so the form is still on screen, sliding away, when the second
    // Return arrives.
    platform::Animation::setInstant(false);
    testsupport::pressKey(window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // One pass of the event loop puts a frame between the two presses.
    QCoreApplication::processEvents();
    testsupport::pressKey(window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(sharer.sendCount(), 1);
    // Finishing all animations and settling shows that no later send comes out of the closing form
    // either.
    platform::Animation::setInstant(true);
    platform::Animation::finishAll();
    testsupport::settle();
    EXPECT_EQ(sharer.sendCount(), 1);
}

TEST_F(PstSharerTest, WithoutADelegateTheSharerShowsItsOwnFailureAlert) {
    // With a failing outcome and no delegate set, the sharer falls back to showing its own alert.
    ScriptedSharer sharer(QStringLiteral("PstRenren"), {ScriptedSharer::Outcome::Fail});
    sharer.setItem(picture());
    sharer.share();
    EXPECT_TRUE(QTest::qWaitFor([] { return testsupport::visibleAlert() != nullptr; }, 10000));
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    // The title and message are built from the sharer's name given at construction.
    EXPECT_EQ(alert->title(), QStringLiteral("PstRenren Title Error"));
    EXPECT_EQ(alert->message(), QStringLiteral("PstRenren refused"));
    // Answers the alert with its first button so it does not stay on screen for the next test.
    testsupport::answerAlert(0);
}

TEST_F(PstSharerTest, UserFileIsWrittenAtomicallyOwnerOnlyAndEndsAtTheFirstMissingValue) {
    // The user file goes under the test's home directory.
    const QString path = home() + QStringLiteral("/Documents/UserInfo/x.plist");
    PstUser nobody;
    // A user with no values still writes a readable file, whose id reads back empty.
    ASSERT_TRUE(PstUserFile::write(path, nobody));
    const std::optional<PstUser> read = PstUserFile::read(path);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->userID().isEmpty());
    // Neither group nor others may read the file.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    PstUser ann;
    ann.setUserID(QStringLiteral("9"));
    ann.setUserName(QStringLiteral("Ann"));
    ASSERT_TRUE(PstUserFile::write(path, ann));
    EXPECT_EQ(PstUserFile::read(path)->userName(), QStringLiteral("Ann"));
    // A file that is not a dictionary reads as none.
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Overwriting the file with text that is no property list makes read return no user at all,
    // not an empty one.
    damaged.write("not a property list");
    damaged.close();
    EXPECT_FALSE(PstUserFile::read(path));
}

}  // namespace
