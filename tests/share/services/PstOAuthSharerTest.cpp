// OAuth sign-in against the fake service: every step is signed as the service checks it, the
// token and user are kept only after the user was verified, and any refusal logs the sharer out.
#include <QFile>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "platform/services/SecretStore.h"
#include "platform/ui/Window.h"
#include "share/FakeOAuthService.h"
#include "share/FakeOAuthSharer.h"
#include "share/KeyringSession.h"
#include "share/SignInPage.h"
#include "share/services/Pst.h"
#include "share/services/PstOAuthSharer.h"
#include "share/services/PstOAuthView.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

// The tests expect every TestOAuthSharer built on the same base URL to read the same stored token
// and user, so a fresh instance made after the cache is cleared shows what a restart would see.
class TestOAuthSharer : public FakeOAuthSharer {
public:
    explicit TestOAuthSharer(const QString& base)
        : FakeOAuthSharer(base, QStringLiteral("PstFakeOAuth")) {}
};

// Records each answered delegate event as a string in arrival order, so a test can compare the
// whole sequence; a failure carries its message after "failed:".
class Events : public PstSharerDelegate {
public:
    QStringList events;
    // Lists the four events this delegate handles, matching the four overrides below.
    bool answersSharerEvent(PstSharerEvent event) const override {
        return event == PstSharerEvent::FinishedAuthorizing ||
               event == PstSharerEvent::AuthorizeFailed || event == PstSharerEvent::DidLogout ||
               event == PstSharerEvent::CancelledAuthorizing;
    }
    void sharerCancelledAuthorizing(PstSharer*) override { events << "cancelled"; }
    void sharerFinishedAuthorizing(PstSharer*) override { events << "authorized"; }
    void sharerAuthorizDidFailedWithError(PstSharer*, const QString& error) override {
        events << QStringLiteral("failed:") + error;
    }
    void sharerDidLogout(PstSharer*) override { events << "logout"; }
};

// Each test starts with a visible root view controller for the sharer to present its page on, and
// with an empty secret-store cache so later reads reach the keyring itself.
class PstOAuthSharerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Pst::currentHelper().setRootViewController(showRoot(new platform::ViewController));
        platform::SecretStore::shared().clearCache();
    }
    // Runs the sign-in up to the authorisation page, where the user signs in on the service's
    // form and allows it; the service sends the page on to the callback address.
    void signIn(TestOAuthSharer& sharer, Events& events) {
        // The delegate is set before authorize so that the very first event is recorded.
        sharer.setShareDelegate(&events);
        sharer.authorize();
        // An ASSERT failing here returns from signIn only; the calling test goes on, and its own
        // checks on events then fail.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sharer.authorizeView() != nullptr; }, 20000));
        ASSERT_TRUE(sharetest::signInOnPage(sharer.authorizeView()->webView()));
        // Any first event ends the wait, whether success, failure or logout; the longer limit
        // covers the access-token and verify round trips that follow the page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.events.isEmpty(); }, 60000));
    }

    FakeOAuthService service;
};

TEST_F(PstOAuthSharerTest, SignInKeepsTheVerifiedTokenAndUser) {
    SKIP_WITHOUT_KEYRING();
    TestOAuthSharer sharer(service.baseUrl());
    Events events;
    signIn(sharer, events);
    EXPECT_EQ(events.events, QStringList({QStringLiteral("authorized")}));
    // The fake service checked the signature of every request it saw; check.why says what did not
    // match.
    for (const auto& check : service.checks()) {
        EXPECT_TRUE(check.signatureValid) << check.path << ": " << check.why;
    }
    // Exactly one request per step: a repeated or retried step would change these counts.
    EXPECT_EQ(service.requestCount("/oauth/request_token"), 1);
    EXPECT_EQ(service.requestCount("/oauth/access_token"), 1);
    EXPECT_EQ(service.requestCount("/verify"), 1);
    // The callback address was caught before the page went there.
    EXPECT_EQ(service.requestCount("/callback"), 0);
    // The sharer keeps the query of the callback address it caught, so the verifier the service
    // put there, "v", is read without the page ever loading the callback.
    EXPECT_EQ(sharer.authorizeResponseQueryVars().value(QStringLiteral("oauth_verifier")),
              QStringLiteral("v"));

    // Clearing the cache and building a new sharer makes the token and user come from storage, as
    // after a restart.
    platform::SecretStore::shared().clearCache();
    TestOAuthSharer again(service.baseUrl());
    EXPECT_TRUE(again.isAuthorized());
    EXPECT_EQ(again.accessToken().secret, QStringLiteral("access secret"));
    ASSERT_TRUE(again.getUser());
    EXPECT_EQ(again.getUser()->userID(), QStringLiteral("4711"));
    EXPECT_EQ(again.getUser()->userName(), QStringLiteral("Ann Example"));

    // Logout must remove what this new instance read back; a third instance checks that against
    // the keyring.
    again.logout();
    platform::SecretStore::shared().clearCache();
    EXPECT_FALSE(TestOAuthSharer(service.baseUrl()).isAuthorized());
}

