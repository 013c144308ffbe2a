// The Kaixin sharer against a fake Kaixin: sign-in with GET token steps, text and picture records
// as one multipart body whose fields the fake matches against the signed header, three pages of
// friends, and refusals and hostile answers, each ending with one report.
#include "share/FakeKaixinService.h"
#include "share/SharerFixture.h"
#include "share/services/kaixin/PstKaixin.h"

namespace {

class PstKaixinTest : public PageSharerFixture<PstKaixin, FakeKaixinService> {
protected:
    // Returns the one record post the fake saw and flags any other count. On none it returns an
    // empty Call, so the test goes on without indexing an empty vector.
    FakeMicroblogService::Call onlyRecord() const {
        const auto calls = service.calls("/records/add.json");
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? FakeMicroblogService::Call() : calls[0];
    }
};

TEST_F(PstKaixinTest, SignInUsesGetStepsAndVerifiesTheUid) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    expectNoProblems(service);
    EXPECT_TRUE(sharer->isAuthorized());
    ASSERT_TRUE(sharer->getUser());
    // The user id comes from the verify step's "uid".
    EXPECT_EQ(sharer->getUser()->userID(), QStringLiteral("8810"));
    EXPECT_EQ(sharer->getUser()->userName(), QStringLiteral("Ann Example"));
    const QUrlQuery page(sharer->tokenAuthorizePageURL());
    // The authorisation page the web view opens carries oauth_client=1.
    EXPECT_EQ(page.queryItemValue(QStringLiteral("oauth_client")), QStringLiteral("1"));
}

TEST_F(PstKaixinTest, RefusedSignInKeepsTheSharerSignedOut) {
    SKIP_WITHOUT_KEYRING();
    // A 401 on the very first token step, before any token exists.
    service.answer("/oauth/request_token", 401, R"({"error_code":40101,"error":"no"})");
    expectRefusedSignIn();
}

// The fake refuses a record whose body fields differ from the signed header or whose body is not
// closed by its final delimiter.
TEST_F(PstKaixinTest, TextRecordCarriesContentSaveToAlbumAndTheOAuthFields) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // "&", "=", "+" and a non-Latin character check that the text goes through the multipart body
    // unchanged.
    share(textItem(QStringLiteral("Dawn & gulls = joy +1 雨")));
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
    expectNoProblems(service);
    const auto record = onlyRecord();
    EXPECT_EQ(record.value("content"), "Dawn & gulls = joy +1 雨");
    // parts counts every form part the fake parsed out of the body.
    EXPECT_EQ(record.parts.size(), 9u);  // no picture part
}

TEST_F(PstKaixinTest, PictureRecordSendsTheWholePictureAsPng) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    PstShareItem item = imageItem(QStringLiteral("Harbour"));
    // A 1600x1200 picture is used so the check below shows the size was kept rather than scaled.
    item.image = QImage(1600, 1200, QImage::Format_RGB32);
    item.image.fill(Qt::darkRed);
    share(item);
    EXPECT_EQ(events.events, QStringList({"started", "finished"}));
    expectNoProblems(service);
    const auto record = onlyRecord();
    EXPECT_EQ(record.value("content"), "Harbour");
    const QByteArray png = QByteArray::fromStdString(record.value("pic"));
    // Decoding the "pic" field as PNG proves both the format and that the whole picture arrived.
    const QImage sent = QImage::fromData(png, "PNG");
    EXPECT_EQ(sent.size(), QSize(1600, 1200));
}

TEST_F(PstKaixinTest, PictureWithoutTitleFailsAndSendsNothing) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // An untitled picture is refused before any network call, with the fixture's share error text.
    share(imageItem({}));
    EXPECT_EQ(events.events, QStringList({"failed:Error message to share"}));
    EXPECT_EQ(service.requestCount("/records/add.json"), 0);
}

