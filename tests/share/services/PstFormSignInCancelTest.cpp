// Giving up a sign-in while the login form waits for the service: the user taps Cancel (through
// the activity display that lies over the screen) or presses Escape while the fake holds its
// answer. The form must then be usable again at once, with nothing shown over it; and once the
// fake has answered after all, that answer finishes nothing: no sign-in, no alert, nothing kept.
// Every sharer with a login form, and for Weibo each of its form's steps.
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "LoopbackHttpServer.h"
#include "platform/core/Bundle.h"
#include "platform/http/BoundedReply.h"
#include "platform/services/SecretStore.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "share/FakeOAuthService.h"
#include "share/FakePhotoService.h"
#include "share/FakeSinaService.h"
#include "share/FakeTumblrService.h"
#include "share/FormOnScreen.h"
#include "share/KeyringSession.h"
#include "share/SharerTestBase.h"
#include "share/services/quivra/PstNetworkService.h"
#include "share/services/quivra/PstQuivra.h"
#include "share/services/quivra/PstQuivraCheckService.h"
#include "share/services/sina/PstSinaWeibo.h"
#include "share/services/tumblr/PstTumblr.h"
#include "support/AlertHelpers.h"
#include "support/KeyboardHelpers.h"

namespace {

// One sharer with a login form, pointed at its fake, and the request of its sign-in the fake
// holds.
class FormSubject {
public:
    virtual ~FormSubject() = default;
    virtual PstSharer& sharer() = 0;
    // The labels and right values of the form: the held answer would sign the user in.
    virtual QList<sharetest::FormEntry> entries() const = 0;
    virtual QUrl base() const = 0;
    // The held request's method and path (as the fake's request log writes them).
    virtual QByteArray heldRequest() const = 0;
    virtual void hold() = 0;
    virtual void release() = 0;
    // Whether the fake has the held request (it is out, waiting for its answer).
    virtual bool holding() const = 0;
    // How many times the held request reached the fake.
    virtual int sent() const = 0;
    // Whether the held answer refuses the sign-in.
    virtual bool refusal() const { return false; }
    // The activity display's text while the held request is out; empty when none shows.
    virtual QString activity() const {
        return platform::localizedString(QStringLiteral("Connecting..."));
    }
    // Whether the sharer still waits for the service, where it tells.
    virtual bool answering() { return false; }
    // Whether the secret store (or the service's own record) holds any of the sign-in.
    virtual bool keptAnything() const = 0;
    virtual void tearDown() { sharer().logout(); }
};

bool stored(const PstSharer& sharer, const QString& key) {
    platform::SecretStore::shared().clearCache();
    return sharer.getAuthValueForKey(key).has_value();
}

class TumblrSubject : public FormSubject {
public:
    TumblrSubject() { m_sharer.setHost(QUrl(m_service.baseUrl())); }
    PstSharer& sharer() override { return m_sharer; }
    QList<sharetest::FormEntry> entries() const override {
        return {{QStringLiteral("Email"), QString::fromUtf8(FakeTumblrService::kEmail)},
                {QStringLiteral("Password"), QString::fromUtf8(FakeTumblrService::kPassword)}};
    }
    QUrl base() const override { return QUrl(m_service.baseUrl()); }
    QByteArray heldRequest() const override { return "POST /api/authenticate"; }
    void hold() override { m_service.script().hang(kPath); }
    void release() override { m_service.script().release(kPath); }
    bool holding() const override { return m_service.requestCount(kPath) > 0; }
    int sent() const override { return m_service.requestCount(kPath); }
    QString activity() const override {
        return platform::localizedString(QStringLiteral("Logging In..."));
    }
    bool keptAnything() const override {
        return stored(m_sharer, QStringLiteral("email")) ||
               stored(m_sharer, QStringLiteral("password"));
    }

private:
    static constexpr const char* kPath = "/api/authenticate";
    FakeTumblrService m_service;
    PstTumblr m_sharer;
};

// Weibo's form sends the request token step first, then the authorise step with the form's
// values; either is held. `refusal` makes the held answer a failure of the service.
class WeiboSubject : public FormSubject {
public:
    WeiboSubject(const char* path, bool refusal) : m_path(path), m_refusal(refusal) {
        m_sharer.setConsumerKey(QString::fromLatin1(FakeOAuthService::kConsumerKey));
        m_sharer.setSecretKey(QString::fromLatin1(FakeOAuthService::kConsumerSecret));
        m_sharer.setHosts(QUrl(m_service.baseUrl()), QStringLiteral("https://weibo.example"));
        if (refusal) {
            m_service.answer(m_path, 500, R"({"error_code":500,"error":"busy"})");
        }
    }
    PstSharer& sharer() override { return m_sharer; }
    QList<sharetest::FormEntry> entries() const override {
        return {{QStringLiteral("Username"), QString::fromLatin1(FakeSinaService::kUser)},
                {QStringLiteral("Password"), QString::fromLatin1(FakeSinaService::kPassword)}};
    }
    QUrl base() const override { return QUrl(m_service.baseUrl()); }
    QByteArray heldRequest() const override { return "POST " + QByteArray(m_path); }
    void hold() override { m_service.hang(m_path); }
    void release() override { m_service.release(m_path); }
    bool holding() const override { return m_service.requestCount(m_path) > 0; }
    int sent() const override { return m_service.requestCount(m_path); }
    bool refusal() const override { return m_refusal; }
    // The display of the request token step goes before the authorise step.
    QString activity() const override {
        return std::string(m_path) == "/oauth/request_token" ? FormSubject::activity() : QString();
    }
    bool answering() override { return m_sharer.fetcher()->isRunning(); }
    bool keptAnything() const override {
        return stored(m_sharer, QStringLiteral("accessKey")) ||
               stored(m_sharer, QStringLiteral("accessSecret"));
    }

private:
    const char* m_path;
    bool m_refusal;
    FakeSinaService m_service;
    PstSinaWeibo m_sharer;
};

class PhotoServiceSubject : public FormSubject {
public:
    PhotoServiceSubject() {
        EXPECT_TRUE(m_service.start());
        m_service.addAccount(kEmail, {kPassword, QStringLiteral("42"), QStringLiteral("Ann")});
    }
    PstSharer& sharer() override { return m_sharer; }
    QList<sharetest::FormEntry> entries() const override {
        return {{QStringLiteral("Email"), kEmail}, {QStringLiteral("Password"), kPassword}};
    }
    QUrl base() const override { return QUrl(m_service.baseUrl()); }
    QByteArray heldRequest() const override { return "GET /PhotoServer/system.shtml"; }
    void hold() override { m_service.hang(kBind); }
    void release() override { m_service.release(kBind); }
    bool holding() const override { return !m_service.requests(kBind).empty(); }
    int sent() const override { return static_cast<int>(m_service.requests(kBind).size()); }
    bool keptAnything() const override {
        return stored(m_sharer, QStringLiteral("QuivraShareUserName")) ||
               !PstQuivraCheckService::sharedService()->userId().isEmpty();
    }
    void tearDown() override {
        m_service.release(kBind);
        PstQuivraCheckService::sharedService()->cancelRequest();
        m_sharer.logout();
    }

private:
    const QString kEmail = QStringLiteral("ann+photos@example.com");
    const QString kPassword = QStringLiteral("pass-1");
    const QString kBind = QStringLiteral("shareBind");
    FakePhotoService m_service{PstNetworkService::serviceKey()};
    PstQuivra m_sharer;
};

// Writes down a sign-in that finished, and leaves every failure to the sharer's own alert, as the
// user meets it.
class SignInOutcomes : public SharerEvents {
public:
    bool answersSharerEvent(PstSharerEvent event) const override {
        return event == PstSharerEvent::FinishedAuthorizing;
    }
};

enum class GiveUp { CancelButton, Escape };

struct CancelCase {
    const char* name;
    std::function<std::unique_ptr<FormSubject>()> make;
    GiveUp giveUp;
};

class PstFormSignInCancelTest : public SharerTestBase,
                                public testing::WithParamInterface<CancelCase> {
protected:
    void SetUp() override {
        SharerTestBase::SetUp();
        ASSERT_TRUE(m_log.isValid());
        // Every fake of this process writes a line once it has sent an answer.
        LoopbackHttpServer::setRequestLog(m_log.filePath(QStringLiteral("requests.log")));
        subject = GetParam().make();
        subject->sharer().setShareDelegate(&outcomes);
    }
    void TearDown() override {
        subject->release();
        subject->tearDown();
        subject.reset();
        LoopbackHttpServer::setRequestLog({});
        platform::SecretStore::shared().clearCache();
        UiTest::TearDown();
    }
    // How many answers to the held request the fake has sent.
    int answersSent() const {
        QFile file(m_log.filePath(QStringLiteral("requests.log")));
        if (!file.open(QIODevice::ReadOnly)) {
            return 0;
        }
        const QByteArray line =
            QByteArray::number(subject->base().port()) + ' ' + subject->heldRequest() + ' ';
        int sent = 0;
        for (const QByteArray& logged : file.readAll().split('\n')) {
            sent += logged.startsWith(line) ? 1 : 0;
        }
        return sent;
    }
    // Asks the fake something on this event loop and waits for its answer: an answer the fake
    // sent before, to a request still out, has been read by then.
    void roundTripToTheFake() {
        QNetworkRequest request(subject->base().resolved(QUrl(QStringLiteral("/round-trip"))));
        const std::unique_ptr<platform::BoundedReply> answer(platform::BoundedReply::get(
            request, {4096, std::chrono::seconds(60), 4096, {}}, nullptr));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer->isFinished(); }, 90000));
    }
    bool activityShown() {
        return !subject->activity().isEmpty() &&
               testsupport::findViewWithText(window()->windowView(), subject->activity()) !=
                   nullptr;
    }
    // The form shows with nothing over it, Login enabled, and each field takes taps and keys.
    void expectUsable(PstFormController* form, const char* when) {
        SCOPED_TRACE(when);
        ASSERT_NE(form, nullptr) << "the form went";
        ASSERT_TRUE(testsupport::isShown(form->view())) << "the form went";
        EXPECT_FALSE(form->isSending()) << "the form is still locked";
        EXPECT_FALSE(activityShown()) << subject->activity().toStdString() << " still shows";
        EXPECT_EQ(testsupport::visibleAlert(), nullptr) << "an alert shows";
        platform::BarButtonItem* login = form->navigationItem()->rightBarButtonItem();
        ASSERT_NE(login, nullptr);
        EXPECT_TRUE(login->isEnabled()) << "Login stays disabled";
        for (const sharetest::FormEntry& entry : subject->entries()) {
            platform::TextField* field = sharetest::fieldBesideLabel(window(), entry.label);
            ASSERT_NE(field, nullptr);
            const QString before = field->text();
            testsupport::tap(field);
            testsupport::typeText(window(), QStringLiteral("k"));
            EXPECT_EQ(field->text(), before + QStringLiteral("k"))
                << entry.label.toStdString() << " takes no keys";
            testsupport::pressKey(window(), Qt::Key_Backspace);
            EXPECT_EQ(field->text(), before);
        }
    }
    void expectNotSignedIn(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(outcomes.events.contains(QStringLiteral("authorized")))
            << outcomes.events.join(u'|').toStdString();
        EXPECT_FALSE(subject->keptAnything()) << "the sign-in was kept";
        platform::SecretStore::shared().clearCache();
        EXPECT_FALSE(subject->sharer().isAuthorized());
    }

    std::unique_ptr<FormSubject> subject;
    SignInOutcomes outcomes;

