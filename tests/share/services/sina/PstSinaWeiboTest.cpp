// The Weibo sharer against a fake Sina microblog: sign-in with the user name and password typed
// into the login form (sent once, percent-encoded, never kept or logged), status and picture
// posts as the service reads them, the alternating "." of picture posts, a position, and the
// service's refusals, each ending a share with one failure.
#include <QRegularExpression>

#include "platform/core/UserDefaults.h"
#include "share/FakeSinaService.h"
#include "share/FormOnScreen.h"
#include "share/SharerFixture.h"
#include "share/services/sina/PstSinaWeibo.h"
#include "share/services/sina/PstSinaWeiboItem.h"
#include "support/LogCapture.h"

namespace {

class PstSinaWeiboTest : public SharerFixture<PstSinaWeibo> {
protected:
    void SetUp() override {
        SharerFixture::SetUp();
        // The first host sends the API calls to the fake. The second is the address that
        // typeSignIn expects to see in the form's footer text.
        sharer->setHosts(QUrl(service.baseUrl()), QStringLiteral("https://weibo.example"));
    }
    // Opens the login form, types the values and presses Login; waits for the sign-in's end.
    void typeSignIn(const QString& user, const QString& password) {
        // authorize shows the form asynchronously, so the form is polled through pendingForm for
        // up to 20 s.
        sharer->authorize();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sharer->pendingForm() != nullptr; }, 20000));
        EXPECT_NE(testsupport::findViewWithText(
                      window()->windowView(),
                      QStringLiteral("Create a free account at https://weibo.example")),
                  nullptr)
            << "the form's footer is not shown";
        // Fills each field found by its label, then taps Login.
        sharetest::fillFormAndTap(
            window(), {{QStringLiteral("Username"), user}, {QStringLiteral("Password"), password}},
            QStringLiteral("Login"));
        // After the first event, 50 ms more of event processing lets a stray second event arrive
        // before the caller reads events.
        waitForEvents(1);
        QTest::qWait(50);
    }
    // Signs in with the credentials the fake accepts, then clears the events so each test sees
    // only what its own share produced.
    void signIn() {
        typeSignIn(QString::fromLatin1(FakeSinaService::kUser),
                   QString::fromLatin1(FakeSinaService::kPassword));
        ASSERT_EQ(events.events, QStringList({QStringLiteral("authorized")}));
        events.events.clear();
    }
    // The status field of each picture post, in the order the fake received them.
    std::vector<std::string> uploadedStatuses() const {
        std::vector<std::string> statuses;
        for (const auto& call : service.calls("/statuses/upload.json")) {
            statuses.push_back(call.value("status"));
        }
        return statuses;
    }

    FakeSinaService service;
};

// A desktop user signs in with Tab and Return only: the form starts in its first field, and the
// service hears the password once.
TEST_F(PstSinaWeiboTest, SignsInFromTheKeyboardAlone) {
    SKIP_WITHOUT_KEYRING();
    sharer->authorize();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sharer->pendingForm() != nullptr; }, 20000));
    sharetest::typeFormWithKeys(
        window(), {{QStringLiteral("Username"), QString::fromLatin1(FakeSinaService::kUser)},
                   {QStringLiteral("Password"), QString::fromLatin1(FakeSinaService::kPassword)}});
    waitForEvents(1);
    QTest::qWait(50);
    EXPECT_EQ(events.events, QStringList({QStringLiteral("authorized")}));
    // One authorize request means the password was sent exactly once.
    EXPECT_EQ(service.requestCount("/oauth/authorize"), 1);
    expectNoProblems(service);
    EXPECT_TRUE(sharer->isAuthorized());
}

