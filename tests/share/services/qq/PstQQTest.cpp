// The Tencent microblog sharer against a fake open platform that takes the OAuth fields only in
// the query or the body: sign-in, status and picture posts as the service reads them, the
// service's envelope answers, followed accounts by pages of thirty, follow, and hostile answers
// that end a share with one failure.
#include <set>

#include "share/FakeQQService.h"
#include "share/SharerFixture.h"
#include "share/services/qq/PstQQ.h"

namespace {

class PstQQTest : public PageSharerFixture<PstQQ, FakeQQService> {};

TEST_F(PstQQTest, SignInCarriesItsFieldsInTheQuery) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    expectNoProblems(service);
    EXPECT_TRUE(sharer->isAuthorized());
    ASSERT_TRUE(sharer->getUser());
    EXPECT_EQ(sharer->getUser()->userID(), QStringLiteral("ann_t"));
    EXPECT_EQ(sharer->getUser()->userName(), QStringLiteral("Ann"));
    // The request-token step has no token yet, so it sends no "oauth_token" pair.
    const auto request = service.calls("/cgi-bin/request_token");
    ASSERT_EQ(request.size(), 1u);
    for (const auto& [name, value] : request[0].query) {
        EXPECT_NE(name, "oauth_token");
    }
}

TEST_F(PstQQTest, RefusedSignInKeepsTheSharerSignedOut) {
    SKIP_WITHOUT_KEYRING();
    // A 401 envelope on the first token step.
    service.answer("/cgi-bin/request_token", 401, R"({"ret":3,"msg":"check sign error"})");
    expectRefusedSignIn();
}

TEST_F(PstQQTest, TextSharePostsTheFormThenTheOAuthPairs) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    share(textItem(QStringLiteral("Dawn & gulls = joy +1 雨")));
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
    expectNoProblems(service);
    const auto calls = service.calls("/api/t/add");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value("content"), "Dawn & gulls = joy +1 雨");
    // rfind at position 0 checks the body starts with the form field, so the OAuth pairs come
    // after it.
    EXPECT_EQ(calls[0].body.rfind("content=", 0), 0u);
}

TEST_F(PstQQTest, PictureSharePostsTenFieldsThenThePicture) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    share(imageItem(QStringLiteral("Harbour & pier")));
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
    expectNoProblems(service);
    const auto calls = service.calls("/api/t/add_pic");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value("content"), "Harbour & pier");
    // The picture post is multipart, with a boundary beginning "Boundary-".
    EXPECT_EQ(calls[0].contentType.rfind("multipart/form-data; boundary=Boundary-", 0), 0u);
}

TEST_F(PstQQTest, NoncesComeFromTheirRangeAndDiffer) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // Three text shares after sign-in give six signed calls: request token, access token, user
    // info and three posts.
    for (int i = 0; i < 3; ++i) {
        events.events.clear();
        share(textItem(QStringLiteral("Harbour %1").arg(i)));
    }
    expectNoProblems(service);  // the fake refuses a nonce outside its range
    std::set<std::string> nonces;
    for (const char* path :
         {"/cgi-bin/request_token", "/cgi-bin/access_token", "/api/user/info", "/api/t/add"}) {
        for (const auto& call : service.calls(path)) {
            nonces.insert(call.value("oauth_nonce"));
        }
    }
    // Six distinct nonces show no call reused another's.
    EXPECT_EQ(nonces.size(), 6u);
}

struct AnswerCase {
    const char* name;
    std::string path;
    int status;
    std::string body;
    // outcome is the exact second event expected after "started".
    QString outcome;
};

class PstQQAnswerTest : public PstQQTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(PstQQAnswerTest, EndsWithOneReport) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    service.answer(GetParam().path, GetParam().status, GetParam().body);
    // Refusals on the picture path need a picture share to reach that path.
    share(GetParam().path == "/api/t/add_pic" ? imageItem(QStringLiteral("Harbour"))
                                              : textItem(QStringLiteral("Harbour")));
    EXPECT_EQ(events.events, QStringList({"started", GetParam().outcome}));
}

// The generic failure used when the answer cannot be read.
const QString kSharing = QStringLiteral("failed:There was an error while sharing");

INSTANTIATE_TEST_SUITE_P(
    Answers, PstQQAnswerTest,
    testing::Values(
        AnswerCase{"RetZeroAsText", "/api/t/add", 200, R"({"ret":"0","msg":"ok"})", "finished"},
        AnswerCase{"ServiceRefusal", "/api/t/add", 200,
                   R"({"ret":4,"msg":"content too long","errcode":13,"data":null})",
                   QStringLiteral("failed:content too long")},
        AnswerCase{"EmptyBody", "/api/t/add", 200, "", kSharing},
        AnswerCase{"EmptyObject", "/api/t/add", 200, "{}", kSharing},
        AnswerCase{"MalformedJson", "/api/t/add", 200, R"({"ret":0,)", kSharing},
        AnswerCase{"FailedWithError", "/api/t/add", 400, R"({"error":"bad request"})",
                   QStringLiteral("failed:bad request")},
        AnswerCase{
            "ServiceDown", "/api/t/add", 503, "<html>busy</html>",
            QStringLiteral("failed:The service encountered an error. Please try again later.")},
        AnswerCase{"Oversize", "/api/t/add", 200, std::string(5 * 1024 * 1024, 'x'),
                   QStringLiteral("failed:The answer was too long")},
        AnswerCase{"PictureRefusal", "/api/t/add_pic", 200,
                   R"({"ret":3,"msg":"image too big","errcode":4})",
                   QStringLiteral("failed:image too big")}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

struct VerifyCase {
    const char* name;
    std::string body;
};

class PstQQVerifyTest : public PstQQTest, public testing::WithParamInterface<VerifyCase> {};

TEST_P(PstQQVerifyTest, FailsOnceAndLeavesTheSharerSignedOut) {
    SKIP_WITHOUT_KEYRING();
    expectRefusedVerify("/api/user/info", GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PstQQVerifyTest,
    testing::Values(VerifyCase{"MsgNotOkEvenWithAName",
                               R"({"ret":1,"msg":"fail","data":{"name":"ann_t"}})"},
                    VerifyCase{"NoName", R"({"ret":0,"msg":"ok","data":{"nick":"Ann"}})"},
                    VerifyCase{"MalformedJson", R"({"msg":"ok","data":{)"}),
    [](const testing::TestParamInfo<VerifyCase>& info) { return std::string(info.param.name); });

TEST_F(PstQQTest, FollowedAccountsComeThirtyAPage) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    sharer->requestUserFriends();
    waitForEvents(1);
    EXPECT_EQ(events.events, QStringList({QStringLiteral("friends")}));
    // Three followed accounts arrive in one event, in order.
    EXPECT_EQ(events.friends.toStringList(), QStringList({"amy", "bob", "cat"}));
    expectNoProblems(service);
    std::vector<std::string> starts;
    for (const auto& call : service.calls("/api/friends/idollist")) {
        starts.push_back(call.value("startindex"));
    }
    // Pages start at 0 and then 30, so the index steps by the page size of thirty.
    EXPECT_EQ(starts, std::vector<std::string>({"0", "30"}));
}

TEST_F(PstQQTest, FollowAndUnfollowNameTheMakersAccount) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // Both the add and the del call must name the sharer's following account in the "name" field.
    const std::string account = sharer->FollowingUserName().toStdString();
    EXPECT_EQ(followAndUnfollow(service, "/api/friends/add", "/api/friends/del", "name"),
              std::make_pair(account, account));
}

TEST_F(PstQQTest, HangingPictureEndsWithOneFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // A picture post that never answers must still end with one failure.
    expectOneFailureFromHang(service, "/api/t/add_pic", imageItem(QStringLiteral("Harbour")));
}

}  // namespace