private:
    QTemporaryDir m_log;
};

TEST_P(PstFormSignInCancelTest, GivingUpLeavesTheFormUsableAndTheLateAnswerFinishesNothing) {
    SKIP_WITHOUT_KEYRING();
    PstSharer& sharer = subject->sharer();
    subject->hold();
    sharer.authorize();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sharer.pendingForm() != nullptr; }, 20000));
    const QPointer<PstFormController> form = sharer.pendingForm();
    testsupport::settle();
    sharetest::fillFormAndTap(window(), subject->entries(), QStringLiteral("Login"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return subject->holding(); }, 30000))
        << "the held request never reached the fake";
    testsupport::settle();
    ASSERT_TRUE(form->isSending());
    if (!subject->activity().isEmpty()) {
        ASSERT_TRUE(activityShown()) << subject->activity().toStdString() << " is not shown";
    }

    if (GetParam().giveUp == GiveUp::CancelButton) {
        sharetest::tapBarButton(window(), QStringLiteral("Cancel"));
    } else {
        testsupport::pressKey(window(), Qt::Key_Escape);
    }
    testsupport::settle();
    expectUsable(form, "given up");
    EXPECT_FALSE(subject->answering()) << "the request is still out";
    EXPECT_EQ(sharer.pendingForm(), form) << "the form is no longer the sign-in's";

    // The service answers after all.
    subject->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answersSent() > 0; }, 30000))
        << "the fake never answered";
    roundTripToTheFake();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !subject->answering(); }, 30000));
    testsupport::settle();
    expectUsable(form, "answered after");
    expectNotSignedIn("answered after");
}

