#include "platform/services/WebView.h"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "support/FakeMakerServer.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

using platform::WebView;

namespace {

class RecordingWebDelegate : public platform::WebViewDelegate {
public:
    void webViewDidStartLoad(WebView*) override { events << QStringLiteral("start"); }
    void webViewDidFinishLoad(WebView*) override { events << QStringLiteral("finish"); }
    void webViewDidFailLoadWithError(WebView*, const QString&) override {
        events << QStringLiteral("fail");
    }
    QStringList events;
};

struct LoadCase {
    const char* name;
    const char* path;  // on the fake server, or a whole address when it holds ":"
    QStringList events;
    bool shown;
};

class WebViewTest : public testsupport::UiTest, public ::testing::WithParamInterface<LoadCase> {};

// Web pages load in the browser engine, whatever their size; addresses that are not web pages
// never reach it.
TEST_P(WebViewTest, LoadsOnlyWebPages) {
    const QString path = QString::fromLatin1(GetParam().path);
    // Only pages of the fake server start one: a server stopped the moment it started, with no
    // request in between, is what its listening thread handles worst.
    std::optional<testsupport::FakeMakerServer> server;
    if (!path.contains(QLatin1Char(':'))) {
        server.emplace();
        testsupport::FakeMakerServer::Answer small;
        small.body = "<p>Hello <a href=\"/next\">next</a></p>";
        small.contentType = "text/html";
        server->answer("/small", {}, small);
        testsupport::FakeMakerServer::Answer large = small;
        large.body.append("<p>");
        while (large.body.size() < 3 * 1024 * 1024) {
            large.body.append("Lorem ipsum dolor sit amet. ");
        }
        large.body.append("</p>");
        server->answer("/large", {}, large);
    }

    WebView view(QRectF(0, 0, 320, 400));
    RecordingWebDelegate delegate;
    view.setDelegate(&delegate);
    view.loadRequest(QUrl(server ? server->baseUrl() + path : path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.events.size() == GetParam().events.size(); },
                                testsupport::kWebPageWaitMs))
        << delegate.events.join(QLatin1Char('|')).toStdString();
    QTest::qWait(0);
    EXPECT_EQ(delegate.events, GetParam().events);
    EXPECT_EQ(view.pageText().contains(QStringLiteral("Hello")), GetParam().shown);
    EXPECT_EQ(!view.rectForLink(QStringLiteral("/next")).isEmpty(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, WebViewTest,
    ::testing::Values(LoadCase{"SmallPage", "/small", {"start", "finish"}, true},
                      LoadCase{"LargePage", "/large", {"start", "finish"}, true},
                      LoadCase{"Missing", "/missing", {"start", "fail"}, false},
                      LoadCase{"LocalFileRefused", "file:///etc/hostname", {"fail"}, false},
                      LoadCase{"ScriptRefused", "javascript:alert(1)", {"fail"}, false}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

}  // namespace
