// The photo-service sharer signing in against the fakes' own program (pelmora_sharefake), as a
// user tries the sharers by hand: the program is started, the service address and the account it
// prints are read from its output, and the account is typed into the sharer's login form.
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include "share/ClientSharerFixture.h"
#include "share/FormOnScreen.h"
#include "share/services/Pst.h"
#include "share/services/quivra/PstQuivra.h"
#include "share/services/quivra/PstQuivraCheckService.h"
#include "support/AlertHelpers.h"
#include "support/PlatformTest.h"

namespace {

constexpr int kDeadlineMs = 60000;

// The running program and what it printed; stopped as Ctrl+C stops it.
class ShareFakeProgram {
public:
    ~ShareFakeProgram() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(kDeadlineMs)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }
    // Starts it and waits for the end of its printout; false when it did not come.
    bool start() {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(PELMORA_SHAREFAKE), {});
        return QTest::qWaitFor(
                   [this] {
                       m_output += QString::fromUtf8(m_process.readAllStandardOutput());
                       return m_output.contains(QLatin1String("Ctrl+C stops the fakes.")) ||
                              m_process.state() == QProcess::NotRunning;
                   },
                   kDeadlineMs) &&
               m_process.state() == QProcess::Running;
    }
    const QString& output() const { return m_output; }
    // The first capture of `pattern` in the printout; empty without a match.
    QString printed(const QString& pattern) const {
        return QRegularExpression(pattern).match(m_output).captured(1);
    }

private:
    QProcess m_process;
    QString m_output;
};

class PstQuivraShareFakeTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Pst::currentHelper().setRootViewController(showRoot(new platform::ViewController));
        m_previousAddress = qgetenv("PELMORA_PHOTO_SERVICE_URL");
        m_sharer.setShareDelegate(&m_log);
    }
    void TearDown() override {
        PstQuivraCheckService::sharedService()->cancelRequest();
        qputenv("PELMORA_PHOTO_SERVICE_URL", m_previousAddress);
        UiTest::TearDown();
    }

    QByteArray m_previousAddress;
    sharetest::EventLog m_log;
    PstQuivra m_sharer;
};

TEST_F(PstQuivraShareFakeTest, TheAccountTheProgramPrintsSignsIn) {
    ShareFakeProgram program;
    ASSERT_TRUE(program.start()) << program.output().toStdString();
    const QString address = program.printed(QStringLiteral("PELMORA_PHOTO_SERVICE_URL='([^']+)'"));
    const QString email = program.printed(QStringLiteral("Photo service's account: (.+) / "));
    const QString password = program.printed(QStringLiteral("Photo service's account: .+ / (.+)"));
    ASSERT_FALSE(address.isEmpty()) << program.output().toStdString();
    ASSERT_FALSE(email.isEmpty()) << program.output().toStdString();
    ASSERT_FALSE(password.isEmpty()) << program.output().toStdString();
    qputenv("PELMORA_PHOTO_SERVICE_URL", address.toUtf8());

    m_sharer.authorize();
    ASSERT_NE(m_sharer.pendingForm(), nullptr);
    sharetest::fillLoginFormAndTap(window(), email, password);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return m_log.ended() || testsupport::visibleAlert() != nullptr; }, kDeadlineMs));

    // The form's showing and the binding request each report the start.
    EXPECT_EQ(m_log.events, QStringList({"signing in", "signing in", "authorized"}));
    EXPECT_EQ(testsupport::visibleAlert(), nullptr);
    EXPECT_TRUE(m_sharer.isAuthorized());
    EXPECT_FALSE(PstQuivraCheckService::sharedService()->userId().isEmpty());
}

}  // namespace
