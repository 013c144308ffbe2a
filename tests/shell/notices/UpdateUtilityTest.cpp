/*
 * Runs the notice chain started by UpdateUtility against a fake server. The chain asks the update
 * command first, then push, then other, and each answer decides whether something is shown and
 * whether the chain goes on. Each test serves canned answers under kPath, starts the chain on a
 * root controller, waits for request counts, and then checks alerts, web pages, opened links and
 * the launch counters kept in user defaults. Taking an update opens its link and stops the chain
 * before push. Skipping or cancelling lets the chain carry on to push and other.
 */
#include "shell/notices/UpdateUtility.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "platform/core/UserDefaults.h"
#include "platform/services/InstallationIdentifier.h"
#include "platform/services/WebView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "shell/notices/OtherService.h"
#include "shell/notices/PushUtility.h"
#include "shell/notices/UtilityInfoViewController.h"
#include "support/AlertHelpers.h"
#include "support/MakerServerTest.h"
#include "support/UiHelpers.h"

using testsupport::FakeMakerServer;
using testsupport::settle;
using testsupport::visibleAlert;

namespace {

// All three commands are served at this one path and told apart by their c parameter.
constexpr char kPath[] = "/sys/appush/";

class NoticeChainTest : public testsupport::MakerServerTest {
protected:
    void SetUp() override {
        MakerServerTest::SetUp();
        root = showRoot(new platform::ViewController);
        settle();
    }
    // The way-out delay is static state that one test shortens. Restoring it here keeps that
    // shorter delay from reaching later tests.
    void TearDown() override {
        UtilityInfoViewController::setRequiredWayOutDelayMs(
            UtilityInfoViewController::kDefaultRequiredWayOutDelayMs);
        MakerServerTest::TearDown();
    }

    void serve(const std::string& command, FakeMakerServer::Answer answer) {
        server().answer(kPath, command, std::move(answer));
    }
    // An empty update URL makes the chain use its own address, which the fake server answers under
    // kPath.
    void startChain() {
        UpdateUtility::initAndCheckUpdateWithUpdateURLWithRootController(QString(), root);
    }
    int requests(const std::string& command) { return server().requestCount(kPath, command); }
    static qint64 counter(QLatin1String key) {
        return platform::UserDefaults::standard().integerForKey(key);
    }
    // The notice page presented modally on the root controller, or null when none is shown.
    UtilityInfoViewController* shownPage() const {
        return qobject_cast<UtilityInfoViewController*>(root->presentedViewController());
    }
    // The other notice was asked (its answer, unset, shows nothing): the chain has ended.
    void expectChainRanToTheEnd() {
        // other is the last command in the chain, so its single request shows that the chain has
        // finished.
        ASSERT_TRUE(waitFor([this] { return requests("other") == 1; }));
        settle();
        EXPECT_EQ(requests("push"), 1);
        EXPECT_EQ(visibleAlert(), nullptr);
        EXPECT_EQ(shownPage(), nullptr);
    }
    // Asserts that a Cancel button exists in the page's navigation bar, then taps it and settles
    // so any dismissal and next request can happen.
    static void tapCancel(UtilityInfoViewController* page) {
        platform::View* cancel = testsupport::findViewWithText(page->navBar(), "Cancel");
        ASSERT_NE(cancel, nullptr);
        testsupport::tap(cancel);
        settle();
    }

