// The Flickr sharer against a fake Flickr: the frob-and-token sign-in (every call's MD5 signature
// recomputed by the fake), the picture upload as the service reads it, the service's refusals,
// and hostile answers that must end a share or a sign-in with exactly one failure.
#include <QFile>

#include <gtest/gtest.h>

#include "share/FakeFlickrService.h"
#include "share/KeyringSession.h"
#include "share/SharerTestBase.h"
#include "share/SignInPage.h"
#include "share/services/PstOAuthView.h"
#include "share/services/flickr/PstFlickr.h"

namespace {

// Uploads compare the size of the decoded photo with this picture.
QImage picture() {
    return SharerTestBase::pictureIn(Qt::darkYellow);
}

// service is declared before sharer, so the fake exists when the sharer is made and outlives it on
// destruction; SetUp points the sharer at the fake and makes events the delegate that records
// every outcome.
class PstFlickrTest : public SharerTestBase {
protected:
    void SetUp() override {
        SharerTestBase::SetUp();
        configure(sharer);
        sharer.setShareDelegate(&events);
    }
    void TearDown() override { tearDownSharer(sharer); }
    // The fake's own key and secret make the signatures it recomputes match; both hosts and the
    // callback address lead to the fake's base URL.
    void configure(PstFlickr& flickr) {
        flickr.setConsumerKey(QString::fromLatin1(FakeFlickrService::kApiKey));
        flickr.setSecretKey(QString::fromLatin1(FakeFlickrService::kSecret));
        flickr.setHosts(QUrl(service.baseUrl()), QUrl(service.baseUrl()));
        flickr.setAuthorizeCallbackURL(QUrl(service.baseUrl() + QStringLiteral("/callback")));
    }
    // The user signs in on the service's form and allows access; the service sends the page on
    // to the callback page.
    void allowOnTheOpenPage() {
        // The sign-in page has to be open, or there is no form to fill in.
        PstOAuthView* view = sharer.authorizeView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(sharetest::signInOnPage(view->webView()));
    }
    // Starts the sign-in; once the service's page has loaded, the user allows access.
    void allowOnThePage() {
        // Exactly one request to /services/auth/ shows that the service's page has loaded, so the
        // form can be filled in; the sign-in may then take up to 60 s to report.
        sharer.authorize();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return sharer.authorizeView() != nullptr &&
                       service.requestCount("/services/auth/") == 1;
            },
            20000));
        allowOnTheOpenPage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.events.isEmpty(); }, 60000));
    }
    // The sign-in must end with "authorized" and nothing else; clearing the log leaves each test
    // only its own events to check.
    void signIn() {
        allowOnThePage();
        ASSERT_EQ(events.events, QStringList({QStringLiteral("authorized")}));
        events.events.clear();
    }
    void share(const PstShareItem& item) { SharerTestBase::share(sharer, item); }
    void expectNoProblems() { SharerTestBase::expectNoProblems(service.problems()); }
    // An image share of the test picture; an empty title makes it fail validation.
    static PstShareItem photoItem(const QString& title) {
        PstShareItem item;
        item.shareType = PstShareType::Image;
        item.image = picture();
        item.title = title;
        return item;
    }

    FakeFlickrService service;
    PstFlickr sharer;
};

TEST_F(PstFlickrTest, SignInKeepsTheTokenAndTheUser) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    expectNoProblems();
    // The fake saw getFrob and then getToken, in that order, and no other method.
    EXPECT_EQ(service.methods(),
              std::vector<std::string>({"flickr.auth.getFrob", "flickr.auth.getToken"}));
    // Clearing the cache makes the new sharer read the token and user from the secret store
    // instead of from memory, so the checks below prove they were kept.
    platform::SecretStore::shared().clearCache();
    PstFlickr again;
    EXPECT_TRUE(again.isAuthorized());
    EXPECT_EQ(again.token(), QLatin1String(FakeFlickrService::kToken));
    const std::optional<PstUser> user = again.getUser();
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->userID(), QLatin1String(FakeFlickrService::kUserId));
    EXPECT_EQ(user->userName(), QLatin1String(FakeFlickrService::kUserName));
}

// Where no secret store answers, the token the service gave is not kept: the sign-in fails with
// the reason and leaves the sharer signed out with no user.
TEST_F(PstFlickrTest, SignInWithoutASecretStoreFailsAndKeepsNothing) {
    // The short wait lets a second event arrive if one is sent, so the list check proves the
    // failure was the only outcome; a fresh sharer is signed out as well, so nothing was stored.
    RUN_WITHOUT_SECRET_STORE();
    allowOnThePage();
    QTest::qWait(50);
    EXPECT_EQ(events.events, QStringList({QStringLiteral(
                                 "sign-in failed:No secret store answers on this desktop, so the "
                                 "sign-in was not kept.")}));
    EXPECT_FALSE(sharer.isAuthorized());
    EXPECT_FALSE(sharer.getUser());
    EXPECT_FALSE(PstFlickr().isAuthorized());
}

