// The Tumblr sharer against a fake Tumblr: sign-in with the login form, text, link and photo posts
// as the service reads them (form and multipart bodies parsed strictly by the fake), the service's
// refusals, and hostile answers that must end a share with exactly one failure.
#include <gtest/gtest.h>

#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "share/FakeTumblrService.h"
#include "share/FormOnScreen.h"
#include "share/KeyringSession.h"
#include "share/SharerTestBase.h"
#include "share/services/PstFormController.h"
#include "share/services/tumblr/PstTumblr.h"
#include "support/AlertHelpers.h"
#include "support/KeyboardHelpers.h"

namespace {

// The photo tests compare only the decoded upload's size with this image's size, so its dimensions
// are all the assertions rely on.
QImage picture() {
    return SharerTestBase::pictureIn(Qt::darkMagenta);
}

class PstTumblrTest : public SharerTestBase {
protected:
    // The base SetUp runs first. Pointing the sharer at the fake's base URL keeps every request
    // inside the test. The delegate `events` records each outcome as a string, such as
    // "authorized", "started", "finished" or "failed:<message>", which the tests compare whole.
    void SetUp() override {
        SharerTestBase::SetUp();
        sharer.setHost(QUrl(service.baseUrl()));
        sharer.setShareDelegate(&events);
    }
    // tearDownSharer runs for every test, including those that skip or fail an ASSERT part way.
    void TearDown() override { tearDownSharer(sharer); }
    // Fills the login form with these values and sends it; waits for the answer.
    void signInWith(const QString& email, const QString& password) {
        // authorize() must leave a login form pending before the fields can be filled. Without
        // one, the ASSERT below stops the helper before it types into nothing.
        sharer.authorize();
        ASSERT_NE(sharer.pendingForm(), nullptr);
        sharetest::fillFormAndTap(
            window(), {{QStringLiteral("Email"), email}, {QStringLiteral("Password"), password}},
            QStringLiteral("Login"));
        // A failed ASSERT here returns only from this helper, not from the test, so callers check
        // `events` again themselves. The wait ends at the first reported event, whatever it is.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.events.isEmpty(); }, 20000));
    }
    // Accepts only a single "authorized" event and then clears the list, so a test that signs in
    // sees only the events of its own share.
    void signIn() {
        signInWith(QString::fromUtf8(FakeTumblrService::kEmail),
                   QString::fromUtf8(FakeTumblrService::kPassword));
        ASSERT_EQ(events.events, QStringList({QStringLiteral("authorized")}));
        events.events.clear();
    }
    void share(const PstShareItem& item) { SharerTestBase::share(sharer, item); }
    void expectNoProblems() { SharerTestBase::expectNoProblems(service.problems()); }
    // Keeps the order and any repeats of the fake's parsed fields, so a test can check both which
    // parts were sent and their sequence.
    static std::vector<std::string> fieldNames(const FakeTumblrService::Post& post) {
        std::vector<std::string> names;
        for (const auto& [name, value] : post.fields) {
            names.push_back(name);
        }
        return names;
    }
    // The title is set because a photo without one fails validation before any request, as
    // PhotoWithoutTitleFailsValidation shows.
    static PstShareItem photoItem() {
        PstShareItem item;
        item.shareType = PstShareType::Image;
        item.image = picture();
        item.title = QStringLiteral("Dawn at the pier");
        return item;
    }