TEST_F(PstSinaWeiboTest, SignInSendsThePasswordOnceAndKeepsOnlyTheToken) {
    SKIP_WITHOUT_KEYRING();
    LogCapture log;
    signIn();
    expectNoProblems(service);
    EXPECT_TRUE(sharer->isAuthorized());
    // The verifier kept is the one the fake hands out.
    EXPECT_EQ(sharer->oauthVerifier(), QLatin1String(FakeSinaService::kVerifier));
    EXPECT_EQ(service.requestCount("/oauth/authorize"), 1);
    // The typed values are neither stored nor logged.
    EXPECT_FALSE(sharer->getAuthValueForKey(QStringLiteral("username")));
    EXPECT_FALSE(sharer->getAuthValueForKey(QStringLiteral("password")));
    // The text "passwd" must not appear in the log either.
    EXPECT_FALSE(log.contains(QString::fromLatin1(FakeSinaService::kPassword)));
    EXPECT_FALSE(log.contains(QStringLiteral("passwd")));
    // The form is gone once the service accepted the values.
    EXPECT_EQ(Pst::currentHelper().currentView(), nullptr);
}

// With an empty path the fake answers every step normally, so only the typed password decides the
// outcome. outcome is the text that follows "sign-in failed:".
struct SignInCase {
    const char* name;
    std::string path;  // the step that answers otherwise ("" for none)
    int status;
    std::string body;
    QString password;
    QString outcome;
};

class PstSinaWeiboSignInTest : public PstSinaWeiboTest,
                               public testing::WithParamInterface<SignInCase> {};

TEST_P(PstSinaWeiboSignInTest, FailsOnceAndKeepsNothing) {
    SKIP_WITHOUT_KEYRING();
    // Only cases that name a step override its answer.
    if (!GetParam().path.empty()) {
        service.answer(GetParam().path, GetParam().status, GetParam().body);
    }
    typeSignIn(QString::fromLatin1(FakeSinaService::kUser), GetParam().password);
    EXPECT_EQ(events.events, QStringList({QStringLiteral("sign-in failed:") + GetParam().outcome}));
    // The store's cache is cleared before a fresh sharer is asked, so isAuthorized reflects what
    // was saved rather than what is cached.
    platform::SecretStore::shared().clearCache();
    EXPECT_FALSE(PstSinaWeibo().isAuthorized());
    // A failed sign-in never goes on to verify the account.
    EXPECT_EQ(service.requestCount("/account/verify_credentials.json"), 0);
}

const QString kPassword = QString::fromLatin1(FakeSinaService::kPassword);

// The wrong password holds "&", "=", "+", "#", "%" and a space, all of which need
// percent-encoding. A 403 from access_token reads as bad credentials, while 401 there, or 500 from
// authorize, is an access problem. Malformed JSON from authorize is an authorizing error.
INSTANTIATE_TEST_SUITE_P(
    Answers, PstSinaWeiboSignInTest,
    testing::Values(
        SignInCase{"WrongPassword", "", 0, "", QStringLiteral("p&ss=w+rd #2%"),
                   QStringLiteral("Invalid username or password.")},
        SignInCase{"AccessForbidden", "/oauth/access_token", 403, R"({"error":"no"})", kPassword,
                   QStringLiteral("Invalid username or password.")},
        SignInCase{"AccessRefused", "/oauth/access_token", 401, R"({"error":"no"})", kPassword,
                   QStringLiteral("There was a problem requesting access from Weibo")},
        SignInCase{"AuthoriseRefused", "/oauth/authorize", 500, "<html>down</html>", kPassword,
                   QStringLiteral("There was a problem requesting access from Weibo")},
        SignInCase{"AuthoriseMalformedJson", "/oauth/authorize", 200, R"({"oauth_token": )",
                   kPassword, QStringLiteral("There was an error while authorizing")}),
    [](const testing::TestParamInfo<SignInCase>& info) { return std::string(info.param.name); });

TEST(PstSinaWeiboAddressTest, ThePasswordGoesOnlyOverHttpsOrToThisMachine) {
    const struct {
        const char* address;
        bool safe;
    } cases[] = {{"https://api.weibo.example", true},
                 {"http://127.0.0.1:8080", true},
                 {"http://[::1]:8080", true},
                 {"http://api.weibo.example", false},
                 {"ftp://127.0.0.1", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(PstSinaWeibo::isSafeSignInAddress(QUrl(QString::fromLatin1(c.address))), c.safe)
            << c.address;
    }
}

TEST_F(PstSinaWeiboTest, TextSharePostsStatusAndSource) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // The "&", "=" and "+" in the text would be changed by naive form encoding, so the fake must
    // read the status back unchanged.
    share(textItem(QStringLiteral("Dawn & gulls = joy +1")));
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
    expectNoProblems(service);
    const auto calls = service.calls("/statuses/update.json");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value("status"), "Dawn & gulls = joy +1");
}

struct TagCase {
    const char* name;
    QString title;
    std::vector<std::string> posted;  // three picture posts in a row
};

class PstSinaWeiboTagTest : public PstSinaWeiboTest, public testing::WithParamInterface<TagCase> {};

// Three picture shares in a row. The middle post gets a trailing ".", so "Harbour" is posted as
// "Harbour", "Harbour.", "Harbour".
TEST_P(PstSinaWeiboTagTest, PicturePostsNeverRepeatTheirText) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    for (int i = 0; i < 3; ++i) {
        events.events.clear();
        share(imageItem(GetParam().title));
        ASSERT_EQ(events.events, QStringList({"started", "finished"}));
    }
    expectNoProblems(service);
    EXPECT_EQ(uploadedStatuses(), GetParam().posted);
}

// With the dot, 139 characters become 140, so a 139-character title still alternates. A
// 140-character title is never extended.
const QString k139 = QString(139, QLatin1Char('a'));
const QString k140 = QString(140, QLatin1Char('b'));

INSTANTIATE_TEST_SUITE_P(
    Titles, PstSinaWeiboTagTest,
    testing::Values(TagCase{"Short", QStringLiteral("Harbour"), {"Harbour", "Harbour.", "Harbour"}},
                    TagCase{"Of139GetsTheDot",
                            k139,
                            {k139.toStdString(), (k139 + '.').toStdString(), k139.toStdString()}},
                    TagCase{"Of140NeverDoes",
                            k140,
                            {k140.toStdString(), k140.toStdString(), k140.toStdString()}}),
    [](const testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

TEST_F(PstSinaWeiboTest, PositionedPictureSendsLatAndLongAfterThePicture) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // Shares a picture with a title and a latitude and longitude given as strings.
    share(PstSinaWeiboItem::imageStatusLatitudeLongitude(
        picture(), QStringLiteral("Pier"), QStringLiteral("31.2304"), QStringLiteral("121.4737")));
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
    expectNoProblems(service);
    const auto calls = service.calls("/statuses/upload.json");
    ASSERT_EQ(calls.size(), 1u);
    // Five multipart parts, with lat at index 3 and long at index 4, both after the picture's
    // parts.
    ASSERT_EQ(calls[0].parts.size(), 5u);
    EXPECT_EQ(calls[0].parts[3].name, "lat");
    EXPECT_EQ(calls[0].parts[3].content, "31.2304");
    EXPECT_EQ(calls[0].parts[4].name, "long");
    EXPECT_EQ(calls[0].parts[4].content, "121.4737");
}

TEST_F(PstSinaWeiboTest, PictureWithoutTitleFailsAndSendsNothing) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // A picture without a title fails before any upload is sent.
    share(imageItem({}));
    EXPECT_EQ(events.events, QStringList({"failed:Error message to share"}));
    EXPECT_EQ(service.requestCount("/statuses/upload.json"), 0);
}

struct RefusalCase {
    const char* name;
    std::string path;
    int status;
    std::string body;
    QString outcome;  // the failure's text
};

class PstSinaWeiboRefusalTest : public PstSinaWeiboTest,
                                public testing::WithParamInterface<RefusalCase> {};