// One way the frob or token call is answered during sign-in.
struct RefusedSignIn {
    const char* name;
    std::string method;  // the call answered otherwise
    int status;          // 0: the call hangs
    std::string body;
    QString outcome;  // empty: any sign-in failure
};

class PstFlickrRefusedSignInTest : public PstFlickrTest,
                                   public testing::WithParamInterface<RefusedSignIn> {};

// Both calls go to one path; the token call is refused by answering it only after the frob.
TEST_P(PstFlickrRefusedSignInTest, EndsWithOneFailureAndKeepsNothing) {
    SKIP_WITHOUT_KEYRING();
    const RefusedSignIn& c = GetParam();
    // For the frob, the script is set before authorize, so the first REST call already meets it.
    if (c.method == "flickr.auth.getFrob") {
        if (c.status == 0) {
            service.script().hang("/services/rest/");
        } else {
            service.script().answer("/services/rest/", c.status, c.body);
        }
        sharer.authorize();
    } else {
        sharer.authorize();
        // Once the page exists the frob call has been answered normally, so the script set next
        // reaches only the token call.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sharer.authorizeView() != nullptr; }, 20000));
        if (c.status == 0) {
            service.script().hang("/services/rest/");
        } else {
            service.script().answer("/services/rest/", c.status, c.body);
        }
        allowOnTheOpenPage();
    }
    // After the first event, a short wait lets a second one show, since exactly one is required.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.events.isEmpty(); }, 40000));
    QTest::qWait(50);
    ASSERT_EQ(events.events.size(), 1) << events.events.join(QLatin1Char('|')).toStdString();
    if (c.outcome.isEmpty()) {
        EXPECT_TRUE(events.events[0].startsWith(QLatin1String("sign-in failed:")));
    } else {
        EXPECT_EQ(events.events[0], c.outcome);
    }
    // With the cache cleared, a new sharer reads only stored data: it must be signed out, and no
    // user info file may exist.
    platform::SecretStore::shared().clearCache();
    PstFlickr again;
    EXPECT_FALSE(again.isAuthorized());
    EXPECT_FALSE(QFile::exists(again.userInfoFilePath()));
}

// 1024 bytes more than the fetcher accepts, all spaces; such cases accept any failure, so they set
// no outcome.
const std::string kOversize(PstOAuthFetcher::kMaxAnswerBytes + 1024, ' ');

// A stat "fail" body passes the service's message through, while an error status or a broken JSON
// body gives the sharer's fixed text for the step that failed.
INSTANTIATE_TEST_SUITE_P(
    Answers, PstFlickrRefusedSignInTest,
    testing::Values(
        RefusedSignIn{
            "FrobStatFail", "flickr.auth.getFrob", 200,
            R"j({"stat":"fail","code":100,"message":"Invalid API Key (Key has invalid format)"})j",
            "sign-in failed:Invalid API Key (Key has invalid format)"},
        RefusedSignIn{"FrobRefused", "flickr.auth.getFrob", 500, "<html>down</html>",
                      "sign-in failed:There was a problem requesting authorization from Flickr"},
        RefusedSignIn{"FrobMalformedJson", "flickr.auth.getFrob", 200, R"({"frob":{"_content":)",
                      "sign-in failed:There was a problem requesting authorization from Flickr"},
        RefusedSignIn{"FrobOversize", "flickr.auth.getFrob", 200, kOversize, {}},
        RefusedSignIn{"FrobHangs", "flickr.auth.getFrob", 0, {}, {}},
        RefusedSignIn{"TokenStatFail", "flickr.auth.getToken", 200,
                      R"({"stat":"fail","code":108,"message":"Invalid frob"})",
                      "sign-in failed:Invalid frob"},
        RefusedSignIn{"TokenRefused", "flickr.auth.getToken", 503, "",
                      "sign-in failed:There was a problem requesting access from Flickr"},
        RefusedSignIn{"TokenMalformedJson", "flickr.auth.getToken", 200, "{\"auth\": [oops",
                      "sign-in failed:There was a problem requesting access from Flickr"}),
    [](const testing::TestParamInfo<RefusedSignIn>& info) { return std::string(info.param.name); });

// A picture title, which is sent as the upload's description.
struct Title {
    const char* name;
    QString title;
};

class PstFlickrUploadTest : public PstFlickrTest, public testing::WithParamInterface<Title> {};

