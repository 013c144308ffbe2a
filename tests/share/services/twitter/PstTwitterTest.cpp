// The Twitter sharer against a fake Twitter: sign-in, picture and text shares as the service
// reads them (signatures recomputed by the fake, the upload's delegated credentials checked),
// the service's refusals, and hostile answers that must end a share with exactly one failure.
#include <gtest/gtest.h>

#include "share/FakeOAuthService.h"
#include "share/FakeTwitterService.h"
#include "share/KeyringSession.h"
#include "share/SharerTestBase.h"
#include "share/services/PstOAuthView.h"
#include "share/services/twitter/PstTwitter.h"

namespace {

// Builds `times` copies of `unit`. For "😀" each copy is two UTF-16 code units, so repeated("😀",
// 120) has a length() of 240 but holds 120 characters.
QString repeated(const QString& unit, int times) {
    QString text;
    for (int i = 0; i < times; ++i) {
        text += unit;
    }
    return text;
}

// Only the upload's decoding and the caption checks use this image, so its colour plays no part in
// any assertion.
QImage picture() {
    return SharerTestBase::pictureIn(Qt::darkCyan);
}

class PstTwitterTest : public SharerTestBase {
protected:
    // The consumer key and secret come from the fake, so it can recompute each request's OAuth
    // signature. All three hosts point at the same fake, and the callback URL lies under it, so
    // the sign-in never leaves the test.
    void SetUp() override {
        SharerTestBase::SetUp();
        sharer.setConsumerKey(QString::fromLatin1(FakeOAuthService::kConsumerKey));
        sharer.setSecretKey(QString::fromLatin1(FakeOAuthService::kConsumerSecret));
        const QUrl base(service.baseUrl());
        sharer.setHosts(base, base, base);
        sharer.setAuthorizeCallbackURL(QUrl(service.baseUrl() + QStringLiteral("/callback")));
        sharer.setShareDelegate(&events);
    }
    void TearDown() override { tearDownSharer(sharer); }
    // Signs in up to the authorisation page and has the user allow it.
    void signIn() {
        // Waits until the sharer has fetched a request token and opened its authorisation view.
        sharer.authorize();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sharer.authorizeView() != nullptr; }, 20000));
        PstOAuthView* view = sharer.authorizeView();
        // Simulates the user allowing access: the page navigates to the callback carrying an
        // oauth_verifier. The view must decline to load that page itself (false), and sign-in must
        // then finish, as the single "authorized" event confirms.
        EXPECT_FALSE(view->webViewShouldStartLoadWithRequestNavigationType(
            view->webView(), QUrl(service.baseUrl() + QStringLiteral("/callback?oauth_verifier=v")),
            platform::WebViewNavigationType::LinkClicked));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.events.isEmpty(); }, 20000));
        ASSERT_EQ(events.events, QStringList({QStringLiteral("authorized")}));
        events.events.clear();
    }
    void share(const PstShareItem& item) { SharerTestBase::share(sharer, item); }
    void expectNoProblems() { SharerTestBase::expectNoProblems(service.problems()); }
    // A picture item for the upload's path, a text item for the status's.
    static PstShareItem itemPostedTo(const std::string& path) {
        PstShareItem item;
        if (path == "/api/2/upload.xml") {
            item.shareType = PstShareType::Image;
            item.image = picture();
            item.title = QStringLiteral("Harbour");
        } else {
            item.shareType = PstShareType::Text;
            item.text = QStringLiteral("Harbour");
        }
        return item;
    }

    FakeTwitterService service;
    PstTwitter sharer;
};

TEST_F(PstTwitterTest, SignInIsSignedAndVerifiesTheUser) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    expectNoProblems();
    // Sign-in ends by verifying the user exactly once. A repeated or skipped check changes this
    // count.
    EXPECT_EQ(service.requestCount("/1/account/verify_credentials.json"), 1);
    EXPECT_TRUE(sharer.isAuthorized());
}

