#include "share/KeyringSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace sharetest {

namespace {

constexpr char kWithoutSecretStore[] = "PELMORA_TEST_WITHOUT_SECRET_STORE";

}  // namespace

std::optional<QString> keyringUnavailableReason() {
    QFile whyNot(QStringLiteral(PELMORA_KEYRING_DIR "/why-not"));
    if (whyNot.open(QIODevice::ReadOnly)) {
        return QString::fromUtf8(whyNot.readAll()).trimmed();
    }
    if (!QFile::exists(QStringLiteral(PELMORA_KEYRING_DIR "/bus.sock"))) {
        return QStringLiteral("the keyring session is not running (run the tests with ctest)");
    }
    return std::nullopt;
}

bool runsWithoutSecretStore() {
    return qEnvironmentVariableIsSet(kWithoutSecretStore);
}

std::optional<QString> failureWithoutSecretStore() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name =
        QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kWithoutSecretStore), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=") + name, QStringLiteral("--gtest_color=no")});
    if (!run.waitForFinished(110000)) {
        run.kill();
        run.waitForFinished();
        return QStringLiteral("the run without a secret store did not end:\n") +
               QString::fromUtf8(run.readAll());
    }
    const QString output = QString::fromUtf8(run.readAll());
    // It passed, and was not skipped or filtered away.
    if (run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
        output.contains(QLatin1String("[  PASSED  ] 1 test"))) {
        return std::nullopt;
    }
    return QStringLiteral("the run without a secret store failed:\n") + output;
}

}  // namespace sharetest