// The cookie the service's page set at sign-in is sent to its pages until the user logs out; then
// the next sign-in starts from a page that knows nobody.
TEST_F(PstOAuthSharerTest, LogoutDeletesTheCookiesOfTheServicesPages) {
    SKIP_WITHOUT_KEYRING();
    TestOAuthSharer sharer(service.baseUrl());
    Events events;
    signIn(sharer, events);
    ASSERT_EQ(events.events, QStringList({QStringLiteral("authorized")}));
    // Opens a separate web view on the authorisation page and reads document.cookie there; the
    // value arrives through a callback, so the optional tells an empty cookie string apart from no
    // answer yet.
    const auto pageCookies = [&] {
        platform::WebView web(QRectF(0, 0, 320, 400));
        web.loadRequest(QUrl(service.baseUrl() + QStringLiteral("/oauth/authorize")));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return web.pageText().contains(QLatin1String("Sign in to allow")); }, 60000));
        std::optional<QString> cookies;
        web.stringByEvaluatingJavaScript(
            QStringLiteral("document.cookie"),
            [&](const QVariant& value) { cookies = value.toString(); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return cookies.has_value(); }, 60000));
        // If no answer came, an empty string is returned, which the check after logout would read
        // as no cookie.
        return cookies.value_or(QString());
    };
    // The signin cookie set during the sign-in is seen by a separate web view, so it is kept
    // beyond the authorisation view itself.
    EXPECT_TRUE(pageCookies().contains(QLatin1String("signin=")));
    sharer.logout();
    EXPECT_FALSE(pageCookies().contains(QLatin1String("signin=")));
}

TEST_F(PstOAuthSharerTest, VerifyWithoutAnIdLogsOutAndKeepsNothing) {
    SKIP_WITHOUT_KEYRING();
    // The verify step answers 200 but gives no id, so the user cannot be named.
    service.answer("/verify", 200, R"({"name": "no id"})");
    TestOAuthSharer sharer(service.baseUrl());
    Events events;
    signIn(sharer, events);
    // Logout comes before the failure, so the kept token is already gone when the delegate hears
    // why the sign-in failed.
    EXPECT_EQ(events.events,
              QStringList(
                  {QStringLiteral("logout"),
                   QStringLiteral("failed:There was a problem verifying credentials from Fake")}));
    platform::SecretStore::shared().clearCache();
    EXPECT_FALSE(sharer.getAuthValueForKey(QStringLiteral("accessKey")));
    EXPECT_FALSE(TestOAuthSharer(service.baseUrl()).isAuthorized());
}

// Where no secret store answers, a sign-in the service allowed is not kept: it fails with the
// reason, leaves no user behind and reads as signed out, now and after a restart.
TEST_F(PstOAuthSharerTest, SignInWithoutASecretStoreFailsAndKeepsNothing) {
    RUN_WITHOUT_SECRET_STORE();
    TestOAuthSharer sharer(service.baseUrl());
    Events events;
    signIn(sharer, events);
    // The short wait lets any further event arrive, so the check below shows there was exactly
    // one.
    QTest::qWait(50);
    EXPECT_EQ(events.events,
              QStringList({QStringLiteral("failed:No secret store answers on this desktop, so the "
                                          "sign-in was not kept.")}));
    // Verify still ran once: the sign-in fails only when its verified result would be stored.
    EXPECT_EQ(service.requestCount("/verify"), 1);
    EXPECT_FALSE(sharer.isAuthorized());
    // No user file was written either, so nothing on disk marks the sharer as signed in.
    EXPECT_FALSE(QFile::exists(sharer.userInfoFilePath()));
    EXPECT_FALSE(sharer.getUser());
    EXPECT_FALSE(TestOAuthSharer(service.baseUrl()).isAuthorized());
}

