// OAuth sign-in against the fake service: every step is signed as the service checks it, the
// token and user are kept only after the user was verified, and any refusal logs the sharer out.
#include <QTest>

#include <gtest/gtest.h>

#include "platform/services/SecretStore.h"
#include "share/FakeOAuthService.h"
#include "share/KeyringSession.h"
#include "share/sharers/Pst.h"
#include "share/sharers/PstOAuthSharer.h"
#include "share/sharers/PstOAuthView.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

class TestOAuthSharer : public PstOAuthSharer {
public:
    explicit TestOAuthSharer(const QString& base) {
        setConsumerKey(QString::fromLatin1(FakeOAuthService::kConsumerKey));
        setSecretKey(QString::fromLatin1(FakeOAuthService::kConsumerSecret));
        setRequestURL(QUrl(base + QStringLiteral("/oauth/request_token")));
        setAuthorizeURL(QUrl(base + QStringLiteral("/oauth/authorize")));
        setAccessURL(QUrl(base + QStringLiteral("/oauth/access_token")));
        setVerifyURL(QUrl(base + QStringLiteral("/verify")));
        setAuthorizeCallbackURL(QUrl(base + QStringLiteral("/callback")));
    }
    QString sharerTitle() const override { return QStringLiteral("Fake"); }
    QString sharerId() const override { return QStringLiteral("PstFakeOAuth"); }
    bool haveUserInfo() const override { return true; }
};

class Events : public PstSharerDelegate {
public:
    QStringList events;
    bool answersSharerEvent(PstSharerEvent event) const override {
        return event == PstSharerEvent::FinishedAuthorizing ||
               event == PstSharerEvent::AuthorizeFailed || event == PstSharerEvent::DidLogout;
    }
    void sharerFinishedAuthorizing(PstSharer*) override { events << "authorized"; }
    void sharerAuthorizDidFailedWithError(PstSharer*, const QString& error) override {
        events << QStringLiteral("failed:") + error;
    }
    void sharerDidLogout(PstSharer*) override { events << "logout"; }
};

class PstOAuthSharerTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Pst::currentHelper().setRootViewController(showRoot(new platform::ViewController));
        platform::SecretStore::shared().clearCache();
    }
    // Runs the sign-in up to the authorisation page and has the user allow it.
    void signIn(TestOAuthSharer& sharer, Events& events) {
        sharer.setShareDelegate(&events);
        sharer.authorize();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sharer.authorizeView() != nullptr; }, 20000));
        PstOAuthView* view = sharer.authorizeView();
        // The page's link to the callback address, as the user's tap on Allow leads there.
        EXPECT_FALSE(view->webViewShouldStartLoadWithRequestNavigationType(
            view->webView(), QUrl(service.baseUrl() + QStringLiteral("/callback?oauth_verifier=v")),
            platform::WebViewNavigationType::LinkClicked));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.events.isEmpty(); }, 20000));
    }

    FakeOAuthService service;
};

TEST_F(PstOAuthSharerTest, SignInKeepsTheVerifiedTokenAndUser) {
    SKIP_WITHOUT_KEYRING();
    TestOAuthSharer sharer(service.baseUrl());
    Events events;
    signIn(sharer, events);
    EXPECT_EQ(events.events, QStringList({QStringLiteral("authorized")}));
    for (const auto& check : service.checks()) {
        EXPECT_TRUE(check.signatureValid) << check.path << ": " << check.why;
    }
    EXPECT_EQ(service.requestCount("/oauth/request_token"), 1);
    EXPECT_EQ(service.requestCount("/oauth/access_token"), 1);
    EXPECT_EQ(service.requestCount("/verify"), 1);
    EXPECT_EQ(sharer.authorizeResponseQueryVars().value(QStringLiteral("oauth_verifier")),
              QStringLiteral("v"));

    platform::SecretStore::shared().clearCache();
    TestOAuthSharer again(service.baseUrl());
    EXPECT_TRUE(again.isAuthorized());
    EXPECT_EQ(again.accessToken().secret, QStringLiteral("access secret"));
    ASSERT_TRUE(again.getUser());
    EXPECT_EQ(again.getUser()->userID(), QStringLiteral("4711"));
    EXPECT_EQ(again.getUser()->userName(), QStringLiteral("Ann Example"));

    again.logout();
    platform::SecretStore::shared().clearCache();
    EXPECT_FALSE(TestOAuthSharer(service.baseUrl()).isAuthorized());
}

TEST_F(PstOAuthSharerTest, VerifyWithoutAnIdLogsOutAndKeepsNothing) {
    SKIP_WITHOUT_KEYRING();
    service.answer("/verify", 200, R"({"name": "no id"})");
    TestOAuthSharer sharer(service.baseUrl());
    Events events;
    signIn(sharer, events);
    EXPECT_EQ(events.events,
              QStringList(
                  {QStringLiteral("logout"),
                   QStringLiteral("failed:There was a problem verifying credentials from Fake")}));
    platform::SecretStore::shared().clearCache();
    EXPECT_FALSE(sharer.getAuthValueForKey(QStringLiteral("accessKey")));
    EXPECT_FALSE(TestOAuthSharer(service.baseUrl()).isAuthorized());
}

TEST_F(PstOAuthSharerTest, OnlyAnAccessKeyIsNotSignedIn) {
    SKIP_WITHOUT_KEYRING();
    TestOAuthSharer sharer(service.baseUrl());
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
