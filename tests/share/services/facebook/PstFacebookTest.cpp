// The Facebook sharer's own rules against the fake Facebook: a text is posted with
// "stream.publish", a text needs no title, refusals in the service's two shapes reach the share's
// failure, and the friends who use the application are listed.
#include <QTest>

#include <gtest/gtest.h>

#include "share/ClientSubjects.h"
#include "share/FakeFacebookService.h"
#include "share/KeyringSession.h"

namespace {

// The base fixture's SetUp runs first and the Facebook subject is adopted only after it, so every
// test here drives the Facebook sharer against the fake Facebook through subject.service and
// subject.sharer.
class PstFacebookTest : public sharetest::ClientSharerFixture {
protected:
    void SetUp() override {
        ClientSharerFixture::SetUp();
        adopt(sharetest::facebookSubject());
    }
};

// The text mixes &, =, #, + and a non-ASCII sign, so an exact match of the "message" the fake
// received shows each of them arrived whole; no call to photos.upload proves a text share never
// takes the picture path.
TEST_F(PstFacebookTest, ATextIsPostedAsTheStreamMessageWithoutATitle) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    PstShareItem item;
    item.shareType = PstShareType::Text;
    item.text = QStringLiteral("Dawn at the pier & gulls = joy #sea +1 ☀");
    share(item);
    EXPECT_EQ(log.events, QStringList({"started", "finished"}));
    expectNoProblems();
    const auto posts = subject.service->requests("/method/stream.publish");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(QString::fromStdString(posts[0].at("message")), item.text);
    EXPECT_EQ(subject.service->requestCount("/method/photos.upload"), 0);
}

// One way the fake answers a call: key is the path it answers differently, status and body the
// HTTP answer, and report the text the share's failure must carry after "failed:".
struct Refusal {
    const char* name;
    std::string key;
    int status;
    std::string body;
    QString report;
};

class PstFacebookRefusalTest : public PstFacebookTest,
                               public testing::WithParamInterface<Refusal> {};

TEST_P(PstFacebookRefusalTest, TheServiceMessageIsTheFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    subject.service->answer(GetParam().key, GetParam().status, GetParam().body);
    PstShareItem item;
    // Only an image share with a title reaches photos.upload; any other key is reached by a text
    // share, which goes to stream.publish.
    if (GetParam().key == "/method/photos.upload") {
        item.shareType = PstShareType::Image;
        item.image = picture();
        item.title = QStringLiteral("Harbour");
    } else {
        item.shareType = PstShareType::Text;
        item.text = QStringLiteral("Harbour");
    }
    share(item);
    EXPECT_EQ(log.events, QStringList({"started", "failed:" + GetParam().report}));
}

// The cases cover an error_code/error_msg body under status 200, an error object under status 400,
// a refused duplicate post, and a bare "false" body, which has no message of its own and so gives
// the sharer's fixed text.
INSTANTIATE_TEST_SUITE_P(
    Answers, PstFacebookRefusalTest,
    testing::Values(
        Refusal{"MethodError", "/method/photos.upload", 200,
                R"({"error_code":190,"error_msg":"Invalid OAuth 2.0 Access Token"})",
                "Invalid OAuth 2.0 Access Token"},
        Refusal{"GraphError", "/method/photos.upload", 400,
                R"({"error":{"type":"OAuthException","message":"Error validating access token"}})",
                "Error validating access token"},
        Refusal{"Duplicate", "/method/stream.publish", 200,
                R"({"error_code":506,"error_msg":"Duplicate status message"})",
                "Duplicate status message"},
        Refusal{"False", "/method/stream.publish", 200, "false",
                "This operation can not be completed"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// The fake lists two friends who use the application, and the sharer reports them in one event,
// their ids joined by a comma.
TEST_F(PstFacebookTest, FriendsWhoUseTheApplicationAreListed) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    subject.sharer->requestUserFriends();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.ended(); }, 20000));
    EXPECT_EQ(log.events, QStringList({"friends:2001,2002"}));
    expectNoProblems();
}

// An object where a list of ids is expected is refused as a whole, with the fixed message rather
// than anything read from "uids".
TEST_F(PstFacebookTest, FriendsAnswerThatIsNoListIsAFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    subject.service->answer("/method/friends.getAppUsers", 200, R"({"uids":[1]})");
    subject.sharer->requestUserFriends();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.ended(); }, 20000));
    EXPECT_EQ(
        log.events,
        QStringList({"friends failed:There was a problem getting your friends from Facebook"}));
}

}  // namespace
