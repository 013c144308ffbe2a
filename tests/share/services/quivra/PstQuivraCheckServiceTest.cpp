// The photo service's binding check against the fake service: a bound installation is signed in
// without a login and never asked again; anything short of a user identifier changes nothing.
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "platform/services/DeviceFacts.h"
#include "share/FakePhotoService.h"
#include "share/services/PstSharer.h"
#include "share/services/PstUserFile.h"
#include "share/services/quivra/PstNetworkService.h"
#include "share/services/quivra/PstQuivraCheckService.h"
#include "support/PlatformTest.h"

namespace {

// One minute for every wait on the service.
constexpr int kDeadlineMs = 60000;

// Starts the fake photo service before each test and cancels the check afterwards, because the
// check service is one shared instance that outlives each test.
class PstQuivraCheckServiceTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(m_service.start());
    }
    void TearDown() override {
        check()->cancelRequest();
        PlatformTest::TearDown();
    }
    static PstQuivraCheckService* check() { return PstQuivraCheckService::sharedService(); }
    static QString userFile() {
        return platform::Sandbox::documentsPath() + QStringLiteral("/UserInfo/PstQuivra.plist");
    }
    // sendRequest starts an asynchronous check; the wait ends when isChecking turns false, and
    // fails the test after a minute.
    void runCheck() {
        check()->sendRequest();
        ASSERT_TRUE(QTest::qWaitFor([] { return !check()->isChecking(); }, kDeadlineMs));
    }

    // The fake is given the service key, which lets it mark whether each request's signature is
    // valid.
    FakePhotoService m_service{PstNetworkService::serviceKey()};
};

// The fake binds this installation's identifier to user 42 named Ann. One check must then send
// exactly one validly signed shareQuery with that UUID, sign the user in, enable sharing and write
// the user file.
TEST_F(PstQuivraCheckServiceTest, BoundInstallationIsSignedInAndNeverAskedAgain) {
    const QString uuid = platform::DeviceFacts::uniqueIdentifier();
    m_service.bindDevice(uuid, QStringLiteral("42"), QStringLiteral("Ann"));
    runCheck();

    const auto requests = m_service.requests(QStringLiteral("shareQuery"));
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_TRUE(requests[0].signatureValid) << requests[0].rawTarget.toStdString();
    EXPECT_EQ(requests[0].query.queryItemValue(QStringLiteral("UUID")), uuid);
    // A random UUID of this installation (version 4), nothing taken from the machine.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB]"
                                                  "[0-9A-F]{3}-[0-9A-F]{12}$"))
                    .match(uuid)
                    .hasMatch())
        << uuid.toStdString();

    EXPECT_EQ(check()->userId(), QStringLiteral("42"));
    EXPECT_TRUE(check()->shouldSkipCheckUser());
    EXPECT_TRUE(PstSharer::canShare(QStringLiteral("PstQuivra")));
    const std::optional<PstUser> user = PstUserFile::read(userFile());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userID(), QStringLiteral("42"));
    EXPECT_EQ(user->userName(), QStringLiteral("Ann"));
    QFile file(userFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // "attributes" is a dictionary, empty, so every reader of the file finds the type it expects.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<key>attributes</key>\\s*<dict\\s*/>"))
                    .match(QString::fromUtf8(file.readAll()))
                    .hasMatch());
    // Neither the group nor others may read the user file.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // After a bound check, a second sendRequest starts nothing.
    check()->sendRequest();
    EXPECT_FALSE(check()->isChecking());
}

// The answer has userID 77 and no name, so the stored user name falls back to "77".
TEST_F(PstQuivraCheckServiceTest, UserNameDefaultsToTheIdentifier) {
    m_service.answer(QStringLiteral("shareQuery"), 200,
                     "<r><success>1</success><userID>77</userID></r>");
    runCheck();
    const std::optional<PstUser> user = PstUserFile::read(userFile());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userName(), QStringLiteral("77"));
}

// With the service address set to a placeholder host, sendRequest starts nothing and the fake
// receives no request.
TEST_F(PstQuivraCheckServiceTest, PlaceholderAddressSendsNothing) {
    qputenv("PELMORA_PHOTO_SERVICE_URL", "https://photo.pelmora.invalid");
    check()->sendRequest();
    EXPECT_FALSE(check()->isChecking());
    EXPECT_TRUE(m_service.requests().empty());
}

// The status and body the fake returns for shareQuery.
struct UnboundCase {
    const char* name;
    int status;
    QByteArray body;
};

class PstQuivraCheckUnboundTest : public PstQuivraCheckServiceTest,
                                  public ::testing::WithParamInterface<UnboundCase> {};

// After any of these answers nothing is stored or enabled, and the next sendRequest starts a check
// again, so isChecking is true right after it.
TEST_P(PstQuivraCheckUnboundTest, ChangesNothingAndAsksAgainNextTime) {
    m_service.answer(QStringLiteral("shareQuery"), GetParam().status, GetParam().body);
    runCheck();
    EXPECT_TRUE(check()->userId().isEmpty());
    EXPECT_FALSE(check()->shouldSkipCheckUser());
    EXPECT_FALSE(PstSharer::canShare(QStringLiteral("PstQuivra")));
    EXPECT_FALSE(QFile::exists(userFile()));
    check()->sendRequest();
    EXPECT_TRUE(check()->isChecking());
}

// The cases: not bound, success with no user id or a blank one, a blank or non-XML body, and a 500
// whose body would otherwise read as success.
INSTANTIATE_TEST_SUITE_P(
    Answers, PstQuivraCheckUnboundTest,
    ::testing::Values(UnboundCase{"NotBound", 200, "<r><success>0</success></r>"},
                      UnboundCase{"SuccessWithoutUserId", 200, "<r><success>1</success></r>"},
                      UnboundCase{"SuccessWithEmptyUserId", 200,
                                  "<r><success>1</success><userID> </userID></r>"},
                      UnboundCase{"Blank", 200, " \n "}, UnboundCase{"NotXml", 200, "success=1"},
                      UnboundCase{"ServerError", 500, "<r><success>1</success></r>"}),
    [](const ::testing::TestParamInfo<UnboundCase>& info) { return std::string(info.param.name); });

}  // namespace