// Given up, the form is sent again at once with Return: one new request goes, and only its answer
// counts: the sign-in ends once (signed in, or refused with one alert).
TEST_P(PstFormSignInCancelTest, GivenUpThenSentAgainTheSignInEndsOnce) {
    SKIP_WITHOUT_KEYRING();
    PstSharer& sharer = subject->sharer();
    subject->hold();
    sharer.authorize();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sharer.pendingForm() != nullptr; }, 20000));
    const QPointer<PstFormController> form = sharer.pendingForm();
    testsupport::settle();
    sharetest::fillFormAndTap(window(), subject->entries(), QStringLiteral("Login"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return subject->holding(); }, 30000));
    testsupport::settle();
    ASSERT_TRUE(form->isSending());
    if (GetParam().giveUp == GiveUp::CancelButton) {
        sharetest::tapBarButton(window(), QStringLiteral("Cancel"));
    } else {
        testsupport::pressKey(window(), Qt::Key_Escape);
    }
    testsupport::pressKey(window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    testsupport::pressKey(window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return subject->sent() >= 2; }, 30000))
        << "Return after giving up sent nothing";
    subject->release();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return outcomes.events.contains(QStringLiteral("authorized")) ||
                   testsupport::visibleAlert() != nullptr;
        },
        60000))
        << "the sign-in sent again never ended";
    roundTripToTheFake();
    testsupport::settle();
    EXPECT_EQ(subject->sent(), 2) << "Return sent the form more than once";
    if (subject->refusal()) {
        EXPECT_TRUE(outcomes.events.isEmpty()) << outcomes.events.join(u'|').toStdString();
        ASSERT_NE(testsupport::visibleAlert(), nullptr);
        ASSERT_TRUE(testsupport::answerAlert(0));
        testsupport::settle();
        EXPECT_EQ(testsupport::visibleAlert(), nullptr) << "a second alert";
    } else {
        EXPECT_EQ(outcomes.events.count(QStringLiteral("authorized")), 1)
            << outcomes.events.join(u'|').toStdString();
        EXPECT_EQ(testsupport::visibleAlert(), nullptr);
        EXPECT_TRUE(form.isNull() || !testsupport::isShown(form->view())) << "the form stays";
    }
}