TEST_F(PstKaixinTest, FriendsOfThreePagesComeInOrder) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    sharer->requestUserFriends();
    waitForEvents(1);
    EXPECT_EQ(events.events, QStringList({QStringLiteral("friends")}));
    // Five friends spread over the three pages arrive in one event, in page order.
    EXPECT_EQ(events.friends.toStringList(), QStringList({"101", "102", "103", "104", "105"}));
    expectNoProblems(service);
    std::vector<std::string> starts;
    for (const auto& call : service.calls("/friends/me.json")) {
        // The page index travels in the signed Authorization header as "start", so it is read from
        // there and not from the query.
        starts.push_back(FakeOAuthService::authorizationPairs(call.authorization)["start"]);
    }
    EXPECT_EQ(starts, std::vector<std::string>({"0", "1", "2"}));
    // After the last page the start index is back at 0, ready for a fresh listing.
    EXPECT_EQ(sharer->friendsStartIndex(), 0u);
}

TEST_F(PstKaixinTest, RefusedFriendsPageResetsThePaging) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // Any friends page answered with 500 ends the listing with one failure event.
    service.answer("/friends/me.json", 500, "{}");
    sharer->requestUserFriends();
    waitForEvents(1);
    EXPECT_EQ(events.events,
              QStringList({QStringLiteral("friends failed:There was a problem getting your "
                                          "friends from Kaixin")}));
    EXPECT_EQ(sharer->friendsStartIndex(), 0u);
    // The failed listing leaves no partial friends and resets the paging to 0.
    EXPECT_TRUE(sharer->friendsArray().isEmpty());
}

// name becomes the test name suffix. path, status and body are what the fake answers on that path.
struct RefusalCase {
    const char* name;
    std::string path;
    int status;
    std::string body;
};

class PstKaixinRefusalTest : public PstKaixinTest,
                             public testing::WithParamInterface<RefusalCase> {};

TEST_P(PstKaixinRefusalTest, RecordEndsWithOneFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    service.answer(GetParam().path, GetParam().status, GetParam().body);
    share(imageItem(QStringLiteral("Harbour")));
    // Exactly "started" then one "failed:", so a refusal is never reported twice or left
    // unreported.
    ASSERT_EQ(events.events.size(), 2) << events.events.join('|').toStdString();
    EXPECT_EQ(events.events[0], QStringLiteral("started"));
    EXPECT_TRUE(events.events[1].startsWith(QLatin1String("failed:")))
        << events.events[1].toStdString();
}

// A JSON refusal, an HTML 503, and a 200 whose 5 MiB body of 'x' is not JSON.
INSTANTIATE_TEST_SUITE_P(
    Answers, PstKaixinRefusalTest,
    testing::Values(RefusalCase{"Refused", "/records/add.json", 400,
                                R"({"error_code":40001,"error":"content too long"})"},
                    RefusalCase{"ServiceDown", "/records/add.json", 503, "<html>busy</html>"},
                    RefusalCase{"Oversize", "/records/add.json", 200,
                                std::string(5 * 1024 * 1024, 'x')}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

struct VerifyCase {
    const char* name;
    std::string body;
};

class PstKaixinVerifyTest : public PstKaixinTest, public testing::WithParamInterface<VerifyCase> {};

// A verify answer without a "uid" is one sign-in failure and logs the sharer out.
TEST_P(PstKaixinVerifyTest, FailsOnceAndKeepsNothing) {
    SKIP_WITHOUT_KEYRING();
    expectRefusedVerify("/users/me.json", GetParam().body);
}

// An "id" in place of "uid", JSON cut off mid-number, and an array where an object is expected.
INSTANTIATE_TEST_SUITE_P(
    Answers, PstKaixinVerifyTest,
    testing::Values(VerifyCase{"IdInsteadOfUid", R"({"id":8810,"name":"Ann"})"},
                    VerifyCase{"MalformedJson", R"({"uid": 88)"},
                    VerifyCase{"NotAnObject", R"([{"uid":8810}])"}),
    [](const testing::TestParamInfo<VerifyCase>& info) { return std::string(info.param.name); });

TEST_F(PstKaixinTest, HangingRecordEndsWithOneFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // A record post whose answer never arrives must still end in one failure.
    expectOneFailureFromHang(service, "/records/add.json", textItem(QStringLiteral("Harbour")));
}

}  // namespace
