/*
 * Gtest fixture that drives a sharer client through sign-in and sharing. SetUp installs a shown
 * root controller on the Pst helper and clears the secret store cache. A test then calls adopt
 * with its subject, whose sharer reports to an EventLog. The helpers tap through the web sign-in
 * page and poll that log until a terminal event appears. TearDown logs out, releases the sharer
 * before the service and clears the cache again.
 */
#include "share/ClientSharerFixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/services/SecretStore.h"
#include "share/SignInPage.h"
#include "share/services/Pst.h"
#include "share/services/PstOAuthView.h"
#include "share/services/SocialClient.h"
#include "support/UiHelpers.h"

namespace sharetest {

// True once any event is terminal: finished, authorized, sign-in cancelled, a failure of either
// kind, or a friends result.
bool EventLog::ended() const {
    return std::any_of(events.begin(), events.end(), [](const QString& e) {
        return e == QLatin1String("finished") || e == QLatin1String("authorized") ||
               e == QLatin1String("sign-in cancelled") || e.startsWith(QLatin1String("failed:")) ||
               e.startsWith(QLatin1String("sign-in failed:")) ||
               e.startsWith(QLatin1String("friends"));
    });
}

void ClientSharerFixture::SetUp() {
    UiTest::SetUp();
    Pst::currentHelper().setRootViewController(showRoot(new platform::ViewController));
    platform::SecretStore::shared().clearCache();
}

void ClientSharerFixture::TearDown() {
    // Logout only runs if a test adopted a sharer.
    if (subject.sharer) {
        subject.sharer->logout();
    }
    subject.sharer.reset();
    subject.service.reset();
    platform::SecretStore::shared().clearCache();
    UiTest::TearDown();
}

void ClientSharerFixture::adopt(ClientSubject made) {
    subject = std::move(made);
    // Must come before the other helpers, since they all go through subject.sharer.
    subject.sharer->setShareDelegate(&log);
}

QString ClientSharerFixture::callback() const {
    return subject.service->baseUrl() + QStringLiteral("/callback");
}

void ClientSharerFixture::openSignInPage() {
    subject.sharer->authorize();
    // Waits until the authorize view's page shows "Allow", then settles so the page can be tapped.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const SocialClient* client = subject.sharer->client();
            return client && client->authorizeView() &&
                   client->authorizeView()->webView()->pageText().contains(QLatin1String("Allow"));
        },
        testsupport::kWebPageWaitMs));
    testsupport::settle();
}

void ClientSharerFixture::tapLink(const std::string& href) {
    platform::WebView* web = subject.sharer->client()->authorizeView()->webView();
    const QRectF link = web->rectForLink(QString::fromStdString(href));
    // An empty rect means the link is not on the page; the failure names the href.
    ASSERT_FALSE(link.isEmpty()) << href;
    testsupport::tapAt(web, link.center());
}

void ClientSharerFixture::allowOnPage() {
    ASSERT_TRUE(signInOnPage(subject.sharer->client()->authorizeView()->webView()));
}

void ClientSharerFixture::signIn() {
    openSignInPage();
    allowOnPage();
    // On timeout the message lists every event joined by '|'.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.events.contains("authorized"); },
                                testsupport::kWebPageWaitMs))
        << log.events.join(QLatin1Char('|')).toStdString();
    // Clearing leaves only events from later steps in the log.
    log.events.clear();
}

void ClientSharerFixture::share(const PstShareItem& item) {
    subject.sharer->setItem(item);
    subject.sharer->share();
    // The limit is 40 seconds; settleEvents then allows for a late duplicate report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.ended(); }, 40000))
        << log.events.join(QLatin1Char('|')).toStdString();
    settleEvents();
}

void ClientSharerFixture::settleEvents() {
    // A second report would come from the same answer, on a later pass of the loop at most.
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(10);
    }
}

void ClientSharerFixture::expectNoProblems() {
    // Each problem recorded by the service becomes its own non-fatal failure.
    for (const std::string& problem : subject.service->problems()) {
        ADD_FAILURE() << problem;
    }
}

QImage ClientSharerFixture::picture() {
    // A 64 x 48 image filled with one colour.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    return image;
}

}  // namespace sharetest
