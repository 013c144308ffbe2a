// What the Facebook and Renren sharers share, run against each one's fake service: the sign-in
// through the service's page and what is kept of it (the token only in the secret store), the
// session's rules across launches (both values needed, an expired one signs out, a token left in
// the user defaults moves to the secret store), one logout report, a picture share, and answers
// that must end a share or a sign-in with exactly one report.
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/SecretStore.h"
#include "share/ClientSubjects.h"
#include "share/KeyringSession.h"
#include "share/services/SocialClient.h"

namespace {

using sharetest::ClientSubject;
using Factory = ClientSubject (*)();

struct Service {
    const char* name;
    Factory make;
};

const Service kServices[] = {{"Facebook", &sharetest::facebookSubject},
                             {"Renren", &sharetest::renrenSubject}};

std::string serviceName(const testing::TestParamInfo<Service>& info) {
    return info.param.name;
}

platform::UserDefaults& defaults() {
    return platform::UserDefaults::standard();
}

const Service& serviceOf(const Service& service) {
    return service;
}

template <class Case>
const Service& serviceOf(const std::tuple<Service, Case>& param) {
    return std::get<0>(param);
}

// A fixture whose parameter names the service (alone or with a case of a table).
template <class Param>
class ServiceTest : public sharetest::ClientSharerFixture,
                    public testing::WithParamInterface<Param> {
protected:
    // The base fixture is set up first; each test then gets a new subject made by the factory of
    // its service, so no sharer or fake service carries over between tests.
    void SetUp() override {
        ClientSharerFixture::SetUp();
        adopt(serviceOf(this->GetParam()).make());
    }
};

class PstClientSharerTest : public ServiceTest<Service> {
protected:
    // The cache is cleared first so the answer comes from the secret store itself and not from a
    // value read earlier; the entry is found by the token name under the sharer's id.
    std::optional<QString> storedToken() {
        platform::SecretStore::shared().clearCache();
        return platform::SecretStore::shared().value(subject.tokenName, subject.sharer->sharerId());
    }
    // A second sharer of the same class, as after a restart.
    std::unique_ptr<PstClientSharer> restarted() {
        // Clearing the cache makes the new sharer read the store as it would at a launch; only its
        // sharer is kept, and the rest of the new subject is dropped at the end of the statement.
        platform::SecretStore::shared().clearCache();
        return std::move(GetParam().make().sharer);
    }
    // The title mixes `&`, `=` and a non-ASCII sign, so the caption check further down shows the
    // title reaches the service unchanged.
    PstShareItem pictureItem() {
        PstShareItem item;
        item.shareType = PstShareType::Image;
        item.image = picture();
        item.title = QStringLiteral("Harbour at dawn & gulls = joy ☀");
        return item;
    }
};

TEST_P(PstClientSharerTest, SignInReadsTheUserAndKeepsTheTokenOnlyInTheSecretStore) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    expectNoProblems();
    EXPECT_EQ(subject.service->requestCount(subject.userInfoKey), 1);
    const std::optional<PstUser> user = subject.sharer->getUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userID(), subject.userId);
    EXPECT_EQ(user->userName(), subject.userName);
    // The stored value must equal the fake service's access token exactly.
    EXPECT_EQ(storedToken(), QString::fromLatin1(FakeSocialService::kAccessToken));
    EXPECT_TRUE(defaults().objectForKey(subject.dateName).toDateTime().isValid());
    // The token must not also sit in the user defaults.
    EXPECT_FALSE(defaults().objectForKey(subject.tokenName).isValid());
    // Flushing the defaults to disk first lets the scan below see what was really written.
    ASSERT_TRUE(defaults().synchronize());
    for (const QString& file : QDir(platform::Sandbox::preferencesPath()).entryList(QDir::Files)) {
        QFile preferences(QDir(platform::Sandbox::preferencesPath()).filePath(file));
        ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
        // Each preferences file is read raw, so the text is caught under any key.
        EXPECT_FALSE(preferences.readAll().contains("token-4711")) << file.toStdString();
    }
    // After a restart the stored session signs in without any request.
    const std::unique_ptr<PstClientSharer> again = restarted();
    EXPECT_TRUE(again->isAuthorized());
    // The count is still 1, so the stored session was taken without asking the service for the
    // user again.
    EXPECT_EQ(subject.service->requestCount(subject.userInfoKey), 1);
}

