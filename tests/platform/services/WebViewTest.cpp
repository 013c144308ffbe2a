#include "platform/services/WebView.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/Window.h"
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

// Run as a child of the test below: the first web page of its process.
class WebEngineStartChild : public testsupport::UiTest {};

TEST_F(WebEngineStartChild, DISABLED_OpensTheFirstPage) {
    testsupport::FakeMakerServer server;
    testsupport::FakeMakerServer::Answer page;
    page.body = "<p>Hello</p>";
    page.contentType = "text/html";
    server.answer("/page", {}, page);
    WebView view(QRectF(0, 0, 320, 400));
    RecordingWebDelegate delegate;
    view.setDelegate(&delegate);
    view.loadRequest(QUrl(server.baseUrl() + QStringLiteral("/page")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.events.contains(QStringLiteral("finish")); },
                                testsupport::kWebPageWaitMs))
        << delegate.events.join(QLatin1Char('|')).toStdString();
}

// The browser engine's report of its set-up when it starts stays out of the output, unless the
// user's logging rules ask for it.
TEST(WebEngineStartReportTest, ShownOnlyWhenTheUsersRulesAskForIt) {
    struct Case {
        const char* rules;  // QT_LOGGING_RULES, or none
        bool shown;
    };
    for (const Case& c : {Case{nullptr, false}, Case{"qt.webenginecontext=true", true}}) {
        const std::string rules = c.rules ? c.rules : "(none)";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        environment.remove(QStringLiteral("QT_LOGGING_CONF"));
        if (c.rules) {
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), QString::fromLatin1(c.rules));
        }
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
             QStringLiteral("--gtest_filter=WebEngineStartChild.DISABLED_OpensTheFirstPage")});
        // A bound against a hung child only.
        ASSERT_TRUE(child.waitForFinished(2 * testsupport::kWebPageWaitMs)) << rules;
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << rules << "\n" << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << rules << "\n"
                                                                            << output.toStdString();
        EXPECT_EQ(output.contains(QStringLiteral("qt.webenginecontext")), c.shown)
            << rules << "\n"
            << output.toStdString();
    }
}

// A page shown in a window, as a sign-in screen shows it: under a 44-point bar, the rest of the
// screen below the status bar.
class WebViewInWindowTest : public testsupport::UiTest,
                            public ::testing::WithParamInterface<qreal> {
protected:
    static constexpr qreal kTop = platform::Window::kStatusBarHeight + 44;

    void SetUp() override {
        testsupport::UiTest::SetUp();
        window()->setScale(GetParam());
        m_view = new WebView(QRectF(0, kTop, 320, 480 - kTop));
        window()->windowView()->addSubview(m_view);
        m_view->setDelegate(&m_delegate);
    }
    void TearDown() override {
        delete m_view.data();
        testsupport::UiTest::TearDown();
    }

    void show(const std::string& html) {
        testsupport::FakeMakerServer::Answer page;
        page.body = html;
        page.contentType = "text/html";
        m_server.answer("/page", {}, page);
        m_view->loadRequest(QUrl(m_server.baseUrl() + QStringLiteral("/page")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_delegate.events.contains("finish"); },
                                    testsupport::kWebPageWaitMs))
            << m_delegate.events.join(QLatin1Char('|')).toStdString();
    }
    // The window's pixels as a viewer of the screen gets them.
    QImage screen() { return window()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The screen pixel of a window point.
    QPoint pixel(qreal x, qreal y) { return QPointF(x * GetParam(), y * GetParam()).toPoint(); }
    QVariant evaluate(const QString& script) {
        QVariant result;
        bool done = false;
        m_view->stringByEvaluatingJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, testsupport::kWebPageWaitMs));
        return result;
    }

    testsupport::FakeMakerServer m_server;
    RecordingWebDelegate m_delegate;
    QPointer<WebView> m_view;
};

// The page lies in the view's rectangle of the window's own pixels: a CSS pixel is a point, and
// edges fall on whole pixels at every scale.
TEST_P(WebViewInWindowTest, PageIsDrawnInTheViewAtTheWindowsScale) {
    show(
        "<body style=\"margin:0;background:#ff00ff\"><div style=\"position:absolute;left:10px;"
        "top:20px;width:100px;height:50px;background:#00ff00\"></div></body>");
    const QRgb magenta = qRgb(255, 0, 255);
    const QRgb green = qRgb(0, 255, 0);
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = screen();
            return shot.pixel(pixel(60, kTop + 45)) == green;
        },
        testsupport::kWebPageWaitMs))
        << "the page never showed in the window";
    const qreal scale = GetParam();
    // The block's edges: 10 and 110 points across, 20 and 70 points down the view.
    const int left = int(std::lround(10 * scale));
    const int right = int(std::lround(110 * scale));
    const int top = int(std::lround((kTop + 20) * scale));
    const int bottom = int(std::lround((kTop + 70) * scale));
    const int middleY = (top + bottom) / 2;
    const int middleX = (left + right) / 2;
    EXPECT_EQ(shot.pixel(left - 1, middleY), magenta);
    EXPECT_EQ(shot.pixel(left, middleY), green);
    EXPECT_EQ(shot.pixel(right - 1, middleY), green);
    EXPECT_EQ(shot.pixel(right, middleY), magenta);
    EXPECT_EQ(shot.pixel(middleX, top - 1), magenta);
    EXPECT_EQ(shot.pixel(middleX, top), green);
    EXPECT_EQ(shot.pixel(middleX, bottom - 1), green);
    EXPECT_EQ(shot.pixel(middleX, bottom), magenta);
    // The page fills the view to its corners and nothing above it.
    EXPECT_EQ(shot.pixel(pixel(1, kTop + 1)), magenta);
    EXPECT_EQ(shot.pixel(pixel(319, 479)), magenta);
    EXPECT_NE(shot.pixel(pixel(160, kTop - 2)), magenta);

    // Taken out of the window, the page leaves no pixel behind.
    m_view->removeFromSuperview();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = screen();
            return shot.pixel(pixel(60, kTop + 45)) != green;
        },
        testsupport::kWebPageWaitMs));
    int pagePixels = 0;
    for (int y = 0; y < shot.height(); y += 2) {
        for (int x = 0; x < shot.width(); x += 2) {
            pagePixels += shot.pixel(x, y) == magenta || shot.pixel(x, y) == green ? 1 : 0;
        }
    }
    EXPECT_EQ(pagePixels, 0);
}

// A tap gives the field the keyboard, and the window's keys are typed into it.
TEST_P(WebViewInWindowTest, TapThenKeysTypeIntoTheField) {
    show(
        "<body style=\"margin:0\"><input id=\"f\" style=\"position:absolute;left:20px;"
        "top:30px;width:200px;height:30px\"></body>");
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    testsupport::tapAt(m_view, QPointF(100, 45));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return evaluate(QStringLiteral("document.activeElement.id")).toString() == "f"; },
        testsupport::kWebPageWaitMs));
    QTest::keyClicks(window(), QStringLiteral("ann 5"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return evaluate(QStringLiteral("document.getElementById('f').value")).toString() ==
                   QStringLiteral("ann 5");
        },
        testsupport::kWebPageWaitMs));
}

// A drag scrolls the page with the finger and follows no link under it; a tap on the link does.
TEST_P(WebViewInWindowTest, DragScrollsAndTapClicks) {
    show(
        "<body style=\"margin:0\"><a id=\"a\" href=\"#tapped\" style=\"display:block;"
        "height:3000px\">link</a></body>");
    testsupport::drag(m_view, QPointF(160, 300), QPointF(160, 100), 10);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return evaluate(QStringLiteral("window.scrollY")).toDouble() >= 150; },
        testsupport::kWebPageWaitMs))
        << evaluate(QStringLiteral("window.scrollY")).toDouble();
    EXPECT_LE(evaluate(QStringLiteral("window.scrollY")).toDouble(), 250);
    EXPECT_EQ(evaluate(QStringLiteral("location.hash")).toString(), QString());
    testsupport::tapAt(m_view, QPointF(160, 200));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return evaluate(QStringLiteral("location.hash")).toString() == "#tapped"; },
        testsupport::kWebPageWaitMs));
}

INSTANTIATE_TEST_SUITE_P(Scales, WebViewInWindowTest, ::testing::Values(1.0, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<qreal>& info) {
                             return QStringLiteral("Scale%1").arg(info.param * 10).toStdString();
                         });

}  // namespace
