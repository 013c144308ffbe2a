/*
 * Tells whether the private keyring session is up, from files under PELMORA_KEYRING_DIR. It can
 * also run the current test again in a child process of the same executable. There an environment
 * variable marks the run as the one without a secret store. The header's macros call these helpers
 * at the start of a test.
 */
#include "share/KeyringSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace sharetest {

namespace {

constexpr char kWithoutSecretStore[] = "PELMORA_TEST_WITHOUT_SECRET_STORE";

}  // namespace

// A why-not file wins with its own text; otherwise a missing bus socket means the session was
// never started.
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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kWithoutSecretStore), QStringLiteral("1"));
    const ChildRun run = runCurrentTestInChild(environment);
    if (run.passed) {
        return std::nullopt;
    }
    return QStringLiteral("the run without a secret store failed:\n") + run.output + run.errors;
}

// Must be called from inside a running test, because it reads the current test's name for the
// filter.
ChildRun runCurrentTestInChild(const QProcessEnvironment& environment) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name =
        QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=") + name, QStringLiteral("--gtest_color=no")});
    ChildRun run;
    // A run that has not ended after 110 seconds is killed and reaped, and its output is marked as
    // unfinished.
    const bool ended = process.waitForFinished(110000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    if (!ended) {
        run.output.prepend(QStringLiteral("the run did not end:\n"));
    }
    // Requires the summary line of exactly one passed test, so a skipped or filtered-out run
    // counts as a failure.
    run.passed = ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
                 run.output.contains(QLatin1String("[  PASSED  ] 1 test"));
    return run;
}

}  // namespace sharetest
