// Every sharer that signs in through the login form, against its fake service, and every way the
// sign-in can end: once it ended, the form is gone (signed in) or it takes keys and taps again with
// Login enabled, for another try (Cancel while the form sends gives the sign-in up and leaves the
// form). A secret store is stood in for by the sharer's own store hook: one that refuses every
// value, and one that says yes and keeps nothing.
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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
#include "shell/widgets/PstActivityIndicator.h"
#include "support/AlertHelpers.h"
#include "support/KeyboardHelpers.h"

namespace {

enum class Store { Keeps, Refuses, KeepsNothing };

// A sharer whose secret store is the real one, one that refuses, or one that keeps nothing.
template <class Sharer>
class StoreStandIn : public Sharer {
public:
    Store store = Store::Keeps;
    bool setAuthValueForKey(const QString& value, const QString& key) const override {
        switch (store) {
            case Store::Refuses:
                return false;
            case Store::KeepsNothing:
                return true;
            case Store::Keeps:
                break;
        }
        return Sharer::setAuthValueForKey(value, key);
    }
};

// An address on this machine where nothing listens: a connection to it is refused.
QUrl addressOfNothing() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

// One sharer with a login form, pointed at its fake.
class FormSharer {
public:
    virtual ~FormSharer() = default;
    virtual PstSharer& sharer() = 0;
    virtual void setStore(Store store) = 0;
    // The labels and values of the form; a wrong password when `right` is false.
    virtual QList<sharetest::FormEntry> entries(bool right) const = 0;
    // Points the sharer at an address where nothing listens.
    virtual void pointAtNothing() = 0;
    // The request carrying the form's values never answers, until released.
    virtual void hang() = 0;
    virtual void release() {}
    // Whether a sign-in step still waits for the service, where the sharer tells.
    virtual bool answering() { return false; }
    virtual void tearDown() { sharer().logout(); }
};

class TumblrForm : public FormSharer {
public:
    TumblrForm() { m_sharer.setHost(QUrl(m_service.baseUrl())); }
    PstSharer& sharer() override { return m_sharer; }
    void setStore(Store store) override { m_sharer.store = store; }
    QList<sharetest::FormEntry> entries(bool right) const override {
        return {{QStringLiteral("Email"), QString::fromUtf8(FakeTumblrService::kEmail)},
                {QStringLiteral("Password"), right ? QString::fromUtf8(FakeTumblrService::kPassword)
                                                   : QStringLiteral("wrong")}};
    }
    void pointAtNothing() override { m_sharer.setHost(addressOfNothing()); }
    void hang() override { m_service.script().hang("/api/authenticate"); }
    void release() override { m_service.script().release("/api/authenticate"); }

private:
    FakeTumblrService m_service;
    StoreStandIn<PstTumblr> m_sharer;
};

class SinaForm : public FormSharer {
public:
    SinaForm() {
        m_sharer.setConsumerKey(QString::fromLatin1(FakeOAuthService::kConsumerKey));
        m_sharer.setSecretKey(QString::fromLatin1(FakeOAuthService::kConsumerSecret));
        m_sharer.setHosts(QUrl(m_service.baseUrl()), QStringLiteral("https://weibo.example"));
    }
    PstSharer& sharer() override { return m_sharer; }
    void setStore(Store store) override { m_sharer.store = store; }
    QList<sharetest::FormEntry> entries(bool right) const override {
        return {{QStringLiteral("Username"), QString::fromLatin1(FakeSinaService::kUser)},
                {QStringLiteral("Password"), right ? QString::fromLatin1(FakeSinaService::kPassword)
                                                   : QStringLiteral("wrong")}};
    }
    void pointAtNothing() override {
        m_sharer.setHosts(addressOfNothing(), QStringLiteral("https://weibo.example"));
    }
    void hang() override { m_service.hang("/oauth/authorize"); }
    void release() override { m_service.release("/oauth/authorize"); }
    bool answering() override { return m_sharer.fetcher()->isRunning(); }

private:
    FakeSinaService m_service;
    StoreStandIn<PstSinaWeibo> m_sharer;
};

class QuivraForm : public FormSharer {
public:
    QuivraForm() {
        EXPECT_TRUE(m_service.start());
        m_service.addAccount(kEmail, {kPassword, QStringLiteral("42"), QStringLiteral("Ann")});
    }
    PstSharer& sharer() override { return m_sharer; }
    void setStore(Store store) override { m_sharer.store = store; }
    QList<sharetest::FormEntry> entries(bool right) const override {
        return {{QStringLiteral("Email"), kEmail},
                {QStringLiteral("Password"), right ? kPassword : QStringLiteral("wrong")}};
    }
    void pointAtNothing() override {
        qputenv("PELMORA_PHOTO_SERVICE_URL", addressOfNothing().toEncoded());
    }
    void hang() override { m_service.hang(QStringLiteral("shareBind")); }
    void release() override { m_service.release(QStringLiteral("shareBind")); }
    void tearDown() override {
        PstQuivraCheckService::sharedService()->cancelRequest();
        m_sharer.logout();
    }

private:
    const QString kEmail = QStringLiteral("ann+photos@example.com");
    const QString kPassword = QStringLiteral("pass-1");
    FakePhotoService m_service{PstNetworkService::serviceKey()};
    StoreStandIn<PstQuivra> m_sharer;
};

enum class Ending {
    SignedIn,
    Refused,
    NetworkFailure,
    TimeOut,
    Cancelled,
    // Cancel, and then the service says yes.
    AnsweredAfterCancel,
    // Cancel, a new form, and then the service says yes to the first.
    AnsweredAfterANewForm,
    StoreRefuses,
    StoreKeepsNothing
};

// How the form is left: gone with the sharer signed in, gone without (the service took the
// values and only a later step failed, or Cancel closed it), or shown for another try.
enum class Left { SignedIn, Gone, ForAnotherTry };

struct EndingCase {
    const char* name;
    std::function<std::unique_ptr<FormSharer>()> make;
    Ending ending;
    Left left;
};

class PstFormSignInEndingsTest : public SharerTestBase,
                                 public testing::WithParamInterface<EndingCase> {
protected:
    void SetUp() override {
        SharerTestBase::SetUp();
        m_deadline = qgetenv("PELMORA_SHARE_REQUEST_DEADLINE_SECONDS");
        m_photoService = qgetenv("PELMORA_PHOTO_SERVICE_URL");
        subject = GetParam().make();
        subject->sharer().setShareDelegate(&events);
    }
    void TearDown() override {
        subject->tearDown();
        subject.reset();
        qputenv("PELMORA_SHARE_REQUEST_DEADLINE_SECONDS", m_deadline);
        qputenv("PELMORA_PHOTO_SERVICE_URL", m_photoService);
        platform::SecretStore::shared().clearCache();
        UiTest::TearDown();
    }
    bool signInEnded() const {
        return events.events.contains(QStringLiteral("authorized")) ||
               !events.events.filter(QStringLiteral("sign-in failed:")).isEmpty();
    }
    void tapLogin() {
        sharetest::fillFormAndTap(window(), subject->entries(GetParam().ending != Ending::Refused),
                                  QStringLiteral("Login"));
    }

    std::unique_ptr<FormSharer> subject;

private:
    QByteArray m_deadline;
    QByteArray m_photoService;
};

TEST_P(PstFormSignInEndingsTest, TheFormIsGoneOrTakesKeysAndTapsAgain) {
    SKIP_WITHOUT_KEYRING();
    const Ending ending = GetParam().ending;
    PstSharer& sharer = subject->sharer();
    switch (ending) {
        case Ending::NetworkFailure:
            subject->pointAtNothing();
            break;
        case Ending::TimeOut:
            qputenv("PELMORA_SHARE_REQUEST_DEADLINE_SECONDS", "1");
            subject->hang();
            break;
        case Ending::Cancelled:
        case Ending::AnsweredAfterCancel:
        case Ending::AnsweredAfterANewForm:
            subject->hang();
            break;
        case Ending::StoreRefuses:
            subject->setStore(Store::Refuses);
            break;
        case Ending::StoreKeepsNothing:
            subject->setStore(Store::KeepsNothing);
            break;
        default:
            break;
    }
    sharer.authorize();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sharer.pendingForm() != nullptr; }, 20000));
    QPointer<PstFormController> form = sharer.pendingForm();
    tapLogin();
    if (ending == Ending::Cancelled || ending == Ending::AnsweredAfterCancel ||
        ending == Ending::AnsweredAfterANewForm) {
        testsupport::settle();
        ASSERT_TRUE(form->isSending());
        // The Cancel button's step: it gives up the sign-in under way and leaves the form.
        form->cancel();
        if (ending == Ending::AnsweredAfterANewForm) {
            testsupport::settle();
            sharer.authorize();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return sharer.pendingForm() != nullptr && sharer.pendingForm() != form; },
                20000));
            form = sharer.pendingForm();
            testsupport::settle();
        }
        if (ending != Ending::Cancelled) {
            subject->release();
            // The answer is in once the activity display it ends has gone, and no step that could
            // follow it waits.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    PstActivityIndicator* shown = PstActivityIndicator::existingIndicator();
                    return (shown == nullptr || !testsupport::isShown(shown) ||
                            shown->isHidePending()) &&
                           !subject->answering();
                },
                30000));
        }
    } else {
        // The outcome, or an alert of the sharer's own.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return signInEnded() || testsupport::visibleAlert() != nullptr; }, 30000))
            << "the sign-in never ended: " << events.events.join(u'|').toStdString();
        QTest::qWait(50);
    }
    testsupport::settle();
    while (testsupport::visibleAlert() != nullptr) {
        ASSERT_TRUE(testsupport::answerAlert(0));
        testsupport::settle();
    }

    platform::SecretStore::shared().clearCache();
    if (GetParam().left != Left::ForAnotherTry) {
        EXPECT_EQ(Pst::currentHelper().currentView(), nullptr) << "the form stayed";
        EXPECT_EQ(sharer.isAuthorized(), GetParam().left == Left::SignedIn);
        // Told what is so: signed in exactly when kept.
        EXPECT_EQ(events.events.contains(QStringLiteral("authorized")),
                  GetParam().left == Left::SignedIn)
            << events.events.join(u'|').toStdString();
        return;
    }
    EXPECT_FALSE(sharer.isAuthorized());
    EXPECT_FALSE(events.events.contains(QStringLiteral("authorized")))
        << events.events.join(u'|').toStdString();
    ASSERT_FALSE(form.isNull());
    ASSERT_NE(Pst::currentHelper().currentView(), nullptr) << "the form went";
    ASSERT_TRUE(testsupport::isShown(form->view())) << "the form went";
    EXPECT_FALSE(form->isSending());
    platform::BarButtonItem* login = form->navigationItem()->rightBarButtonItem();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isEnabled()) << "Login stays disabled";
    // Keys: the first field, tapped, takes typing.
    const QString firstLabel = subject->entries(true).first().label;
    platform::TextField* first = sharetest::fieldBesideLabel(window(), firstLabel);
    ASSERT_NE(first, nullptr);
    const QString before = first->text();
    testsupport::tap(first);
    testsupport::settle();
    testsupport::typeText(window(), QStringLiteral("k"));
    EXPECT_EQ(first->text(), before + QStringLiteral("k")) << "the form takes no keys";
    // Taps: Login sends the form again.
    const qsizetype outcomes = events.events.size();
    sharetest::tapBarButton(window(), QStringLiteral("Login"));
    // Sent again: it waits for its answer, or already has one.
    EXPECT_TRUE(form->isSending() || events.events.size() > outcomes || testsupport::visibleAlert())
        << "Login did not send the form again";
}

