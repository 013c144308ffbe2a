// The Facebook and Renren clients take a token only from the answer to their own sign-in request:
// each request carries a fresh unguessable state, and a page that sends the browser on to the
// callback address (by a redirect or by its script) signs nobody in unless it gives that state
// back. A token's lifetime must be a count of seconds ("0" never ends); anything else is a failed
// sign-in, not a token that never expires.
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "share/ClientSubjects.h"
#include "share/FakeOAuthService.h"
#include "share/KeyringSession.h"
#include "share/services/PstOAuthView.h"
#include "share/services/SocialClient.h"
#include "support/UiHelpers.h"

namespace {

using sharetest::ClientSubject;
using Hop = FakeSocialService::Hop;

struct Service {
    const char* name;
    ClientSubject (*make)();
};

const Service kServices[] = {{"Facebook", &sharetest::facebookSubject},
                             {"Renren", &sharetest::renrenSubject}};

template <class Param>
class SocialClientTest : public sharetest::ClientSharerFixture,
                         public testing::WithParamInterface<Param> {
protected:
    void SetUp() override {
        ClientSharerFixture::SetUp();
        adopt(std::get<0>(this->GetParam()).make());
    }
    // The callback address with a token in the fragment and `more` after it.
    std::string tokenCallback(const std::string& more) const {
        return callback().toStdString() +
               "#access_token=" + FakeOAuthService::encode(FakeSocialService::kAccessToken) + more;
    }
    // Starts a sign-in and waits for its one outcome.
    void signInAndWait() {
        subject.sharer->authorize();
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.ended(); }, testsupport::kWebPageWaitMs))
            << log.events.join(QLatin1Char('|')).toStdString();
        settleEvents();
    }
    void expectRefused() {
        EXPECT_EQ(log.events, QStringList({"signing in", "sign-in failed:"}));
        EXPECT_EQ(subject.service->requestCount(subject.userInfoKey), 0);
        EXPECT_FALSE(subject.sharer->isAuthorized());
        EXPECT_FALSE(platform::UserDefaults::standard()
                         .objectForKey(subject.dateName)
                         .toDateTime()
                         .isValid());
    }
    void expectSignedIn() {
        EXPECT_EQ(log.events, QStringList({"signing in", "authorized"}));
        EXPECT_EQ(subject.service->requestCount(subject.userInfoKey), 1);
        EXPECT_TRUE(subject.sharer->isAuthorized());
    }
};

// --- The state of the sign-in request ---

struct StateCase {
    const char* name;
    std::string fragment;  // after the token; "{state}" is the state the page was asked with
    bool signsIn;
};

const StateCase kStates[] = {
    {"NoState", "&expires_in=3600", false},
    {"WrongState", "&expires_in=3600&state=AAAAAAAAAAAAAAAAAAAAAA", false},
    {"EmptyState", "&expires_in=3600&state=", false},
    {"ItsState", "&expires_in=3600&state={state}", true},
};

struct HopCase {
    const char* name;
    Hop hop;
};

const HopCase kHops[] = {{"Redirect", Hop::Redirect}, {"Script", Hop::Script}};

using SocialClientStateTest = SocialClientTest<std::tuple<Service, HopCase, StateCase>>;

