// The photo-service sharer against the fake service: the account binding (the password reaches
// the service encrypted and is kept nowhere), its failures, the logout and the picture fitting.
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "platform/services/SecretStore.h"
#include "platform/ui/AlertView.h"
#include "share/FakePhotoService.h"
#include "share/FormOnScreen.h"
#include "share/KeyringSession.h"
#include "share/LocalS3.h"
#include "share/services/Pst.h"
#include "share/services/quivra/PstQuivra.h"
#include "share/services/quivra/PstQuivraCheckService.h"
#include "support/AlertHelpers.h"
#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

constexpr int kDeadlineMs = 60000;
// The + and @ in the address must come through the form and the query unchanged.
const QString kEmail = QStringLiteral("ann+photos@example.com");
// A non-ASCII letter, a space, & and = check that the password survives encryption and encoding
// intact.
const QString kPassword = QStringLiteral(u"pä ss&word=1");
// The secret store keys the sharer uses for the email and for a password; stored() reads them to
// show what is kept.
const QString kUserNameKey = QStringLiteral("QuivraShareUserName");
const QString kPasswordKey = QStringLiteral("QuivraSharePassword");

// Records each delegate call as a short string, appending the error text for refusals and
// failures; it answers true to every event.
class RecordingDelegate : public PstSharerDelegate {
public:
    QStringList events;
    bool answersSharerEvent(PstSharerEvent) const override { return true; }
    void sharerStartedAuthorizing(PstSharer*) override { events << "authorizing"; }
    void sharerFinishedAuthorizing(PstSharer*) override { events << "authorized"; }
    void sharerAuthorizDidFailedWithError(PstSharer*, const QString& error) override {
        events << QStringLiteral("refused:") + error;
    }
    void sharerDidLogout(PstSharer*) override { events << "logout"; }
    void sharerStartedSending(PstSharer*) override { events << "sending"; }
    void sharerFinishedSending(PstSharer*) override { events << "sent"; }
    void sharerFailedWithErrorShouldReloginShouldStop(PstSharer*, const QString& error, bool,
                                                      bool) override {
        events << QStringLiteral("failed:") + error;
    }
};

class PstQuivraTest : public testsupport::UiTest {
protected:
    // Shows a root view for the login form, clears the secret store's cache, starts the fake and
    // gives it one account: kEmail with kPassword, user 42 named Ann.
    void SetUp() override {
        UiTest::SetUp();
        Pst::currentHelper().setRootViewController(showRoot(new platform::ViewController));
        platform::SecretStore::shared().clearCache();
        ASSERT_TRUE(m_service.start());
        m_service.addAccount(kEmail, {kPassword, QStringLiteral("42"), QStringLiteral("Ann")});
        m_sharer.setShareDelegate(&m_delegate);
    }
    void TearDown() override {
        PstQuivraCheckService::sharedService()->cancelRequest();
        UiTest::TearDown();
    }
    // Fills the login form and confirms it; waits until the binding has an outcome.
    void bind(const QString& email, const QString& password) {
        m_sharer.authorize();
        ASSERT_NE(m_sharer.pendingForm(), nullptr);
        sharetest::fillFormAndTap(
            window(), {{QStringLiteral("Email"), email}, {QStringLiteral("Password"), password}},
            QStringLiteral("Login"));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return m_delegate.events.contains(QStringLiteral("authorized")) ||
                       !m_delegate.events.filter(QStringLiteral("refused:")).isEmpty() ||
                       testsupport::visibleAlert() != nullptr;
            },
            kDeadlineMs));
    }
    // The cache is cleared first, so the value is read from the store itself rather than from
    // memory.
    std::optional<QString> stored(const QString& key) {
        platform::SecretStore::shared().clearCache();
        return m_sharer.getAuthValueForKey(key);
    }

    FakePhotoService m_service{PstNetworkService::serviceKey()};
    RecordingDelegate m_delegate;
    PstQuivra m_sharer;
};

// After one bind there must be a single validly signed shareBind whose password the fake recovers
// exactly, with the email as userId; user 42 is signed in and only the email is stored.
TEST_F(PstQuivraTest, BindingSignsInKeepsTheEmailAndNeverThePassword) {
    SKIP_WITHOUT_KEYRING();
    EXPECT_FALSE(m_sharer.isAuthorized());
    bind(kEmail, kPassword);
    EXPECT_TRUE(m_delegate.events.contains(QStringLiteral("authorized")));

    const auto requests = m_service.requests(QStringLiteral("shareBind"));
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_TRUE(requests[0].signatureValid) << requests[0].rawTarget.toStdString();
    EXPECT_EQ(requests[0].password, kPassword);
    // No piece of the plain password may appear in the request target, yet the fake recovered it
    // above, so it travelled encrypted.
    EXPECT_FALSE(requests[0].rawTarget.contains(QStringLiteral("ss&word")));
    EXPECT_EQ(requests[0].query.queryItemValue(QStringLiteral("userId"), QUrl::FullyDecoded),
              kEmail);

    EXPECT_TRUE(m_sharer.isAuthorized());
    EXPECT_EQ(PstQuivraCheckService::sharedService()->userId(), QStringLiteral("42"));
    EXPECT_TRUE(PstQuivraCheckService::sharedService()->shouldSkipCheckUser());
    EXPECT_EQ(m_sharer.getUser()->userName(), QStringLiteral("Ann"));
    EXPECT_EQ(stored(kUserNameKey), kEmail);
    EXPECT_FALSE(stored(kPasswordKey));
}

// A desktop user binds with Tab and Return only: the form starts in its first field, and the
// service hears the binding once.
TEST_F(PstQuivraTest, BindsFromTheKeyboardAlone) {
    SKIP_WITHOUT_KEYRING();
    m_sharer.authorize();
    ASSERT_NE(m_sharer.pendingForm(), nullptr);
    // Only Tab and Return are used: the fields are typed in order from the first one, and the form
    // is confirmed from the keyboard.
    sharetest::typeFormWithKeys(
        window(), {{QStringLiteral("Email"), kEmail}, {QStringLiteral("Password"), kPassword}});
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return m_delegate.events.contains(QStringLiteral("authorized")); }, kDeadlineMs));
    // A short pause gives a duplicate binding time to arrive before the requests are counted.
    QTest::qWait(50);
    const auto requests = m_service.requests(QStringLiteral("shareBind"));
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].password, kPassword);
    EXPECT_TRUE(m_sharer.isAuthorized());
}

// Logout must tell the delegate, clear the user id, remove the user file and both keys, and leave
// a later check starting nothing.
TEST_F(PstQuivraTest, LogoutSignsOutRemovesBothKeysAndNoCheckFollows) {
    SKIP_WITHOUT_KEYRING();
    bind(kEmail, kPassword);
    ASSERT_TRUE(m_sharer.isAuthorized());
    // A password an earlier version kept goes too.
    ASSERT_TRUE(m_sharer.setAuthValueForKey(kPassword, kPasswordKey));
    m_sharer.logout();
    EXPECT_TRUE(m_delegate.events.contains(QStringLiteral("logout")));
    EXPECT_FALSE(m_sharer.isAuthorized());
    EXPECT_TRUE(PstQuivraCheckService::sharedService()->userId().isEmpty());
    EXPECT_FALSE(QFile::exists(m_sharer.userInfoFilePath()));
    EXPECT_FALSE(stored(kUserNameKey));
    EXPECT_FALSE(stored(kPasswordKey));
    // Even with the id cleared, no check may start after a logout.
    PstQuivraCheckService::sharedService()->sendRequest();
    EXPECT_FALSE(PstQuivraCheckService::sharedService()->isChecking());
}

struct RefusedCase {
    const char* name;
    QString password;
    QByteArray answer;  // empty: the service's own answer
};

class PstQuivraRefusedTest : public PstQuivraTest,
                             public ::testing::WithParamInterface<RefusedCase> {};

// Every refusal must give exactly one "refused:" event with the generic message, no authorized
// event, and nothing kept.
TEST_P(PstQuivraRefusedTest, ReportsTheSignInFailureAndStaysSignedOut) {
    SKIP_WITHOUT_KEYRING();
    // Only a non-empty answer replaces the fake's reply; WrongPassword relies on the fake refusing
    // the password itself.
    if (!GetParam().answer.isEmpty()) {
        m_service.answer(QStringLiteral("shareBind"), 200, GetParam().answer);
    }
    bind(kEmail, GetParam().password);
    EXPECT_EQ(m_delegate.events.filter(QStringLiteral("refused:")),
              QStringList{QStringLiteral("refused:There was an error while authorizing")});
    EXPECT_FALSE(m_delegate.events.contains(QStringLiteral("authorized")));
    EXPECT_FALSE(m_sharer.isAuthorized());
    EXPECT_TRUE(PstQuivraCheckService::sharedService()->userId().isEmpty());
    EXPECT_FALSE(PstQuivraCheckService::sharedService()->shouldSkipCheckUser());
    EXPECT_FALSE(stored(kUserNameKey));
}

// A refusal comes from a wrong password, a missing userID, a missing success element, or a success
// value of 2.
INSTANTIATE_TEST_SUITE_P(
    Answers, PstQuivraRefusedTest,
    ::testing::Values(RefusedCase{"WrongPassword", QStringLiteral("nope"), {}},
                      RefusedCase{"SuccessWithoutUserId", kPassword, "<r><success>1</success></r>"},
                      RefusedCase{"NoSuccessElement", kPassword, "<r><userID>5</userID></r>"},
                      RefusedCase{"SuccessTwo", kPassword,
                                  "<r><success>2</success><userID>5</userID></r>"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Success written as 01 binds just as 1 does, while 2 was refused above; with no name given, the
// user name is the id "9".
TEST_F(PstQuivraTest, SuccessWithALeadingZeroBinds) {
    SKIP_WITHOUT_KEYRING();
    m_service.answer(QStringLiteral("shareBind"), 200,
                     "<r><success>01</success><userID>9</userID></r>");
    bind(kEmail, kPassword);
    EXPECT_TRUE(m_sharer.isAuthorized());
    EXPECT_EQ(m_sharer.getUser()->userName(), QStringLiteral("9"));
}

// A 503 brings a "Network Error!" alert with an OK button instead of a refusal event; once it is
// answered, nobody is signed in.
TEST_F(PstQuivraTest, FailedRequestShowsNetworkErrorAndSignsNobodyIn) {
    SKIP_WITHOUT_KEYRING();
    m_service.answer(QStringLiteral("shareBind"), 503, "<r/>");
    bind(kEmail, kPassword);
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("Network Error!"));
    EXPECT_TRUE(testsupport::answerAlertWithTitle(QStringLiteral("OK")));
    EXPECT_FALSE(m_sharer.isAuthorized());
    EXPECT_FALSE(m_delegate.events.contains(QStringLiteral("authorized")));
}

// Shares a 1000 x 500 picture as the bound user and waits for the share's outcome.
void sharePicture(PstQuivra& sharer, RecordingDelegate& delegate) {
    // The title's & checks that it reaches the report as a single value.
    PstShareItem item;
    item.shareType = PstShareType::Image;
    item.image = QImage(1000, 500, QImage::Format_RGB32);
    item.image.fill(Qt::blue);
    item.title = QStringLiteral("Trip & more");
    sharer.setItem(item);
    sharer.share();
    // The wait ends on the first sent or failed event.
    ASSERT_TRUE(QTest::qWaitFor(
        [&delegate] {
            return delegate.events.contains(QStringLiteral("sent")) ||
                   !delegate.events.filter(QStringLiteral("failed:")).isEmpty();
        },
        kDeadlineMs));
}

// One sending event, an object key under 042/0042/Velk/ for user 42, a stored JPEG fitted from
// 1000 × 500 to 400 × 200, and one appearTopic report carrying the title intact.
TEST_F(PstQuivraTest, ShareStoresTheFittedPictureAndReportsItsTitle) {
    SKIP_WITHOUT_KEYRING();
    SKIP_WITHOUT_S3();
    bind(kEmail, kPassword);
    ASSERT_TRUE(m_sharer.isAuthorized());
    sharePicture(m_sharer, m_delegate);
    ASSERT_TRUE(m_delegate.events.contains(QStringLiteral("sent")))
        << m_delegate.events.join(u';').toStdString();
    EXPECT_EQ(m_delegate.events.count(QStringLiteral("sending")), 1);

    PstUploadFile* uploader = m_sharer.anUploader();
    ASSERT_NE(uploader, nullptr);
    // The two-character user "42" is filled up to "0042".
    EXPECT_TRUE(uploader->objectKey().startsWith(QStringLiteral("042/0042/Velk/")))
        << uploader->objectKey().toStdString();
    // The stored object's bytes are taken from the local S3 store and read as a JPEG, but only its
    // size is checked.
    QByteArray stored = sharetest::s3Stored(uploader->bucketName(), uploader->objectKey()).first;
    QBuffer buffer(&stored);
    QImageReader reader(&buffer, "jpeg");
    EXPECT_EQ(reader.size(), QSize(400, 200));
    const auto reports = m_service.requests(QStringLiteral("appearTopic"));
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].query.queryItemValue(QStringLiteral("description"), QUrl::FullyDecoded),
              QStringLiteral("Trip & more"));
}

// When judgeAppearLimit answers success false, the share fails once with an empty message, nothing
// is sent, and an "Upload Failed!" alert appears.
TEST_F(PstQuivraTest, RefusedShareFailsOnceAndShowsUploadFailed) {
    SKIP_WITHOUT_KEYRING();
    bind(kEmail, kPassword);
    ASSERT_TRUE(m_sharer.isAuthorized());
    m_service.answer(QStringLiteral("judgeAppearLimit"), 200,
                     "<r><success>false</success><reason>Limit reached</reason></r>");
    sharePicture(m_sharer, m_delegate);
    EXPECT_EQ(m_delegate.events.filter(QStringLiteral("failed:")), QStringList{"failed:"});
    EXPECT_FALSE(m_delegate.events.contains(QStringLiteral("sent")));
    platform::AlertView* alert = testsupport::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("Upload Failed!"));
    EXPECT_TRUE(testsupport::answerAlertWithTitle(QStringLiteral("OK")));
}

struct FitCase {
    const char* name;
    QSize in;
    QSize out;
};

class PstQuivraFitTest : public testsupport::PlatformTest,
                         public ::testing::WithParamInterface<FitCase> {};

// processImage must fit the picture within 400 × 400, keep its ratio and never enlarge it; the
// centre pixel must stay red.
TEST_P(PstQuivraFitTest, FitsInto400By400NeverEnlarging) {
    QImage picture(GetParam().in, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QImage fitted = PstQuivra::processImage(picture);
    EXPECT_EQ(fitted.size(), GetParam().out);
    EXPECT_EQ(fitted.pixelColor(fitted.width() / 2, fitted.height() / 2), QColor(Qt::red));
}

// Wide 1000 × 500 at scale 0.4 gives 400 × 200; Tall 300 × 900 at 400/900 gives 133.3, so 133 ×
// 400; Small already fits and stays; 800 × 1000 at scale 0.4 gives 320 × 400.
INSTANTIATE_TEST_SUITE_P(Sizes, PstQuivraFitTest,
                         ::testing::Values(FitCase{"Wide", {1000, 500}, {400, 200}},
                                           FitCase{"Tall", {300, 900}, {133, 400}},
                                           FitCase{"Small", {200, 100}, {200, 100}},
                                           FitCase{"WideThenTall", {800, 1000}, {320, 400}}),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