std::unique_ptr<FormSharer> tumblr() {
    return std::make_unique<TumblrForm>();
}
std::unique_ptr<FormSharer> sina() {
    return std::make_unique<SinaForm>();
}
std::unique_ptr<FormSharer> quivra() {
    return std::make_unique<QuivraForm>();
}

// The photo service has no time-out row: its time-out fails the request as a network failure
// does. Its Cancel while sending is PstFormSignInCancelTest's, with the other forms'.
INSTANTIATE_TEST_SUITE_P(
    Endings, PstFormSignInEndingsTest,
    testing::Values(
        EndingCase{"TumblrSignedIn", tumblr, Ending::SignedIn, Left::SignedIn},
        EndingCase{"TumblrRefused", tumblr, Ending::Refused, Left::ForAnotherTry},
        EndingCase{"TumblrNetworkFailure", tumblr, Ending::NetworkFailure, Left::ForAnotherTry},
        EndingCase{"TumblrTimeOut", tumblr, Ending::TimeOut, Left::ForAnotherTry},
        EndingCase{"TumblrCancelled", tumblr, Ending::Cancelled, Left::ForAnotherTry},
        EndingCase{"TumblrAnsweredAfterCancel", tumblr, Ending::AnsweredAfterCancel,
                   Left::ForAnotherTry},
        EndingCase{"TumblrAnsweredAfterANewForm", tumblr, Ending::AnsweredAfterANewForm,
                   Left::ForAnotherTry},
        EndingCase{"TumblrStoreRefuses", tumblr, Ending::StoreRefuses, Left::ForAnotherTry},
        EndingCase{"TumblrStoreKeepsNothing", tumblr, Ending::StoreKeepsNothing,
                   Left::ForAnotherTry},
        EndingCase{"WeiboSignedIn", sina, Ending::SignedIn, Left::SignedIn},
        EndingCase{"WeiboRefused", sina, Ending::Refused, Left::ForAnotherTry},
        EndingCase{"WeiboNetworkFailure", sina, Ending::NetworkFailure, Left::ForAnotherTry},
        EndingCase{"WeiboTimeOut", sina, Ending::TimeOut, Left::ForAnotherTry},
        EndingCase{"WeiboCancelled", sina, Ending::Cancelled, Left::ForAnotherTry},
        EndingCase{"WeiboAnsweredAfterCancel", sina, Ending::AnsweredAfterCancel,
                   Left::ForAnotherTry},
        EndingCase{"WeiboAnsweredAfterANewForm", sina, Ending::AnsweredAfterANewForm,
                   Left::ForAnotherTry},
        EndingCase{"WeiboStoreRefuses", sina, Ending::StoreRefuses, Left::Gone},
        EndingCase{"WeiboStoreKeepsNothing", sina, Ending::StoreKeepsNothing, Left::Gone},
        // Its sign-in is the service's binding; the store keeps only the e-mail.
        EndingCase{"PhotoServiceSignedIn", quivra, Ending::SignedIn, Left::SignedIn},
        EndingCase{"PhotoServiceRefused", quivra, Ending::Refused, Left::ForAnotherTry},
        EndingCase{"PhotoServiceNetworkFailure", quivra, Ending::NetworkFailure,
                   Left::ForAnotherTry},
        EndingCase{"PhotoServiceStoreRefuses", quivra, Ending::StoreRefuses, Left::SignedIn},
        EndingCase{"PhotoServiceStoreKeepsNothing", quivra, Ending::StoreKeepsNothing,
                   Left::SignedIn}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace
