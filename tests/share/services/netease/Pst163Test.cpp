// The NetEase sharer against a fake NetEase microblog: sign-in on the mobile authorisation page,
// a text as a status, a picture as an upload followed by a status that starts with the picture's
// address, the service's refusals and hostile answers, each ending a share with one failure.
#include "share/FakeNetEaseService.h"
#include "share/SharerFixture.h"
#include "share/services/netease/Pst163.h"

namespace {

class Pst163Test : public PageSharerFixture<Pst163, FakeNetEaseService> {};

TEST_F(Pst163Test, SignInAsksForTheMobilePageAndVerifiesTheUser) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    expectNoProblems(service);
    EXPECT_TRUE(sharer->isAuthorized());
    ASSERT_TRUE(sharer->getUser());
    EXPECT_EQ(sharer->getUser()->userID(), QStringLiteral("-5467816378841212921"));
    // The page as the web view asked for it.
    const QUrl page = sharer->tokenAuthorizePageURL();
    const QUrlQuery query(page);
    EXPECT_EQ(page.path(), QStringLiteral("/oauth/authenticate"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("oauth_token")), QStringLiteral("request-token"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("oauth_callback"), QUrl::FullyDecoded),
              callback());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("client_type")), QStringLiteral("mobile"));
    // Every reserved character of the callback is escaped.
    EXPECT_TRUE(page.toString(QUrl::FullyEncoded).contains(QStringLiteral("http%3A%2F%2F")));
}

TEST_F(Pst163Test, RefusedSignInKeepsTheSharerSignedOut) {
    SKIP_WITHOUT_KEYRING();
    service.answer("/oauth/request_token", 401, R"({"error_code":"401","message":"no"})");
    expectRefusedSignIn();
}

TEST_F(Pst163Test, TextSharePostsTheTextAsTheStatus) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    share(textItem(QStringLiteral("Dawn at the pier & gulls = joy #sea +1")));
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
    expectNoProblems(service);
    EXPECT_EQ(service.statuses(),
              std::vector<std::string>({"Dawn at the pier & gulls = joy #sea +1"}));
    EXPECT_EQ(service.requestCount("/statuses/upload.json"), 0);
}

struct PictureCase {
    const char* name;
    QString title;
};

class Pst163PictureTest : public Pst163Test, public testing::WithParamInterface<PictureCase> {};

// Exactly two requests, upload then status; the status is the address, a space and the title.
TEST_P(Pst163PictureTest, UploadsThenPostsTheAddressAndTitle) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    share(imageItem(GetParam().title));
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
    expectNoProblems(service);
    EXPECT_EQ(service.requestCount("/statuses/upload.json"), 1);
    const std::string expected =
        std::string(FakeNetEaseService::kPictureAddress) + " " + GetParam().title.toStdString();
    EXPECT_EQ(service.statuses(), std::vector<std::string>({expected}));
}

// With the follow switch on, the share job has already ended the title with the maker's account.
INSTANTIATE_TEST_SUITE_P(
    Titles, Pst163PictureTest,
    testing::Values(PictureCase{"Plain", QStringLiteral("Harbour")},
                    PictureCase{"EndsWithTheMakersAccount", QStringLiteral("Harbour @pelmora")},
                    PictureCase{"FormSigns", QStringLiteral("a&b=c+d #e 100% 雨")}),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST_F(Pst163Test, PictureWithoutTitleFailsAndSendsNothing) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    share(imageItem({}));
    EXPECT_EQ(events.events, QStringList({"failed:Error message to share"}));
    EXPECT_EQ(service.requestCount("/statuses/upload.json"), 0);
}

struct RefusalCase {
    const char* name;
    std::string path;
    int status;
    std::string body;
    bool picture;
};

class Pst163RefusalTest : public Pst163Test, public testing::WithParamInterface<RefusalCase> {};

// Every refused or unreadable answer is one failure without the service's text, and a refused
// upload posts no status.
TEST_P(Pst163RefusalTest, EndsWithOneFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    service.answer(GetParam().path, GetParam().status, GetParam().body);
    share(GetParam().picture ? imageItem(QStringLiteral("Harbour"))
                             : textItem(QStringLiteral("Harbour")));
    ASSERT_EQ(events.events.size(), 2) << events.events.join('|').toStdString();
    EXPECT_EQ(events.events[0], QStringLiteral("started"));
    EXPECT_TRUE(events.events[1].startsWith(QLatin1String("failed:")));
    if (GetParam().picture) {
        EXPECT_EQ(service.requestCount("/statuses/update.json"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Pst163RefusalTest,
    testing::Values(
        RefusalCase{"StatusRefused", "/statuses/update.json", 400,
                    R"({"request":"/statuses/update.json","error_code":"400","message":"dup"})",
                    false},
        RefusalCase{"UploadRefused", "/statuses/upload.json", 500, "<html>oops</html>", true},
        RefusalCase{"UploadWithoutAddress", "/statuses/upload.json", 200, R"({"id":"1"})", true},
        RefusalCase{"UploadMalformedJson", "/statuses/upload.json", 200,
                    R"({"upload_image_url": [)", true},
        RefusalCase{"UploadOversize", "/statuses/upload.json", 200,
                    std::string(5 * 1024 * 1024, 'x'), true}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(Pst163Test, HangingUploadEndsWithOneFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    expectOneFailureFromHang(service, "/statuses/upload.json",
                             imageItem(QStringLiteral("Harbour")));
}

TEST_F(Pst163Test, FollowAndUnfollowNameTheFollowAccount) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    const std::string account = sharer->followAccount().toStdString();
    EXPECT_EQ(followAndUnfollow(service, "/friendships/create.json", "/friendships/destroy.json",
                                "screen_name"),
              std::make_pair(account, account));
}

}  // namespace