TEST_P(PstSinaWeiboRefusalTest, EndsWithOneShortFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    service.answer(GetParam().path, GetParam().status, GetParam().body);
    // Cases on the upload path share a picture; all others share a text.
    share(GetParam().path == "/statuses/upload.json" ? imageItem(QStringLiteral("Harbour"))
                                                     : textItem(QStringLiteral("Harbour")));
    EXPECT_EQ(events.events, QStringList({"started", "failed:" + GetParam().outcome}));
}

// A 502 HTML page of over 3000 characters. The cases that send it expect an empty failure text, so
// no page markup reaches the message.
const std::string kPage = "<!DOCTYPE html><html><head><title>502</title></head><body>" +
                          std::string(3000, 'x') + "</body></html>";

// A JSON "error" field is passed through, and a short plain body is used as it stands. A
// 300-character body is cut to 199 characters plus an ellipsis. Malformed JSON shows its own text
// with the trailing space dropped. A 503 gives a fixed "try again" message, and a 5 MiB body gives
// "The answer was too long".
INSTANTIATE_TEST_SUITE_P(
    Answers, PstSinaWeiboRefusalTest,
    testing::Values(
        RefusalCase{"StatusServiceError", "/statuses/update.json", 400,
                    R"({"request":"/statuses/update.json","error_code":"400",)"
                    R"("error":"40025:Error: repeated weibo text!"})",
                    QStringLiteral("40025:Error: repeated weibo text!")},
        RefusalCase{"StatusHtmlPageShowsNoPage", "/statuses/update.json", 502, kPage, {}},
        RefusalCase{"StatusShortText", "/statuses/update.json", 403, "rate limited",
                    QStringLiteral("rate limited")},
        RefusalCase{"StatusLongTextIsCut", "/statuses/update.json", 400, std::string(300, 'z'),
                    QString(199, QLatin1Char('z')) + QChar(0x2026)},
        RefusalCase{"StatusMalformedJson", "/statuses/update.json", 400, R"({"error": )",
                    QStringLiteral(R"({"error":)")},
        RefusalCase{"PictureServiceError", "/statuses/upload.json", 400,
                    R"({"error_code":"400","error":"40013:Error: too large!"})",
                    QStringLiteral("40013:Error: too large!")},
        RefusalCase{"PictureServiceDown", "/statuses/upload.json", 503, R"({"error":"40000:busy"})",
                    QStringLiteral("The service encountered an error. Please try again later.")},
        RefusalCase{"PictureHtmlPage", "/statuses/upload.json", 404, kPage, {}},
        RefusalCase{"PictureOversize", "/statuses/upload.json", 400,
                    std::string(5 * 1024 * 1024, 'x'), QStringLiteral("The answer was too long")}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(PstSinaWeiboTest, HangingStatusEndsWithOneFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // A status request that never answers must still end the share with one failure.
    expectOneFailureFromHang(service, "/statuses/update.json", textItem(QStringLiteral("Harbour")));
}

TEST_F(PstSinaWeiboTest, FollowAndUnfollowNameTheMakersAccount) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // Both follow and unfollow must send this account as screen_name.
    const std::string account = sharer->FollowingUserName().toStdString();
    EXPECT_EQ(followAndUnfollow(service, "/friendships/create.json", "/friendships/destroy.json",
                                "screen_name"),
              std::make_pair(account, account));
}

TEST_F(PstSinaWeiboTest, FriendsAskForTheUsersIds) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    sharer->requestUserFriends();
    waitForEvents(1);
    EXPECT_EQ(events.events, QStringList({QStringLiteral("friends")}));
    EXPECT_EQ(events.friends.toStringList(), QStringList({"11", "12"}));
    expectNoProblems(service);
    // The ids request names the signed-in user and asks for 5000. The fake answers with ids 11 and
    // 12.
    const auto friends = service.calls("/friends/ids.json");
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends[0].value("user_id"), "1404376560");
    EXPECT_EQ(friends[0].value("count"), "5000");
}

}  // namespace
