// A sign-in keeps its token whole or not at all: when the secret store takes the first of the
// token's values and then refuses one, the values it already took are removed again, so the
// keyring holds nothing and the next run is not signed in.
#include <QTest>

#include <gtest/gtest.h>

#include "platform/services/SecretStore.h"
#include "share/FakeOAuthService.h"
#include "share/FakeOAuthSharer.h"
#include "share/KeyringSession.h"
#include "share/services/Pst.h"
#include "share/services/PstOAuthSharer.h"
#include "share/services/PstOAuthView.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

class TestOAuthSharer : public FakeOAuthSharer {
public:
    explicit TestOAuthSharer(const QString& base)
        : FakeOAuthSharer(base, QStringLiteral("PstFakeOAuthKeyring")) {}

    // The secret store refuses this key's write (the writes before it went through).
    QString refusedKey;
    mutable QStringList written;
    bool setAuthValueForKey(const QString& value, const QString& key) const override {
        if (key == refusedKey) {
            return false;
        }
        const bool kept = PstOAuthSharer::setAuthValueForKey(value, key);
        if (kept) {
            written.append(key);
        }
        return kept;
    }
};

class Events : public PstSharerDelegate {
public:
    bool ended = false;
    bool answersSharerEvent(PstSharerEvent event) const override {
        return event == PstSharerEvent::FinishedAuthorizing ||
               event == PstSharerEvent::AuthorizeFailed;
    }
    void sharerFinishedAuthorizing(PstSharer*) override { ended = true; }
    void sharerAuthorizDidFailedWithError(PstSharer*, const QString&) override { ended = true; }
};

class PstOAuthSharerKeyringTest : public testsupport::UiTest,
                                  public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Pst::currentHelper().setRootViewController(showRoot(new platform::ViewController));
        platform::SecretStore::shared().clearCache();
    }
    void TearDown() override {
        TestOAuthSharer(service.baseUrl()).logout();
        platform::SecretStore::shared().clearCache();
        UiTest::TearDown();
    }

    FakeOAuthService service;
};

TEST_P(PstOAuthSharerKeyringTest, ASignInTheKeyringRefusesHalfWayKeepsNothing) {
    SKIP_WITHOUT_KEYRING();
    TestOAuthSharer sharer(service.baseUrl());
    sharer.refusedKey = QString::fromLatin1(GetParam());
    Events events;
    sharer.setShareDelegate(&events);
    sharer.authorize();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sharer.authorizeView() != nullptr; }, 20000));
    PstOAuthView* view = sharer.authorizeView();
    EXPECT_FALSE(view->webViewShouldStartLoadWithRequestNavigationType(
        view->webView(), QUrl(service.baseUrl() + QStringLiteral("/callback?oauth_verifier=v")),
        platform::WebViewNavigationType::LinkClicked));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.ended; }, 20000));
    // The store really took what came before the refused value.
    if (sharer.refusedKey != QLatin1String("accessKey")) {
        EXPECT_TRUE(sharer.written.contains(QStringLiteral("accessKey")));
    }

    platform::SecretStore::shared().clearCache();
    for (const char* key : {"accessKey", "accessSecret", "sessionHandle"}) {
        EXPECT_FALSE(sharer.getAuthValueForKey(QString::fromLatin1(key))) << key;
    }
    EXPECT_FALSE(TestOAuthSharer(service.baseUrl()).isAuthorized());
}

INSTANTIATE_TEST_SUITE_P(RefusedValues, PstOAuthSharerKeyringTest,
                         ::testing::Values("accessKey", "accessSecret"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