TEST_F(PstTwitterTest, RefusedSignInKeepsTheSharerSignedOut) {
    SKIP_WITHOUT_KEYRING();
    // The first step of sign-in is refused, so no token exists and nothing should reach the secret
    // store.
    service.answer("/oauth/request_token", 401, "Failed to validate oauth signature and token");
    sharer.authorize();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.events.isEmpty(); }, 20000));
    ASSERT_EQ(events.events.size(), 1);
    EXPECT_TRUE(events.events[0].startsWith(QLatin1String("sign-in failed:")));
    // The cache is cleared so the new sharer reads the store afresh and proves nothing was kept.
    platform::SecretStore::shared().clearCache();
    PstTwitter again;
    EXPECT_FALSE(again.isAuthorized());
}

TEST_F(PstTwitterTest, TextSharePostsTheTextAsTheStatusWithoutAForm) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    PstShareItem item;
    item.shareType = PstShareType::Text;
    item.text = QStringLiteral("Dawn at the pier & gulls = joy #sea +1 ☀");
    share(item);
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
    expectNoProblems();
    // The status must equal the text byte for byte, even with '&', '=', '+' and '#' in it, and no
    // upload is made for text.
    EXPECT_EQ(service.statuses(), std::vector<std::string>({item.text.toStdString()}));
    EXPECT_EQ(service.requestCount("/api/2/upload.xml"), 0);
}

// `posted` is the status text expected in front of the picture's address, after any cut.
struct PictureCase {
    const char* name;
    QString title;
    QString posted;  // the status before the picture's address
};

class PstTwitterPictureTest : public PstTwitterTest,
                              public testing::WithParamInterface<PictureCase> {};

TEST_P(PstTwitterPictureTest, UploadsThenPostsTheStatusWithTheAddress) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    PstShareItem item;
    item.shareType = PstShareType::Image;
    item.image = picture();
    item.title = GetParam().title;
    share(item);
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
    expectNoProblems();
    const auto uploads = service.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    // An empty echoProblem means the fake found nothing wrong with the delegated credentials the
    // upload carried.
    EXPECT_EQ(uploads[0].echoProblem, "");
    // An empty title is replaced by "Share an image", both as the upload's message and as the
    // status text.
    const QString title = item.title.isEmpty() ? QStringLiteral("Share an image") : item.title;
    EXPECT_EQ(QString::fromStdString(uploads[0].message), title);
    // The status is the possibly cut title, one space and the fake's picture address. For 121 'a's
    // that is 119 'a's, an ellipsis, a space and the address.
    const QString expected =
        GetParam().posted + QLatin1Char(' ') + QLatin1String(FakeTwitterService::kPictureAddress);
    EXPECT_EQ(service.statuses(), std::vector<std::string>({expected.toStdString()}));
}

// 😀 is one character outside the basic plane (two UTF-16 units): the cut counts characters.
INSTANTIATE_TEST_SUITE_P(
    Statuses, PstTwitterPictureTest,
    testing::Values(PictureCase{"NoTitle", {}, QStringLiteral("Share an image")},
                    PictureCase{"Exactly120", repeated("a", 120), repeated("a", 120)},
                    PictureCase{"Of121IsCut", repeated("a", 121),
                                repeated("a", 119) + QChar(0x2026)},
                    PictureCase{"WideCharactersAreNeverSplit", repeated(QStringLiteral("😀"), 121),
                                repeated(QStringLiteral("😀"), 119) + QChar(0x2026)},
                    PictureCase{"Wide120IsWhole", repeated(QStringLiteral("😀"), 120),
                                repeated(QStringLiteral("😀"), 120)}),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// A 121-character title is cut, but 141 characters fail validation before any upload starts.
TEST_F(PstTwitterTest, StatusOver140FailsValidationAndUploadsNothing) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    PstShareItem item;
    item.shareType = PstShareType::Image;
    item.image = picture();
    item.title = repeated("b", 141);
    share(item);
    EXPECT_EQ(events.events, QStringList({"failed:Error message to share"}));
    EXPECT_EQ(service.requestCount("/api/2/upload.xml"), 0);
}

// The sharer has no way to send a File item, and it reports this as one failure with an empty
// message.
TEST_F(PstTwitterTest, UnsupportedKindReportsAFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    PstShareItem item;
    item.shareType = PstShareType::File;
    item.data = "bytes";
    share(item);
    EXPECT_EQ(events.events, QStringList({"failed:"}));
}