    FakeTumblrService service;
    PstTumblr sharer;
};

// Every character a form must encode is in the fake's password; only the exact pair signs in.
TEST_F(PstTumblrTest, SignInKeepsBothValuesOnceTheServiceTookThem) {
    // Every test that touches the secret store skips when no keyring session is available, rather
    // than failing.
    SKIP_WITHOUT_KEYRING();
    signIn();
    expectNoProblems();
    EXPECT_TRUE(sharer.isAuthorized());
    // Clearing the cache forces the fresh PstTumblr to read the stored values back from the
    // keyring. Its isAuthorized() then proves both values were really kept, not just remembered in
    // memory.
    platform::SecretStore::shared().clearCache();
    PstTumblr again;
    EXPECT_TRUE(again.isAuthorized());
}

// One refused sign-in. `status` is the scripted answer to /api/authenticate, and `outcome` is the
// single event expected.
struct RefusedSignIn {
    const char* name;
    int status;  // 0: the fake's own answer to a wrong password
    QString outcome;
};

class PstTumblrRefusedSignInTest : public PstTumblrTest,
                                   public testing::WithParamInterface<RefusedSignIn> {};

TEST_P(PstTumblrRefusedSignInTest, StoresNothing) {
    SKIP_WITHOUT_KEYRING();
    // With status 0 nothing is scripted, so the fake itself judges the wrong password below. Any
    // other status answers the request whatever the credentials are.
    if (GetParam().status != 0) {
        service.script().answer("/api/authenticate", GetParam().status, "Oops", "text/plain");
    }
    // "p&ss" is never the fake's password, so both cases are refusals. The '&' also checks that
    // the form encodes the value before sending it.
    signInWith(QString::fromUtf8(FakeTumblrService::kEmail), QStringLiteral("p&ss"));
    EXPECT_EQ(events.events, QStringList({GetParam().outcome}));
    platform::SecretStore::shared().clearCache();
    PstTumblr again;
    EXPECT_FALSE(again.isAuthorized());
}

// The lambda turns each case's name into the test's suffix, for example
// Answers/PstTumblrRefusedSignInTest.StoresNothing/WrongPassword.
INSTANTIATE_TEST_SUITE_P(
    Answers, PstTumblrRefusedSignInTest,
    testing::Values(
        RefusedSignIn{"WrongPassword", 0, "sign-in failed:Invalid email or password."},
        RefusedSignIn{"ServiceError", 503,
                      "sign-in failed:The service encountered an error. Please try again later."}),
    [](const testing::TestParamInfo<RefusedSignIn>& info) { return std::string(info.param.name); });

// One text or link post. `slug` is absent when std::nullopt. `privatePost` and `twitter` become
// the "1"/"0" custom values the sharer reads.
struct FormPost {
    const char* name;
    PstShareType type;
    QString title;
    QString tags;
    std::optional<QString> slug;
    bool privatePost;
    bool twitter;
    // The fields the service reads, in order (credentials left out).
    std::vector<std::pair<std::string, std::string>> fields;
};

class PstTumblrFormPostTest : public PstTumblrTest, public testing::WithParamInterface<FormPost> {};

// Signs in for real, then shares one item built from the case and compares the fields the fake
// parsed, in order.
TEST_P(PstTumblrFormPostTest, PostsTheFieldsInOrder) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    PstShareItem item;
    item.shareType = GetParam().type;
    item.title = GetParam().title;
    item.tags = GetParam().tags;
    // The text holds '&', '=', '+', '#', '%' and a non-ASCII character, each of which a form body
    // must escape. It must stay equal to kText below.
    item.text = QStringLiteral("Gulls & terns = 2+2 #sea 100% ☀");
    // The address has a space, a query with '&', a non-ASCII letter and a fragment. The Link case
    // expects them sent as "a%20b", "y=%C3%A9" and "#top", with the query's '&' kept.
    item.URL = QUrl(QStringLiteral("https://example.com/a b?x=1&y=é#top"));
    // The slug is set only when the case gives one. The expected fields then hold "slug" only in
    // that case.
    if (GetParam().slug) {
        item.setCustomValueForKey(*GetParam().slug, QStringLiteral("slug"));
    }
    item.setCustomValueForKey(GetParam().privatePost ? QStringLiteral("1") : QStringLiteral("0"),
                              QStringLiteral("private"));
    item.setCustomValueForKey(GetParam().twitter ? QStringLiteral("1") : QStringLiteral("0"),
                              QStringLiteral("twitter"));
    share(item);
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
    expectNoProblems();
    const auto posts = service.posts();
    ASSERT_EQ(posts.size(), 1u);
    // The first two parsed fields are the credentials, so the comparison starts after them. For
    // PlainText the remainder is send-to-twitter "no", private "0", type "regular" and body.
    const std::vector<std::pair<std::string, std::string>> sent(posts[0].fields.begin() + 2,
                                                                posts[0].fields.end());
    EXPECT_EQ(sent, GetParam().fields);
}

