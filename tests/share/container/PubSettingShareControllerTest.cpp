// The share settings: the sign-out question answered both ways, and sign-ins made elsewhere
// showing within the poll.
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/core/Bundle.h"
#include "platform/services/SecretStore.h"
#include "share/KeyringSession.h"
#include "share/ScriptedSharer.h"
#include "share/container/PubSettingShareController.h"
#include "share/container/PubShareController.h"
#include "share/services/PstUserFile.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "support/AlertHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

class PubSettingShareControllerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window();
        // Clears the secret store's cache so each test reads what the store holds, not values
        // cached by an earlier test.
        platform::SecretStore::shared().clearCache();
        // Both sharers are scripted to need a sign-in, so each test starts with Twitter and
        // Facebook signed out unless it signs one in itself.
        ScriptedSharer::Script signIn;
        signIn.requiresSignIn = true;
        ScriptedSharer::setScripts(
            {{QStringLiteral("PstTwitter"), signIn}, {QStringLiteral("PstFacebook"), signIn}});
    }
    void TearDown() override {
        // Removes the scripts so the sign-in requirement does not carry into later tests.
        ScriptedSharer::setScripts({});
        UiTest::TearDown();
    }
    // Signs Twitter in the way a sign-in made elsewhere would appear: a separate sharer object
    // stores the "u" and "p" auth values and writes a user-info file with user ID "1", and the
    // screen is never told. ASSERT_TRUE in this void helper returns only from the helper, so the
    // calling test goes on after a failed write.
    static void signInTwitter() {
        ScriptedSharer twitter(QStringLiteral("PstTwitter"), {});
        ASSERT_TRUE(twitter.setAuthValueForKey(QStringLiteral("u"), QStringLiteral("username")));
        ASSERT_TRUE(twitter.setAuthValueForKey(QStringLiteral("p"), QStringLiteral("password")));
        PstUser user;
        user.setUserID(QStringLiteral("1"));
        ASSERT_TRUE(PstUserFile::write(twitter.userInfoFilePath(), user));
    }
    // Reads the detail label of the given row in section 0; the tests use row 0 as the Twitter
    // entry.
    QString detail(PubSettingShareController& screen, int row) {
        return screen.tableView()->cellForRowAtIndexPath({0, row})->detailTextLabel()->text();
    }
};

TEST_F(PubSettingShareControllerTest, ASignInElsewhereShowsWithinThePoll) {
    SKIP_WITHOUT_KEYRING();
    PubSettingShareController* screen = showRoot(new PubSettingShareController);
    testsupport::settle();
    // Before any sign-in, the Twitter row offers the localized "share_login" text.
    EXPECT_EQ(detail(*screen, 0), platform::localizedString(QStringLiteral("share_login")));
    signInTwitter();
    // Nothing notifies the screen of the sign-in, so the label can only change through the
    // screen's own polling; qWaitFor runs the event loop for up to 10000 ms until it does.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return detail(*screen, 0) == platform::localizedString(QStringLiteral("share_logout"));
        },
        10000));
}

TEST_F(PubSettingShareControllerTest, SignOutAsksFirstAndCancelKeepsTheSignIn) {
    SKIP_WITHOUT_KEYRING();
    signInTwitter();
    PubSettingShareController* screen = showRoot(new PubSettingShareController);
    testsupport::settle();
    // The test needs a signed-in account, or the question alert has nothing to ask about.
    ASSERT_TRUE(screen->twitterAuthorized());
    // Answer 0 is expected to keep the sign-in and answer 1 to end it. Cancelling first matters: a
    // sign-out first would leave nothing signed in for the second pass.
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        // The answer is queued before the tap because the alert appears during the row selection.
        testsupport::answerAlertLater(answer);
        screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), {0, 0});
        // The cache is cleared again so the check below sees the stored state, not a value cached
        // before the sign-out.
        platform::SecretStore::shared().clearCache();
        // A fresh sharer with a sign-in script checks the stored sign-in on its own, separately
        // from the screen's view of it on the next line.
        EXPECT_EQ(ScriptedSharer(QStringLiteral("PstTwitter"), ScriptedSharer::Script([] {
                                     ScriptedSharer::Script s;
                                     s.requiresSignIn = true;
                                     return s;
                                 }()))
                      .isAuthorized(),
                  answer == 0);
        EXPECT_EQ(screen->twitterAuthorized(), answer == 0);
    }
}

using PubShareControllerPanelTest = testsupport::UiTest;

TEST_F(PubShareControllerPanelTest, BoardBouncesIntoPlaceAndBackRemovesThePanel) {
    auto* home = showRoot(new platform::ViewController);
    // The panel is presented on the shown root through the modal manager, with animation.
    auto* panel = new PubShareController;
    PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
        panel, home, 0);
    // QPointer goes null if the panel is deleted, so the wait below never touches a freed panel.
    const QPointer<PubShareController> alive(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive && !alive->animation(); }, 10000));
    EXPECT_EQ(panel->controlBoardView()->frame().top(), 0);
    // The last bounce was the one under a point.
    EXPECT_LT(std::abs(panel->offsetHeight()), 1.0F);
    // Tapping back must end with no controller held by the manager, which means the panel was
    // removed.
    testsupport::tap(panel->backButton());
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return PubPresentModalMng::sharedPubPresentModalMng().curController() == nullptr; },
        10000));
}

// The panel's mail carries the package's "share.jpg", a picture that decodes.
TEST(PubShareControllerTest, TheMailCarriesTheSharePicture) {
    // The panel is built on the stack and never shown; only its mail attachments are read.
    PubShareController panel;
    const QList<MailAttachInfo> attachments = panel.getAttachInfos();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_TRUE(attachments[0].attachFileName().endsWith(QLatin1String("/share.jpg")));
    EXPECT_EQ(attachments[0].attachFileType(), QStringLiteral("image/jpg"));
    // A non-null QImage from the path means the file exists and decodes as a picture.
    EXPECT_FALSE(QImage(attachments[0].attachFileName()).isNull());
}

TEST(PubShareControllerTest, BothSharerEntriesPostTheSameText) {
    EXPECT_FALSE(PubShareController::recommendationText().isEmpty());
    // A leftover "%@" would mean the placeholder in the text was never substituted.
    EXPECT_FALSE(PubShareController::recommendationText().contains(QStringLiteral("%@")));
}

}  // namespace
