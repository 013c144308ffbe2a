// A fixture for one sharer against its fake service: the sharer with the fake's consumer, a
// record of the events it reports, sign-in through the authorisation page, a share that waits for
// its outcome, and the fake's problem list as test failures.
#pragma once

#include <QStringList>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/services/SecretStore.h"
#include "share/FakeMicroblogService.h"
#include "share/FakeOAuthService.h"
#include "share/KeyringSession.h"
#include "share/SharerEvents.h"
#include "share/services/Pst.h"
#include "share/services/PstOAuthView.h"
#include "share/services/PstSharer.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

template <class Sharer>
class SharerFixture : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Pst::currentHelper().setRootViewController(showRoot(new platform::ViewController));
        platform::SecretStore::shared().clearCache();
        sharer = std::make_unique<Sharer>();
        sharer->setConsumerKey(QString::fromLatin1(FakeOAuthService::kConsumerKey));
        sharer->setSecretKey(QString::fromLatin1(FakeOAuthService::kConsumerSecret));
        sharer->setShareDelegate(&events);
    }
    void TearDown() override {
        sharer->logout();
        sharer.reset();
        platform::SecretStore::shared().clearCache();
        UiTest::TearDown();
    }
    // Starts the sign-in and, once the authorisation page shows, has the user allow it: the
    // page's link leads to the callback address `callback` with the verifier "v".
    void allowOnPage(const QString& callback) {
        sharer->authorize();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sharer->authorizeView() != nullptr; }, 20000))
            << events.events.join(QLatin1Char('|')).toStdString();
        PstOAuthView* view = sharer->authorizeView();
        EXPECT_FALSE(view->webViewShouldStartLoadWithRequestNavigationType(
            view->webView(), QUrl(callback + QStringLiteral("?oauth_verifier=v")),
            platform::WebViewNavigationType::LinkClicked));
        waitForEvents(1);
        QTest::qWait(50);  // a second report would come on the same loop turn
    }
    void signInThroughPage(const QString& callback) {
        allowOnPage(callback);
        ASSERT_EQ(events.events, QStringList({QStringLiteral("authorized")}));
        events.events.clear();
    }
    // A sign-in whose first step the service refused: one report, and signed out for good.
    void expectRefusedSignIn() {
        sharer->authorize();
        waitForEvents(1);
        QTest::qWait(50);
        ASSERT_EQ(events.events.size(), 1);
        EXPECT_TRUE(events.events[0].startsWith(QLatin1String("sign-in failed:")));
        platform::SecretStore::shared().clearCache();
        EXPECT_FALSE(Sharer().isAuthorized());
    }
    // A share whose post never answers ends with one failure of its own.
    void expectOneFailureFromHang(FakeMicroblogService& service, const std::string& path,
                                  const PstShareItem& item) {
        service.hang(path);
        share(item);
        ASSERT_EQ(events.events.size(), 2) << events.events.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(events.events[0], QStringLiteral("started"));
        EXPECT_TRUE(events.events[1].startsWith(QLatin1String("failed:")));
    }
    // Follows and unfollows; answers the value of `field` in the two requests the service got.
    std::pair<std::string, std::string> followAndUnfollow(const FakeMicroblogService& service,
                                                          const std::string& followPath,
                                                          const std::string& unfollowPath,
                                                          const std::string& field) {
        sharer->follow();
        EXPECT_TRUE(sharer->isFollow());
        EXPECT_TRUE(QTest::qWaitFor([&] { return service.requestCount(followPath) == 1; }, 20000));
        sharer->unfollow();
        EXPECT_FALSE(sharer->isFollow());
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return service.requestCount(unfollowPath) == 1; }, 20000));
        expectNoProblems(service);
        const auto follows = service.calls(followPath);
        const auto unfollows = service.calls(unfollowPath);
        if (follows.empty() || unfollows.empty()) {
            return {};
        }
        return {follows[0].value(field), unfollows[0].value(field)};
    }
    void waitForEvents(int count) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.events.size() >= count; }, 40000))
            << events.events.join(QLatin1Char('|')).toStdString();
    }
    // Shares the item and waits for its outcome, and a moment more for a second report.
    void share(const PstShareItem& item) {
        sharer->setItem(item);
        sharer->share();
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.ended(); }, 40000))
            << events.events.join(QLatin1Char('|')).toStdString();
        QTest::qWait(50);
    }
    static void expectNoProblems(const FakeMicroblogService& service) {
        for (const std::string& problem : service.problems()) {
            ADD_FAILURE() << problem;
        }
    }
    static QImage picture() {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }
    static PstShareItem textItem(const QString& text) {
        PstShareItem item;
        item.shareType = PstShareType::Text;
        item.text = text;
        return item;
    }
    static PstShareItem imageItem(const QString& title) {
        PstShareItem item;
        item.shareType = PstShareType::Image;
        item.image = picture();
        item.title = title;
        return item;
    }

    std::unique_ptr<Sharer> sharer;
    SharerEvents events;
};

// A sharer that signs in on an authorisation page, pointed at its fake service.
template <class Sharer, class Fake>
class PageSharerFixture : public SharerFixture<Sharer> {
protected:
    void SetUp() override {
        SharerFixture<Sharer>::SetUp();
        this->sharer->setHost(QUrl(service.baseUrl()));
        this->sharer->setAuthorizeCallbackURL(QUrl(callback()));
    }
    QString callback() const { return service.baseUrl() + QStringLiteral("/callback"); }
    void signIn() { this->signInThroughPage(callback()); }
    // A verify answer `body` that names no user: one sign-in failure, and signed out.
    void expectRefusedVerify(const std::string& path, const std::string& body) {
        service.answer(path, 200, body);
        this->allowOnPage(callback());
        EXPECT_EQ(this->events.events,
                  QStringList({QStringLiteral("sign-in failed:There was a problem verifying "
                                              "credentials from ") +
                               this->sharer->sharerTitle()}));
        platform::SecretStore::shared().clearCache();
        EXPECT_FALSE(Sharer().isAuthorized());
    }

    Fake service;
};