// Where no secret store answers, the session the service gave is not kept: the sign-in fails
// with the reason, no user and no expiry date stay behind, and the sharer reads as signed out.
TEST_P(PstClientSharerTest, SignInWithoutASecretStoreFailsAndKeepsNothing) {
    RUN_WITHOUT_SECRET_STORE();
    openSignInPage();
    allowOnPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.ended(); }, 20000));
    settleEvents();
    EXPECT_EQ(log.events, QStringList({"signing in",
                                       "sign-in failed:No secret store answers on "
                                       "this desktop, so the sign-in was not kept."}));
    // One user-info request was made, so the failure comes after the service answered, when the
    // session was to be kept.
    EXPECT_EQ(subject.service->requestCount(subject.userInfoKey), 1);
    EXPECT_FALSE(subject.sharer->getUser());
    EXPECT_FALSE(defaults().objectForKey(subject.dateName).isValid());
    EXPECT_FALSE(subject.sharer->isAuthorized());
    EXPECT_FALSE(restarted()->isAuthorized());
}

TEST_P(PstClientSharerTest, RefusingOnTheSignInPageCancelsAndKeepsNothing) {
    SKIP_WITHOUT_KEYRING();
    openSignInPage();
    // Exactly one sign-in is pending; its state goes into the refuse link so the callback matches
    // that sign-in.
    ASSERT_EQ(subject.service->signInStates().size(), 1U);
    tapLink(FakeSocialService::refuseLink(callback().toStdString(),
                                          subject.service->signInStates().front()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.ended(); }, 20000));
    settleEvents();
    EXPECT_EQ(log.events, QStringList({"signing in", "sign-in cancelled"}));
    // Refusing on the page ends the sign-in before any user-info request.
    EXPECT_EQ(subject.service->requestCount(subject.userInfoKey), 0);
    EXPECT_FALSE(storedToken());
    EXPECT_FALSE(restarted()->isAuthorized());
}

TEST_P(PstClientSharerTest, ATokenThatExpiresIsKeptWithItsDate) {
    SKIP_WITHOUT_KEYRING();
    // With 3600 seconds to live, the kept date must lie near now plus 3600; the 3000–3700 window
    // allows for the time the test itself takes.
    subject.service->setExpiresIn("3600");
    openSignInPage();
    allowOnPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.events.contains("authorized"); }, 20000));
    const QDateTime date = defaults().objectForKey(subject.dateName).toDateTime();
    EXPECT_GT(date, QDateTime::currentDateTimeUtc().addSecs(3000));
    EXPECT_LT(date, QDateTime::currentDateTimeUtc().addSecs(3700));
}

TEST_P(PstClientSharerTest, NotSignedInAShareFailsOnceAndSendsNothing) {
    SKIP_WITHOUT_KEYRING();
    share(pictureItem());
    // Without a session the share fails once with the relogin text, and no started event comes
    // before it.
    EXPECT_EQ(log.events, QStringList({"failed:Could not authenticate you. Please relogin."}));
    EXPECT_EQ(subject.service->requestCount(subject.uploadKey), 0);
}

TEST_P(PstClientSharerTest, APictureIsUploadedWithItsTitleAsCaption) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    const PstShareItem item = pictureItem();
    share(item);
    EXPECT_EQ(log.events, QStringList({"started", "finished"}));
    expectNoProblems();
    const auto requests = subject.service->requests(subject.uploadKey);
    ASSERT_EQ(requests.size(), 1u);
    // The upload's `caption` parameter carries the title.
    EXPECT_EQ(QString::fromStdString(requests[0].at("caption")), item.title);
}

TEST_P(PstClientSharerTest, APictureWithoutTitleIsRefusedBeforeAnyRequest) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    PstShareItem item = pictureItem();
    // An empty title is refused by the sharer before anything is sent, as the zero upload count
    // below shows.
    item.title.clear();
    share(item);
    EXPECT_EQ(log.events, QStringList({"failed:Error message to share"}));
    EXPECT_EQ(subject.service->requestCount(subject.uploadKey), 0);
}

TEST_P(PstClientSharerTest, AnItemOfAnUnsupportedKindReportsOneFailure) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    PstShareItem item;
    // A file item is not shared: the single failure carries no text after `failed:`.
    item.shareType = PstShareType::File;
    item.title = QStringLiteral("Notes");
    item.data = "bytes";
    share(item);
    EXPECT_EQ(log.events, QStringList({"failed:"}));
    EXPECT_EQ(subject.service->requestCount(subject.uploadKey), 0);
}