TEST_P(SocialClientStateTest, APageSendingOnToTheCallbackSignsInOnlyWithTheRequestsState) {
    const StateCase& state = std::get<2>(GetParam());
    if (state.signsIn) {
        SKIP_WITHOUT_KEYRING();
    }
    subject.service->sendSignInStraightTo(std::get<1>(GetParam()).hop,
                                          tokenCallback(state.fragment));
    signInAndWait();
    if (state.signsIn) {
        expectSignedIn();
    } else {
        expectRefused();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SocialClientStateTest,
    testing::Combine(testing::ValuesIn(kServices), testing::ValuesIn(kHops),
                     testing::ValuesIn(kStates)),
    [](const testing::TestParamInfo<std::tuple<Service, HopCase, StateCase>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
               "_" + std::get<2>(info.param).name;
    });

using SocialClientFreshStateTest = SocialClientTest<std::tuple<Service>>;

TEST_P(SocialClientFreshStateTest, EachSignInAsksWithAFreshStateAndAnOldOneIsRefused) {
    subject.service->sendSignInStraightTo(Hop::Redirect, tokenCallback("&expires_in=3600"));
    signInAndWait();
    ASSERT_EQ(log.events, QStringList({"signing in", "sign-in failed:"}));
    ASSERT_EQ(subject.service->signInStates().size(), 1U);
    const std::string first = subject.service->signInStates()[0];
    // The first request's state, given back to the second.
    log.events.clear();
    subject.service->sendSignInStraightTo(Hop::Redirect,
                                          tokenCallback("&expires_in=3600&state=" + first));
    signInAndWait();
    expectRefused();
    const std::vector<std::string> states = subject.service->signInStates();
    ASSERT_EQ(states.size(), 2U);
    EXPECT_NE(states[0], states[1]);
    // At least 128 bits, written so that it travels in an address unchanged.
    const QRegularExpression urlSafe(QStringLiteral("^[A-Za-z0-9_-]{22,}$"));
    for (const std::string& state : states) {
        EXPECT_TRUE(urlSafe.match(QString::fromStdString(state)).hasMatch()) << state;
    }
}

INSTANTIATE_TEST_SUITE_P(Services, SocialClientFreshStateTest,
                         testing::Combine(testing::ValuesIn(kServices)),
                         [](const testing::TestParamInfo<std::tuple<Service>>& info) {
                             return std::string(std::get<0>(info.param).name);
                         });

// --- A state once its sign-in ended ---

// How the later of two sign-ins ends.
enum class End { CallbackRefused, Cancelled, PageFailed };

struct EndCase {
    const char* name;
    End end;
};

const EndCase kEnds[] = {{"CallbackRefused", End::CallbackRefused},
                         {"Cancelled", End::Cancelled},
                         {"PageFailed", End::PageFailed}};

// The state the earlier page gives back afterwards.
struct ReplayCase {
    const char* name;
    bool laterState;  // the later sign-in's own; else an empty one
};

const ReplayCase kReplays[] = {{"LaterState", true}, {"EmptyState", false}};

using SocialClientEndedStateTest = SocialClientTest<std::tuple<Service, EndCase, ReplayCase>>;

// A page reports at most once, and a new sign-in replaces the page before it, so a state can come
// back after its sign-in ended only from a page kept past its time: the test keeps the earlier of
// two pages and makes it answer last.
TEST_P(SocialClientEndedStateTest, AStateMatchesNothingOnceItsSignInEnded) {
    openSignInPage();
    const QPointer<PstOAuthView> earlier = subject.sharer->client()->authorizeView();
    ASSERT_TRUE(earlier);
    ASSERT_NE(earlier->navigationController(), nullptr);
    QObject keeper;
    earlier->navigationController()->setParent(&keeper);
    openSignInPage();
    PstOAuthView* later = subject.sharer->client()->authorizeView();
    ASSERT_NE(later, earlier.data());
    const std::vector<std::string> states = subject.service->signInStates();
    ASSERT_EQ(states.size(), 2U);
    log.events.clear();

    const auto answer = [&](PstOAuthView* page, const std::string& fragment) {
        page->webViewShouldStartLoadWithRequestNavigationType(
            page->webView(), QUrl(QString::fromStdString(tokenCallback(fragment))),
            platform::WebViewNavigationType::Other);
    };
    switch (std::get<1>(GetParam()).end) {
        case End::CallbackRefused:  // its state was right, its lifetime not
            answer(later, "&expires_in=never&state=" + states[1]);
            break;
        case End::Cancelled:
            later->navigationItem()->rightBarButtonItem()->sendAction();
            break;
        case End::PageFailed:
            later->webViewDidFailLoadWithError(later->webView(), QStringLiteral("offline"));
            break;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.ended(); }, testsupport::kWebPageWaitMs));
    log.events.clear();

    answer(earlier, "&expires_in=3600&state=" +
                        (std::get<2>(GetParam()).laterState ? states[1] : std::string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.ended(); }, testsupport::kWebPageWaitMs));
    settleEvents();
    EXPECT_EQ(log.events, QStringList({"sign-in failed:"}));
    EXPECT_EQ(subject.service->requestCount(subject.userInfoKey), 0);
    EXPECT_FALSE(subject.sharer->isAuthorized());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SocialClientEndedStateTest,
    testing::Combine(testing::ValuesIn(kServices), testing::ValuesIn(kEnds),
                     testing::ValuesIn(kReplays)),
    [](const testing::TestParamInfo<std::tuple<Service, EndCase, ReplayCase>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
               "_" + std::get<2>(info.param).name;
    });

// --- The token's lifetime ---

struct ExpiryCase {
    const char* name;
    std::string fragment;        // after the token, before the state
    std::optional<int> seconds;  // the lifetime kept; -1: it never ends; nullopt: refused
};

const ExpiryCase kExpiries[] = {
    {"OneHour", "&expires_in=3600", 3600}, {"Zero", "&expires_in=0", -1},
    {"Never", "&expires_in=never", {}},    {"Negative", "&expires_in=-5", {}},
    {"Empty", "&expires_in=", {}},         {"Missing", "", {}},
};

using SocialClientExpiryTest = SocialClientTest<std::tuple<Service, ExpiryCase>>;

TEST_P(SocialClientExpiryTest, OnlyACountOfSecondsGivesASession) {
    const ExpiryCase& expiry = std::get<1>(GetParam());
    if (expiry.seconds) {
        SKIP_WITHOUT_KEYRING();
    }
    subject.service->sendSignInStraightTo(Hop::Redirect,
                                          tokenCallback(expiry.fragment + "&state={state}"));
    signInAndWait();
    if (!expiry.seconds) {
        expectRefused();
        return;
    }
    expectSignedIn();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime date =
        platform::UserDefaults::standard().objectForKey(subject.dateName).toDateTime();
    if (*expiry.seconds < 0) {
        EXPECT_GT(date, now.addYears(1000));
    } else {
        EXPECT_GT(date, now.addSecs(*expiry.seconds - 600));
        EXPECT_LE(date, now.addSecs(*expiry.seconds));
    }
}

INSTANTIATE_TEST_SUITE_P(Lifetimes, SocialClientExpiryTest,
                         testing::Combine(testing::ValuesIn(kServices),
                                          testing::ValuesIn(kExpiries)),
                         [](const testing::TestParamInfo<std::tuple<Service, ExpiryCase>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