    platform::ViewController* root = nullptr;
};

// Answers of the update notice that show nothing: the recommendation and then the other notice
// follow, nothing opens.
struct SilentAnswer {
    const char* name;
    int status;
    const char* body;
};

class SilentUpdateAnswerTest : public NoticeChainTest,
                               public ::testing::WithParamInterface<SilentAnswer> {};

TEST_P(SilentUpdateAnswerTest, ShowsNothingAndPassesOn) {
    serve("update", json(GetParam().body, GetParam().status));
    startChain();
    expectChainRanToTheEnd();
    EXPECT_TRUE(openedSince().isEmpty());
    // The update counter goes up on every launch, even when the answer shows nothing.
    EXPECT_EQ(counter(UpdateUtility::kCounterKey), 1);
}

// Covers a server error, broken JSON, a JSON array, status false, and update or page links whose
// scheme is refused: a file link, an unknown scheme and a script page.
const SilentAnswer kSilentAnswers[] = {
    {"HttpError", 500, R"({"status": true, "show_type": 0})"},
    {"MalformedJson", 200, R"({"status": true, "show_type": 0, )"},
    {"NotAnObject", 200, R"([true, 0])"},
    {"StatusFalse", 200, R"({"status": false, "update_url": "https://get.example/app"})"},
    {"FileLinkRefused", 200,
     R"({"status": true, "show_type": 0, "update_url": "file:///etc/passwd"})"},
    {"OtherSchemeRefused", 200,
     R"({"status": true, "show_type": 0, "update_url": "Dornvale:Pelmora:op"})"},
    {"ScriptPageRefused", 200,
     R"({"status": true, "show_type": 1, "show_url": "javascript:void"})"},
};

INSTANTIATE_TEST_SUITE_P(Answers, SilentUpdateAnswerTest, ::testing::ValuesIn(kSilentAnswers),
                         [](const ::testing::TestParamInfo<SilentAnswer>& info) {
                             return info.param.name;
                         });

struct AlertCase {
    const char* name;
    int updateType;
    int tappedButton;
    bool opensUpdate;
};

class UpdateAlertTest : public NoticeChainTest, public ::testing::WithParamInterface<AlertCase> {};

// update_type 0 is an optional update and 1 a required one. The tapped index picks Skip (0) or
// Update (1) when both buttons exist; a required alert has only Update, at index 0.
TEST_P(UpdateAlertTest, UpdateEndsTheChainSkipPassesOn) {
    const AlertCase& c = GetParam();
    serve("update", json(QStringLiteral(R"({"status": true, "show_type": 0, "update_type": %1,
        "title": "2.0", "update_description": "Faster collages.",
        "update_url": "itms-apps://store.platform.example/app/pelmora"})")
                             .arg(c.updateType)
                             .toStdString()));
    startChain();
    ASSERT_TRUE(waitFor([] { return visibleAlert() != nullptr; }));
    platform::AlertView* alert = visibleAlert();
    EXPECT_EQ(alert->title(), "New Version 2.0");
    EXPECT_EQ(alert->message(), "Faster collages.");
    // A required update offers no Skip: Update is its only button.
    EXPECT_EQ(testsupport::alertButtonAtIndex(alert, 1) != nullptr, c.updateType == 0);
    ASSERT_TRUE(testsupport::answerAlert(c.tappedButton));
    settle();
    if (c.opensUpdate) {
        EXPECT_EQ(
            openedSince(),
            QList<QUrl>{QUrl(QStringLiteral("itms-apps://store.platform.example/app/pelmora"))});
        // When the update is taken the push step never runs, so its launch counter stays 0.
        EXPECT_EQ(counter(PushUtility::kCounterKey), 0);
    } else {
        expectChainRanToTheEnd();
        EXPECT_TRUE(openedSince().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, UpdateAlertTest,
                         ::testing::Values(AlertCase{"OptionalUpdate", 0, 1, true},
                                           AlertCase{"OptionalSkip", 0, 0, false},
                                           AlertCase{"RequiredUpdate", 1, 0, true}),
                         [](const ::testing::TestParamInfo<AlertCase>& info) {
                             return info.param.name;
                         });

// With the way-out delay at 0, the required page's Cancel is enabled almost at once, so both
// update types can be cancelled in the same loop.
TEST_F(NoticeChainTest, PagesShowTheNoticeAndARequiredOneStillHasAWayOut) {
    FakeMakerServer::Answer page;
    page.body = "<html><body><h1>Pelmora 2.0</h1><p>Faster collages.</p></body></html>";
    page.contentType = "text/html";
    server().answer("/notice/page.html", {}, page);
    UtilityInfoViewController::setRequiredWayOutDelayMs(0);
    for (int updateType : {0, 1}) {
        SCOPED_TRACE(updateType);
        serve("update", json(QStringLiteral(R"({"status": true, "show_type": 1, "update_type": %1,
            "title": "2.0", "show_url": "%2/notice/page.html"})")
                                 .arg(updateType)
                                 .arg(server().baseUrl())
                                 .toStdString()));
        // The loop runs the chain twice, so counts are taken against this round's start. push and
        // other have equal counts at that point, so pushBefore serves for both.
        const int pushBefore = requests("push");
        startChain();
        ASSERT_TRUE(waitFor([this] { return shownPage() != nullptr; }));
        UtilityInfoViewController* page = shownPage();
        EXPECT_EQ(page->navBar()->topItem()->title(), "New Version 2.0");
        ASSERT_TRUE(waitFor(
            [page] {
                return page->webView()->pageText().contains(QStringLiteral("Faster collages."));
            },
            testsupport::kWebPageWaitMs));
        // Optional at once; required once the way-out delay (shortened here) has passed.
        ASSERT_TRUE(waitFor([page] { return page->cancelButtonItem()->isEnabled(); }));
        tapCancel(page);
        EXPECT_EQ(shownPage(), nullptr);
        ASSERT_TRUE(waitFor([&] { return requests("push") == pushBefore + 1; }));
        ASSERT_TRUE(waitFor([&] { return requests("other") == pushBefore + 1; }));
        settle();
    }
    EXPECT_TRUE(openedSince().isEmpty());
}

// A page loaded with shouldCancel false, and the default way-out delay, starts with Cancel
// disabled, so tapping it leaves the page up.
TEST_F(NoticeChainTest, RequiredPageStartsWithCancelDisabled) {
    auto* page = new UtilityInfoViewController;
    root->presentModalViewControllerAnimated(page, false);
    page->loadUrlWithTitleShouldCancel(QUrl(server().baseUrl() + QStringLiteral("/none")),
                                       QStringLiteral("Required"), false);
    EXPECT_FALSE(page->cancelButtonItem()->isEnabled());
    tapCancel(page);
    EXPECT_EQ(shownPage(), page) << "a disabled Cancel does nothing";
    page->dismissModalViewControllerAnimated(false);
    settle();
}

// The bundle identifier holds &, =, space and + so that percent-encoding of appid can be seen in
// the raw request target. The chain runs twice so the per-command counter can reach 1.
TEST_F(NoticeChainTest, RequestsCarryEncodedParametersAndCountLaunches) {
    qputenv("PELMORA_BUNDLE_IDENTIFIER", "a&b=c d+e");
    startChain();
    ASSERT_TRUE(waitFor([this] { return requests("other") == 1; }));
    startChain();
    ASSERT_TRUE(waitFor([this] { return requests("other") == 2; }));
    qunsetenv("PELMORA_BUNDLE_IDENTIFIER");
    settle();

    const QString installation = platform::InstallationIdentifier::value();
    // The installation identifier is 36 characters of upper-case hex and hyphens.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F-]{36}$")).match(installation).hasMatch());
    std::map<std::string, int> seen;
    for (const FakeMakerServer::Request& request : server().requests()) {
        const std::string command = request.params.at("c");
        SCOPED_TRACE(command);
        EXPECT_EQ(request.params.at("appid"), "a&b=c d+e");
        EXPECT_NE(request.target.find("appid=a%26b%3Dc%20d%2Be"), std::string::npos)
            << request.target;
        EXPECT_EQ(request.params.at("dt"), "1");
        EXPECT_EQ(request.params.at("did"), installation.toStdString());
        EXPECT_EQ(request.params.at("lang"), "en");
        EXPECT_FALSE(request.params.at("ver").empty());
        // ct must equal how often that command was sent before: seen[command]++ yields 0 on the
        // first round and 1 on the second.
        EXPECT_EQ(request.params.at("ct"), std::to_string(seen[command]++));
    }
    EXPECT_EQ(seen, (std::map<std::string, int>{{"other", 2}, {"push", 2}, {"update", 2}}));
}

// A stored base address with its own query keeps that query unchanged, and the chain's parameters,
// starting with appid, are appended after it.
TEST_F(NoticeChainTest, AStoredBaseAddressKeepsItsQuery) {
    server().answer("/mirror/", "update", json(R"({"status": false})"));
    UpdateUtility::initAndCheckUpdateWithUpdateURLWithRootController(
        server().baseUrl() + QStringLiteral("/mirror/?c=update&x=1"), root);
    ASSERT_TRUE(waitFor([this] { return requests("other") == 1; }));
    settle();
    const auto all = server().requests();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().path, "/mirror/");
    EXPECT_EQ(all.front().target.rfind("/mirror/?c=update&x=1&appid=", 0), 0u)
        << all.front().target;
}

}  // namespace