TEST_P(PstClientSharerTest, LogoutIsReportedOnceAndForgetsTheSession) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    // The file must exist after sign-in, so its absence after logout shows that logout removed it.
    ASSERT_TRUE(QFile::exists(subject.sharer->userInfoFilePath()));
    subject.sharer->logout();
    settleEvents();
    EXPECT_EQ(log.events, QStringList({"logout"}));
    EXPECT_FALSE(storedToken());
    EXPECT_FALSE(defaults().objectForKey(subject.dateName).isValid());
    EXPECT_FALSE(QFile::exists(subject.sharer->userInfoFilePath()));
    EXPECT_FALSE(subject.sharer->isAuthorized());
}

TEST_P(PstClientSharerTest, LogoutWithoutAClientStillForgetsTheStoredSession) {
    SKIP_WITHOUT_KEYRING();
    signIn();
    const std::unique_ptr<PstClientSharer> again = restarted();
    // The restarted sharer has made no client yet, so this logout works only from the stored
    // session.
    ASSERT_EQ(again->client(), nullptr);
    sharetest::EventLog second;
    // A separate log catches the restarted sharer's reports, apart from the first sharer's.
    again->setShareDelegate(&second);
    again->logout();
    settleEvents();
    EXPECT_EQ(second.events, QStringList({"logout"}));
    EXPECT_FALSE(storedToken());
    EXPECT_FALSE(defaults().objectForKey(subject.dateName).isValid());
    EXPECT_FALSE(QFile::exists(subject.sharer->userInfoFilePath()));
}

TEST_P(PstClientSharerTest, ATokenLeftInTheUserDefaultsMovesToTheSecretStore) {
    SKIP_WITHOUT_KEYRING();
    // A token left in the plain defaults, with an expiry 30 days ahead, stands in for a session
    // kept outside the secret store.
    defaults().setStringForKey(QStringLiteral("older-token"), subject.tokenName);
    defaults().setObjectForKey(QDateTime::currentDateTimeUtc().addDays(30), subject.dateName);
    const std::unique_ptr<PstClientSharer> sharer = restarted();
    EXPECT_TRUE(sharer->isAuthorized());
    EXPECT_EQ(sharer->client()->accessToken(), QStringLiteral("older-token"));
    // After the restart the token is gone from the defaults and found in the secret store with the
    // same value.
    EXPECT_FALSE(defaults().objectForKey(subject.tokenName).isValid());
    EXPECT_EQ(storedToken(), QStringLiteral("older-token"));
}

INSTANTIATE_TEST_SUITE_P(Services, PstClientSharerTest, testing::ValuesIn(kServices), serviceName);

// --- The stored session across a restart ---

struct SessionCase {
    // One stored session, and whether a sharer must read it as signed in.
    const char* name;
    bool token;
    std::optional<int> daysAhead;  // the expiration date, nullopt: none stored
    bool signedIn;
};

// Only the first row signs in: each other row lacks the token or the date, or has a date one day
// past.
const SessionCase kSessions[] = {
    {"TokenAndDateAhead", true, 30, true},
    {"OnlyTheToken", true, std::nullopt, false},
    {"OnlyTheDate", false, 30, false},
    {"ExpiredYesterday", true, -1, false},
};

using PstClientSessionTest = ServiceTest<std::tuple<Service, SessionCase>>;