// An authorisation page that does not load fails the sign-in with the page's error, and Cancel on
// the page cancels it; neither goes on to the access step or keeps anything.
TEST_F(PstOAuthSharerTest, APageThatDoesNotLoadFailsTheSignIn) {
    SKIP_WITHOUT_KEYRING();
    // Listening on port 0 takes a free local port; the server closes at the end of the block,
    // leaving a port nothing listens on, so the page load fails with a connection error.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    TestOAuthSharer sharer(service.baseUrl());
    // Only the authorisation page points at the closed port; the sharer is still built on the fake
    // service's base URL.
    sharer.setAuthorizeURL(
        QUrl(QStringLiteral("http://127.0.0.1:%1/oauth/authorize").arg(closedPort)));
    Events events;
    sharer.setShareDelegate(&events);
    sharer.authorize();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.events.isEmpty(); }, 60000));
    QTest::qWait(50);
    // Exactly one event; when there are more, they are joined with | into the failure message.
    ASSERT_EQ(events.events.size(), 1) << events.events.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(events.events[0].startsWith(QLatin1String("failed:")));
    // Being longer than the prefix alone shows the page's error text was passed on.
    EXPECT_GT(events.events[0].size(), QStringLiteral("failed:").size()) << "the page's error";
    EXPECT_EQ(service.requestCount("/oauth/access_token"), 0);
    EXPECT_FALSE(TestOAuthSharer(service.baseUrl()).isAuthorized());
}

TEST_F(PstOAuthSharerTest, CancelOnThePageCancelsTheSignIn) {
    SKIP_WITHOUT_KEYRING();
    TestOAuthSharer sharer(service.baseUrl());
    Events events;
    sharer.setShareDelegate(&events);
    sharer.authorize();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sharer.authorizeView() != nullptr; }, 20000));
    platform::WebView* web = sharer.authorizeView()->webView();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return web->pageText().contains(QLatin1String("Sign in to allow")); }, 60000));
    // Waiting for the page text first makes the tap come while the page is shown; Cancel is then
    // found by its label in the key window's views.
    platform::View* cancel = testsupport::findViewWithText(
        platform::Window::keyWindow()->windowView(), QStringLiteral("Cancel"));
    ASSERT_NE(cancel, nullptr);
    testsupport::tap(cancel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.events.isEmpty(); }, 20000));
    QTest::qWait(50);
    EXPECT_EQ(events.events, QStringList({QStringLiteral("cancelled")}));
    // Cancelling stops before the access step, so no token is fetched.
    EXPECT_EQ(service.requestCount("/oauth/access_token"), 0);
    EXPECT_FALSE(TestOAuthSharer(service.baseUrl()).isAuthorized());
}

TEST_F(PstOAuthSharerTest, OnlyAnAccessKeyIsNotSignedIn) {
    SKIP_WITHOUT_KEYRING();
    TestOAuthSharer sharer(service.baseUrl());
    // Storing only the access key, as a sign-in stopped half way would, must not read as signed
    // in.
    ASSERT_TRUE(sharer.setAuthValueForKey(QStringLiteral("k"), QStringLiteral("accessKey")));
    EXPECT_FALSE(sharer.isAuthorized());
}

struct CallbackCase {
    const char* name;
    const char* url;
    bool isCallback;
};

class PstOAuthViewCallbackTest : public ::testing::TestWithParam<CallbackCase> {};

TEST_P(PstOAuthViewCallbackTest, TheCallbackIsKnownByItsParsedAddress) {
    // isCallback compares parsed parts, not text: host case is ignored, while scheme, port, host
    // and the whole path must match, and the callback appearing inside another address's query
    // does not count.
    EXPECT_EQ(PstOAuthView::isCallback(QUrl(QString::fromLatin1(GetParam().url)),
                                       QUrl(QStringLiteral("https://maker.example/oauth/back"))),
              GetParam().isCallback);
}

INSTANTIATE_TEST_SUITE_P(
    , PstOAuthViewCallbackTest,
    ::testing::Values(
        CallbackCase{"Exact", "https://maker.example/oauth/back?oauth_verifier=1", true},
        CallbackCase{"HostCase", "https://MAKER.example/oauth/back", true},
        CallbackCase{"InAnotherQuery", "https://evil.example/?u=https://maker.example/oauth/back",
                     false},
        CallbackCase{"LongerPath", "https://maker.example/oauth/back/more", false},
        CallbackCase{"OtherScheme", "http://maker.example/oauth/back", false},
        CallbackCase{"OtherPort", "https://maker.example:8443/oauth/back", false},
        CallbackCase{"SubdomainTrick", "https://maker.example.evil.example/oauth/back", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
