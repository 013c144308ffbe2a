// The Renren sharer's own rules against the fake Renren: it takes no texts (a text share fails
// once and sends nothing), every item needs a title, the service's refusals reach the share's
// failure, a valid session signs in without the sign-in page, and the friends who use the
// application are listed.
#include <QTest>

#include <gtest/gtest.h>

#include "share/ClientSubjects.h"
#include "share/FakeRenrenService.h"
#include "share/KeyringSession.h"

namespace {

class PstRenrenTest : public sharetest::ClientSharerFixture {
protected:
    void SetUp() override {
        ClientSharerFixture::SetUp();
        adopt(sharetest::renrenSubject());
    }
};

struct TextCase {
    const char* name;
    QString title;
    QString report;
};

class PstRenrenTextTest : public PstRenrenTest, public testing::WithParamInterface<TextCase> {};

TEST_P(PstRenrenTextTest, ATextShareFailsOnceAndSendsNothing) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    PstShareItem item;
    item.shareType = PstShareType::Text;
    item.title = GetParam().title;
    item.text = QStringLiteral("Dawn at the pier");
    share(item);
    EXPECT_EQ(log.events, QStringList({"failed:" + GetParam().report}));
    EXPECT_EQ(subject.service->requestCount("photos.upload"), 0);
    EXPECT_EQ(subject.service->requestCount("/restserver.do"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PstRenrenTextTest,
    testing::Values(TextCase{"WithTitle", QStringLiteral("Pier"), {}},
                    TextCase{"WithoutTitle", {}, QStringLiteral("Error message to share")}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(PstRenrenTest, TheServiceErrorMessageIsTheFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    subject.service->answer(
        "photos.upload", 200,
        R"({"error_code":20103,"error_msg":"The picture is too large","request_args":[]})");
    PstShareItem item;
    item.shareType = PstShareType::Image;
    item.image = picture();
    item.title = QStringLiteral("Harbour");
    share(item);
    EXPECT_EQ(log.events, QStringList({"started", "failed:The picture is too large"}));
}

TEST_F(PstRenrenTest, AValidSessionSignsInWithoutThePage) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    subject.sharer->authorizationFormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.ended(); }, 20000));
    EXPECT_EQ(log.events, QStringList({"signing in", "authorized"}));
    EXPECT_EQ(subject.service->requestCount("users.getInfo"), 2);
}

TEST_F(PstRenrenTest, FriendsWhoUseTheApplicationAreListed) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    subject.sharer->requestUserFriends();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.ended(); }, 20000));
    EXPECT_EQ(log.events, QStringList({"friends:7002,7003"}));
    expectNoProblems();
}

}  // namespace