TEST_P(PstClientSessionTest, SignedInOnlyWithATokenAndADateAhead) {
    SKIP_WITHOUT_KEYRING();
    const SessionCase& session = std::get<1>(GetParam());
    // The token goes through the sharer's own store path, so it lands where `isAuthorized` looks.
    if (session.token) {
        ASSERT_TRUE(
            subject.sharer->setAuthValueForKey(QStringLiteral("stored-token"), subject.tokenName));
    }
    if (session.daysAhead) {
        defaults().setObjectForKey(QDateTime::currentDateTimeUtc().addDays(*session.daysAhead),
                                   subject.dateName);
    }
    // Both values are written before the cache is cleared, so the check reads them fresh from the
    // store.
    platform::SecretStore::shared().clearCache();
    EXPECT_EQ(subject.sharer->isAuthorized(), session.signedIn);
    // Asked again, the client made by the first question answers the same.
    EXPECT_EQ(subject.sharer->isAuthorized(), session.signedIn);
    // Signed in or not is decided from the stored values alone, without any user-info request.
    EXPECT_EQ(subject.service->requestCount(subject.userInfoKey), 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, PstClientSessionTest,
                         testing::Combine(testing::ValuesIn(kServices),
                                          testing::ValuesIn(kSessions)),
                         [](const testing::TestParamInfo<std::tuple<Service, SessionCase>>& info) {
                             // Each test is named after the service and then the case, such as
                             // `Facebook_TokenAndDateAhead`.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// --- Hostile and refused answers ---

enum class Step { UserInfo, Upload };

// One scripted answer, for either the user-info step or the upload step, and the failure it must
// end in.
struct AnswerCase {
    const char* name;
    Step step;
    int status;
    std::string body;  // "<hang>": the service never answers
    QString report;    // the failure's text; empty: any text
};

// About 5 MiB of padding: 5 × 1024 × 1024 = 5,242,880 `x` characters plus the 10 characters of the
// wrapper.
std::string oversize() {
    return "{\"pad\":\"" + std::string(5 * 1024 * 1024, 'x') + "\"}";
}

// Rows with an empty report, the oversize and hang cases, check only the failure's prefix.
const AnswerCase kAnswers[] = {
    {"UserInfoWithoutId", Step::UserInfo, 200, R"({"name":"Nobody"})",
     "There was a problem verifying credentials from %@"},
    {"UserInfoMalformed", Step::UserInfo, 200, "{\"id\": [", "The answer could not be read"},
    {"UserInfoRefused", Step::UserInfo, 200, R"({"error_code":2002,"error_msg":"invalid token"})",
     "invalid token"},
    {"UserInfoOversize", Step::UserInfo, 200, oversize(), {}},
    {"UserInfoHangs", Step::UserInfo, 200, "<hang>", {}},
    {"UploadMalformed", Step::Upload, 200, "<html>oops</html>", "The answer could not be read"},
    {"UploadServerError", Step::Upload, 502, "<html>Bad gateway</html>",
     "The service refused the request (status 502)"},
    {"UploadOversize", Step::Upload, 200, oversize(), {}},
    {"UploadHangs", Step::Upload, 200, "<hang>", {}},
};

using PstClientAnswerTest = ServiceTest<std::tuple<Service, AnswerCase>>;

TEST_P(PstClientAnswerTest, EndsWithExactlyOneFailure) {
    SKIP_WITHOUT_KEYRING();
    const AnswerCase& answer = std::get<1>(GetParam());
    // The scripted answer goes only to the request of the chosen step; every other request of the
    // fake answers as usual.
    const std::string& key =
        answer.step == Step::UserInfo ? subject.userInfoKey : subject.uploadKey;
    if (answer.body == "<hang>") {
        subject.service->hang(key);
    } else {
        subject.service->answer(key, answer.status, answer.body);
    }
    QString expected = answer.report;
    // `%@` is filled with the sharer's title, so the first row expects "There was a problem
    // verifying credentials from " followed by that title.
    expected.replace(QStringLiteral("%@"), subject.sharer->sharerTitle());
    if (answer.step == Step::UserInfo) {
        openSignInPage();
        allowOnPage();
        // The longer 40-second wait gives the hanging answers time to end in a failure.
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.ended(); }, 40000));
        settleEvents();
        // The failed check signs the sharer out again (and says so) before the failure.
        ASSERT_EQ(log.events.size(), 3) << log.events.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(log.events[0], QStringLiteral("signing in"));
        EXPECT_EQ(log.events[1], QStringLiteral("logout"));
        EXPECT_TRUE(log.events[2].startsWith(QLatin1String("sign-in failed:")));
        if (!expected.isEmpty()) {
            EXPECT_EQ(log.events[2], QStringLiteral("sign-in failed:") + expected);
        }
        // After a failed check neither the store nor the sharer keeps the session.
        platform::SecretStore::shared().clearCache();
        EXPECT_FALSE(
            platform::SecretStore::shared().value(subject.tokenName, subject.sharer->sharerId()));
        EXPECT_FALSE(subject.sharer->isAuthorized());
        return;
    }
    // For upload cases, sign-in runs normally, since only the upload request is scripted.
    signIn();
    PstShareItem item;
    item.shareType = PstShareType::Image;
    item.image = picture();
    item.title = QStringLiteral("Harbour");
    share(item);
    // Exactly two events: `started`, then a single failure.
    ASSERT_EQ(log.events.size(), 2) << log.events.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(log.events[0], QStringLiteral("started"));
    EXPECT_TRUE(log.events[1].startsWith(QLatin1String("failed:")));
    if (!expected.isEmpty()) {
        EXPECT_EQ(log.events[1], QStringLiteral("failed:") + expected);
    }
}

// Every answer case runs against both services.
INSTANTIATE_TEST_SUITE_P(Answers, PstClientAnswerTest,
                         testing::Combine(testing::ValuesIn(kServices),
                                          testing::ValuesIn(kAnswers)),
                         [](const testing::TestParamInfo<std::tuple<Service, AnswerCase>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