// The expected body: the same characters as the item text in the test above, as the fake reads
// them after decoding.
const std::string kText = "Gulls & terns = 2+2 #sea 100% ☀";

// The cases show how each value maps to a field. A twitter value of "1" sends "auto" and "0" sends
// "no". An empty title or empty tags send no field at all. A Text share posts type "regular" with
// "body", and a URL share posts type "link" with "url" and "name".
INSTANTIATE_TEST_SUITE_P(
    Posts, PstTumblrFormPostTest,
    testing::Values(
        FormPost{
            "PlainText",
            PstShareType::Text,
            {},
            {},
            std::nullopt,
            false,
            false,
            {{"send-to-twitter", "no"}, {"private", "0"}, {"type", "regular"}, {"body", kText}}},
        // Tags and slug go through the form encoding like every other value.
        FormPost{"TextWithEverything",
                 PstShareType::Text,
                 "Pier & sea",
                 "sea, dawn & gulls",
                 QStringLiteral("dawn+pier #1"),
                 true,
                 true,
                 {{"send-to-twitter", "auto"},
                  {"tags", "sea, dawn & gulls"},
                  {"slug", "dawn+pier #1"},
                  {"private", "1"},
                  {"type", "regular"},
                  {"title", "Pier & sea"},
                  {"body", kText}}},
        FormPost{"Link",
                 PstShareType::URL,
                 "A page & more",
                 {},
                 std::nullopt,
                 false,
                 false,
                 {{"send-to-twitter", "no"},
                  {"private", "0"},
                  {"type", "link"},
                  {"url", "https://example.com/a%20b?x=1&y=%C3%A9#top"},
                  {"name", "A page & more"}}}),
    [](const testing::TestParamInfo<FormPost>& info) { return std::string(info.param.name); });

// A photo goes as a multipart body. Unlike the form posts, its credentials come first among its
// parts, and the picture's part comes last.
TEST_F(PstTumblrTest, PhotoPostCarriesItsPartsInOrder) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    share(photoItem());
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
    expectNoProblems();
    const auto posts = service.posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(fieldNames(posts[0]),
              std::vector<std::string>(
                  {"email", "password", "type", "caption", "private", "twitter", "data"}));
    EXPECT_EQ(FakeTumblrService::field(posts[0], "caption"), "Dawn at the pier");
    EXPECT_EQ(FakeTumblrService::field(posts[0], "type"), "photo");
    // The fake records the header names of the picture's part, joined with '|', so their set and
    // order are checked together.
    EXPECT_EQ(posts[0].photoHeaders, "Content-Disposition|Content-Transfer-Encoding|Content-Type");
    // Decoding the uploaded bytes and comparing sizes shows the image survived encoding and the
    // multipart framing.
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(posts[0].photo)).size(), picture().size());
}

// Tags sit right after "type" and the slug right after "caption", ahead of "private", "twitter"
// and the picture's data.
TEST_F(PstTumblrTest, PhotoPostWithTagsAndSlugCarriesThemInTheirPlace) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    PstShareItem item = photoItem();
    item.tags = QStringLiteral("sea, dawn");
    item.setCustomValueForKey(QStringLiteral("dawn-pier"), QStringLiteral("slug"));
    share(item);
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
    expectNoProblems();
    const auto posts = service.posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(fieldNames(posts[0]),
              std::vector<std::string>({"email", "password", "type", "tags", "caption", "slug",
                                        "private", "twitter", "data"}));
}

// Clearing the title makes validation fail locally. The delegate hears one failure, and /api/write
// is never requested.
TEST_F(PstTumblrTest, PhotoWithoutTitleFailsValidation) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    PstShareItem item = photoItem();
    item.title.clear();
    share(item);
    EXPECT_EQ(events.events, QStringList({"failed:Error message to share"}));
    EXPECT_EQ(service.requestCount("/api/write"), 0);
}

// One failed post. `body` is the scripted answer's text, and `type` picks a photo or a text item.
struct FailedPost {
    const char* name;
    PstShareType type;
    int status;  // 0: the fake hangs
    std::string body;
    QString outcome;  // empty: any failure
};

class PstTumblrFailedPostTest : public PstTumblrTest,
                                public testing::WithParamInterface<FailedPost> {};

TEST_P(PstTumblrFailedPostTest, EndsWithOneFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // Status 0 makes the fake hold /api/write open without answering, so the share can end only
    // through the sharer's own timeout or cap.
    if (GetParam().status == 0) {
        service.script().hang("/api/write");
    } else {
        service.script().answer("/api/write", GetParam().status, GetParam().body, "text/plain");
    }
    PstShareItem item = photoItem();
    if (GetParam().type == PstShareType::Text) {
        // Resetting the item drops the photo and its title, so a Text case sends a plain form post
        // instead of a multipart body.
        item = {};
        item.shareType = PstShareType::Text;
        item.text = QStringLiteral("Harbour");
    }
    share(item);
    // Expects "started" and then one failure. An empty `outcome` accepts any failure message.
    expectStartedThenFailed(GetParam().outcome);
}

// The answer exceeds the fetcher's cap by 1024 bytes. The oversize cases pair it with status 201,
// which shows that size alone turns the answer into a failure.
const std::string kOversize(PstOAuthFetcher::kMaxAnswerBytes + 1024, '7');

// 403 maps to the relogin message and 500 to the service-error text. Another refusal, an oversized
// answer and a hanging service all end in the same general sending failure.
INSTANTIATE_TEST_SUITE_P(
    Answers, PstTumblrFailedPostTest,
    testing::Values(
        FailedPost{"TextRefusedCredentials", PstShareType::Text, 403, "Invalid credentials.",
                   "failed:Invalid email or password. (relogin)"},
        FailedPost{"PhotoRefusedCredentials", PstShareType::Image, 403, "Invalid credentials.",
                   "failed:Invalid email or password. (relogin)"},
        FailedPost{"TextServiceError", PstShareType::Text, 500, "<html>Internal</html>",
                   "failed:The service encountered an error. Please try again later."},
        FailedPost{"PhotoOtherRefusal", PstShareType::Image, 400, "Post cannot be empty.",
                   "failed:There was a sending your post to Tumblr."},
        FailedPost{"TextOversizeAnswer", PstShareType::Text, 201, kOversize,
                   "failed:There was a sending your post to Tumblr."},
        FailedPost{"PhotoOversizeAnswer", PstShareType::Image, 201, kOversize,
                   "failed:There was a sending your post to Tumblr."},
        FailedPost{"HangingService",
                   PstShareType::Text,
                   0,
                   {},
                   "failed:There was a sending your post to Tumblr."}),
    [](const testing::TestParamInfo<FailedPost>& info) { return std::string(info.param.name); });

// Besides 201, a 200 answer to /api/write also finishes the share. The body is just an opaque post
// id the test does not check.
TEST_F(PstTumblrTest, TextAnsweredWith200CountsAsSuccessToo) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    service.script().answer("/api/write", 200, "9876543210", "text/plain");
    PstShareItem item;
    item.shareType = PstShareType::Text;
    item.text = QStringLiteral("Harbour");
    share(item);
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
}

// A desktop user signs in with Tab and Return only: the form starts in its first field, and the
// service hears the sign-in once.
TEST_F(PstTumblrTest, SignsInFromTheKeyboardAlone) {
    // No form check comes before typing. typeFormWithKeys relies on the form's first field having
    // focus once it opens.
    SKIP_WITHOUT_KEYRING();
    sharer.authorize();
    sharetest::typeFormWithKeys(
        window(), {{QStringLiteral("Email"), QString::fromUtf8(FakeTumblrService::kEmail)},
                   {QStringLiteral("Password"), QString::fromUtf8(FakeTumblrService::kPassword)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.events.isEmpty(); }, 20000));
    // A duplicate "authorized" or a second request would arrive on the same turn of the event
    // loop. The short wait lets either show before the counts are checked.
    QTest::qWait(50);
    EXPECT_EQ(events.events, QStringList({QStringLiteral("authorized")}));
    EXPECT_EQ(service.requestCount("/api/authenticate"), 1);
    expectNoProblems();
    EXPECT_TRUE(sharer.isAuthorized());
}

// The refusal's alert is the screen in front: keys pressed while it shows leave the password
// behind it as typed and drawn, and the Return that answers it sends nothing again.
TEST_F(PstTumblrTest, KeysUnderTheRefusalAlertLeaveThePasswordAsTyped) {
    SKIP_WITHOUT_KEYRING();
    // `alone` is pointed at the fake by hand because the fixture's setup configures only `sharer`.
    PstTumblr alone;  // no delegate: the sharer's own alert tells of the refusal
    alone.setHost(QUrl(service.baseUrl()));
    alone.authorize();
    // Lets the login form appear and take focus before keys are sent.
    testsupport::settle();
    platform::TextField* password =
        sharetest::fieldBesideLabel(window(), QStringLiteral("Password"));
    ASSERT_NE(password, nullptr);
    // The email goes into the first field, and Tab moves to the password, which then holds
    // "wrong".
    testsupport::typeText(window(), QString::fromUtf8(FakeTumblrService::kEmail));
    testsupport::pressTab(window());
    testsupport::typeText(window(), QStringLiteral("wrong"));
    ASSERT_TRUE(password->isFirstResponder());
    // A snapshot of the password field as drawn before the refusal. The final check requires it to
    // look the same after the alert has gone.
    const QImage typed = testsupport::drawnIn(window(), password);
    // Return submits the form. The wrong password makes the fake refuse, and without a delegate
    // the sharer shows its own alert.
    testsupport::pressKey(window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(QTest::qWaitFor([] { return testsupport::visibleAlert() != nullptr; }, 20000));
    testsupport::settle();
    ASSERT_NE(testsupport::findViewWithText(testsupport::visibleAlert(),
                                            QStringLiteral("Invalid email or password.")),
              nullptr);

    // Every key from here is pressed while the alert is in front. None of them may edit, clear or
    // refocus the password field behind it.
    testsupport::pressKey(window(), Qt::Key_End);
    testsupport::pressKey(window(), Qt::Key_Backspace);
    testsupport::pressKey(window(), Qt::Key_Backspace);
    testsupport::typeText(window(), QStringLiteral("abc"));
    testsupport::pressTab(window());
    testsupport::pressKey(window(), Qt::Key_Delete);
    EXPECT_EQ(password->text(), QStringLiteral("wrong"));

    // Return answers the alert ("Close"), and only the alert.
    testsupport::pressKey(window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // The alert's close must run to the end before its absence, the field's focus and the field's
    // drawing are checked.
    testsupport::settle();
    EXPECT_EQ(testsupport::visibleAlert(), nullptr);
    EXPECT_EQ(password->text(), QStringLiteral("wrong"));
    EXPECT_TRUE(password->isFirstResponder());
    EXPECT_EQ(testsupport::drawnIn(window(), password), typed);
    // A second sign-in, set off by the Return that closed the alert, would arrive within this wait
    // and raise the count to 2.
    QTest::qWait(50);
    EXPECT_EQ(service.requestCount("/api/authenticate"), 1);
}

}  // namespace