struct RefusalCase {
    const char* name;
    std::string path;
    int status;
    std::string body;
    QString outcome;
};

class PstTwitterRefusalTest : public PstTwitterTest,
                              public testing::WithParamInterface<RefusalCase> {};

// The share must report "started" and then exactly the case's outcome, with no further event.
TEST_P(PstTwitterRefusalTest, EndsWithOneFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    service.answer(GetParam().path, GetParam().status, GetParam().body);
    share(itemPostedTo(GetParam().path));
    EXPECT_EQ(events.events, QStringList({"started", GetParam().outcome}));
    EXPECT_EQ(events.events.size(), 2);
}

// A 401 on the status asks for a new sign-in, and a 403 passes the service's own error text
// through. Malformed JSON becomes "Unknown Error", and an upload refusal or an upload answer
// without a complete URL element fails with an empty message. Upper-case element names are still
// read, so that share finishes.
INSTANTIATE_TEST_SUITE_P(
    Answers, PstTwitterRefusalTest,
    testing::Values(
        RefusalCase{"UsedNonceAsksForSignIn", "/1/statuses/update.json", 401,
                    R"({"error":"Invalid / used nonce","request":"/1/statuses/update.json"})",
                    "failed:Could not authenticate you. Please relogin. (relogin)"},
        RefusalCase{"ServiceErrorText", "/1/statuses/update.json", 403,
                    R"({"error":"Status is a duplicate.","request":"/1/statuses/update.json"})",
                    "failed:Status is a duplicate."},
        RefusalCase{"MalformedJson", "/1/statuses/update.json", 500, "{\"error\": [oops",
                    "failed:Unknown Error"},
        RefusalCase{"UploadRefused", "/api/2/upload.xml", 401,
                    "<rsp><err code=\"401\" msg=\"bad\"/></rsp>", "failed:"},
        RefusalCase{"UploadWithoutAddress", "/api/2/upload.xml", 200, "<image><URL>x</image>",
                    "failed:"},
        RefusalCase{"UploadInCapitals", "/api/2/upload.xml", 200,
                    "<IMAGE><URL>http://pic.example/C3</URL></IMAGE>", "finished"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

enum class Hostility { Oversize, Hang };

struct HostileCase {
    const char* name;
    std::string path;
    Hostility hostility;
};

class PstTwitterHostileTest : public PstTwitterTest,
                              public testing::WithParamInterface<HostileCase> {};

// An answer over the fetcher's cap, or none at all, ends the share with one failure; an
// oversized answer with a success status is no success.
TEST_P(PstTwitterHostileTest, EndsWithOneFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // Hang leaves the request unanswered. Oversize sends status 200 with a JSON body whose text
    // field alone exceeds the fetcher's cap by 1024 bytes.
    if (GetParam().hostility == Hostility::Hang) {
        service.hang(GetParam().path);
    } else {
        const std::string huge(PstOAuthFetcher::kMaxAnswerBytes + 1024, 'x');
        service.answer(GetParam().path, 200, "{\"id\":1,\"text\":\"" + huge + "\"}");
    }
    share(itemPostedTo(GetParam().path));
    expectStartedThenFailed();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PstTwitterHostileTest,
    testing::Values(HostileCase{"OversizeStatusAnswer", "/1/statuses/update.json",
                                Hostility::Oversize},
                    HostileCase{"OversizeUploadAnswer", "/api/2/upload.xml", Hostility::Oversize},
                    HostileCase{"HangingStatus", "/1/statuses/update.json", Hostility::Hang}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// Each call sends one request, and the waits rely on the fake logging each one as "<path>
// <account>". The account must be the same name FollowingUserName() returns.
TEST_F(PstTwitterTest, FollowAndUnfollowNameTheMakersAccount) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    sharer.follow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.follows().size() == 1; }, 20000));
    sharer.unfollow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.follows().size() == 2; }, 20000));
    expectNoProblems();
    const std::string account = sharer.FollowingUserName().toStdString();
    EXPECT_EQ(service.follows(),
              std::vector<std::string>({"/1/friendships/create.json " + account,
                                        "/1/friendships/destroy.json " + account}));
}

}  // namespace