// The description is signed and sent as its raw UTF-8; the fake checks the signature over it.
TEST_P(PstFlickrUploadTest, UploadsThePictureWithItsDescription) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // The fake records what it read: one upload whose description is the title unchanged and whose
    // photo decodes to the picture's size.
    share(photoItem(GetParam().title));
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
    expectNoProblems();
    const auto uploads = service.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].description, GetParam().title.toStdString());
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(uploads[0].photo)).size(),
              picture().size());
}

// The titles hold signs that would split a form field or a query, and non-ASCII letters and signs.
INSTANTIATE_TEST_SUITE_P(
    Titles, PstFlickrUploadTest,
    testing::Values(Title{"Plain", QStringLiteral("Harbour")},
                    Title{"SpacesAndSigns", QStringLiteral("Dawn & dusk = 2 + 2 #sea 100%")},
                    Title{"NonAscii", QStringLiteral("Hafen in Ålesund ☀ 港")}),
    [](const testing::TestParamInfo<Title>& info) { return std::string(info.param.name); });

// An empty title is refused before anything is sent, so no "started" event comes and the fake sees
// no upload.
TEST_F(PstFlickrTest, PictureWithoutTitleFailsValidationAndUploadsNothing) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    share(photoItem({}));
    EXPECT_EQ(events.events, QStringList({"failed:Error message to share"}));
    EXPECT_EQ(service.requestCount("/services/upload/"), 0);
}

// How the upload is answered instead of normally.
struct FailedUpload {
    const char* name;
    int status;  // 0: the upload hangs
    std::string body;
    QString outcome;  // empty: any failure
};

class PstFlickrFailedUploadTest : public PstFlickrTest,
                                  public testing::WithParamInterface<FailedUpload> {};

TEST_P(PstFlickrFailedUploadTest, EndsWithOneFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // A status of 0 means the upload gets no answer; any other answers it with that status and
    // body.
    if (GetParam().status == 0) {
        service.script().hang("/services/upload/");
    } else {
        service.script().answer("/services/upload/", GetParam().status, GetParam().body);
    }
    share(photoItem(QStringLiteral("Harbour")));
    expectStartedThenFailed(GetParam().outcome);
}

// A 503 gives the generic service message even though its body has text, a 401 passes the body's
// error text through, a broken JSON body fails with empty text, and an oversized answer or a hang
// may end with any failure.
INSTANTIATE_TEST_SUITE_P(
    Answers, PstFlickrFailedUploadTest,
    testing::Values(
        FailedUpload{"ServiceErrorWithText", 503, R"({"error":"Service unavailable"})",
                     "failed:The service encountered an error. Please try again later."},
        FailedUpload{"RefusedWithText", 401, R"({"stat":"fail","error":"Invalid auth token"})",
                     "failed:Invalid auth token"},
        FailedUpload{"RefusedMalformedJson", 400, R"({"error": "Invalid)", "failed:"},
        FailedUpload{"OversizeAnswer", 200, kOversize, {}}, FailedUpload{"Hangs", 0, {}, {}}),
    [](const testing::TestParamInfo<FailedUpload>& info) { return std::string(info.param.name); });

// A token the service no longer knows: the fake's own refusal shape reaches the user.
TEST_F(PstFlickrTest, UploadWithAForeignTokenIsRefusedByTheService) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // The token is replaced in the sharer with one the fake never issued, so the upload reaches
    // the service and is refused there.
    sharer.setToken(QStringLiteral("72157600000000099-stale"));
    share(photoItem(QStringLiteral("Harbour")));
    EXPECT_EQ(events.events, QStringList({"started", "failed:Invalid auth token"}));
    EXPECT_EQ(service.uploads().size(), 0u);
}

TEST_F(PstFlickrTest, AfterLogoutTheNextShareAsksForSignIn) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // After logout the sharer is signed out, so the share fails at once, with no "started" event
    // and no upload request.
    sharer.logout();
    EXPECT_FALSE(sharer.isAuthorized());
    share(photoItem(QStringLiteral("Harbour")));
    EXPECT_EQ(events.events, QStringList({"failed:Could not authenticate you. Please relogin."}));
    EXPECT_EQ(service.requestCount("/services/upload/"), 0);
}

TEST_F(PstFlickrTest, FriendsAreTheContactsIds) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // The friends are the nsids of the fake's contacts, in the order the answer lists them,
    // reported through one "friends" event.
    sharer.requestUserFriends();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.events.isEmpty(); }, 20000));
    EXPECT_EQ(events.events, QStringList({"friends"}));
    expectNoProblems();
    EXPECT_EQ(events.friends.toStringList(),
              QStringList({QStringLiteral("11111111@N01"), QStringLiteral("22222222@N02")}));
}

}  // namespace
