// The Tumblr sign-in is kept all or nothing: the service takes the pair from the login form, the
// secret store takes the first value and refuses the second, and then neither is kept, the sharer
// is not signed in, and one failure says why.
#include <gtest/gtest.h>

#include "share/FakeTumblrService.h"
#include "share/FormOnScreen.h"
#include "share/KeyringSession.h"
#include "share/SharerTestBase.h"
#include "share/services/tumblr/PstTumblr.h"

namespace {

// A Tumblr whose secret store refuses one key's write; the writes before it go through.
class RefusingTumblr : public PstTumblr {
public:
    QString refusedKey;
    mutable QStringList written;
    bool setAuthValueForKey(const QString& value, const QString& key) const override {
        if (key == refusedKey) {
            return false;
        }
        const bool kept = PstTumblr::setAuthValueForKey(value, key);
        if (kept) {
            written.append(key);
        }
        return kept;
    }
};

class PstTumblrSecretStoreTest : public SharerTestBase {
protected:
    void SetUp() override {
        SharerTestBase::SetUp();
        sharer.setHost(QUrl(service.baseUrl()));
        sharer.setShareDelegate(&events);
    }
    void TearDown() override { tearDownSharer(sharer); }

    FakeTumblrService service;
    RefusingTumblr sharer;
};

TEST_F(PstTumblrSecretStoreTest, ASignInTheStoreRefusesHalfWayKeepsNothing) {
    SKIP_WITHOUT_KEYRING();
    sharer.refusedKey = QStringLiteral("password");  // the form's second field
    sharer.authorize();
    ASSERT_NE(sharer.pendingForm(), nullptr);
    sharetest::fillFormAndTap(
        window(),
        {{QStringLiteral("Email"), QString::fromUtf8(FakeTumblrService::kEmail)},
         {QStringLiteral("Password"), QString::fromUtf8(FakeTumblrService::kPassword)}},
        QStringLiteral("Login"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.events.isEmpty(); }, 20000));
    QTest::qWait(50);  // a second report would come on the same turn of the loop
    EXPECT_EQ(events.events, QStringList({QStringLiteral(
                                 "sign-in failed:No secret store answers on this desktop, so the "
                                 "sign-in was not kept.")}));
    // The service took the pair, and the store really kept the first value before refusing.
    expectNoProblems(service.problems());
    EXPECT_EQ(service.requestCount("/api/authenticate"), 1);
    EXPECT_EQ(sharer.written, QStringList({QStringLiteral("email")}));

    EXPECT_FALSE(sharer.isAuthorized());
    platform::SecretStore::shared().clearCache();
    for (const char* key : {"email", "password"}) {
        EXPECT_FALSE(sharer.getAuthValueForKey(QString::fromLatin1(key))) << key;
    }
    PstTumblr again;
    EXPECT_FALSE(again.isAuthorized());
}

}  // namespace