std::unique_ptr<FormSubject> tumblr() {
    return std::make_unique<TumblrSubject>();
}
std::unique_ptr<FormSubject> weiboRequestToken() {
    return std::make_unique<WeiboSubject>("/oauth/request_token", false);
}
std::unique_ptr<FormSubject> weiboRequestTokenRefused() {
    return std::make_unique<WeiboSubject>("/oauth/request_token", true);
}
std::unique_ptr<FormSubject> weiboAuthorize() {
    return std::make_unique<WeiboSubject>("/oauth/authorize", false);
}
std::unique_ptr<FormSubject> photoService() {
    return std::make_unique<PhotoServiceSubject>();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PstFormSignInCancelTest,
    testing::Values(CancelCase{"TumblrCancel", tumblr, GiveUp::CancelButton},
                    CancelCase{"TumblrEscape", tumblr, GiveUp::Escape},
                    CancelCase{"WeiboRequestTokenCancel", weiboRequestToken, GiveUp::CancelButton},
                    CancelCase{"WeiboRequestTokenEscape", weiboRequestToken, GiveUp::Escape},
                    CancelCase{"WeiboRequestTokenRefusedCancel", weiboRequestTokenRefused,
                               GiveUp::CancelButton},
                    CancelCase{"WeiboRequestTokenRefusedEscape", weiboRequestTokenRefused,
                               GiveUp::Escape},
                    CancelCase{"WeiboAuthorizeCancel", weiboAuthorize, GiveUp::CancelButton},
                    CancelCase{"WeiboAuthorizeEscape", weiboAuthorize, GiveUp::Escape},
                    CancelCase{"PhotoServiceCancel", photoService, GiveUp::CancelButton},
                    CancelCase{"PhotoServiceEscape", photoService, GiveUp::Escape}),
    [](const testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

}  // namespace
