// Whether the test run's private keyring session is up; the reason when it is not. A test can
// also run itself again in a process of its own where no secret store answers at all.
#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace sharetest {

// nullopt when the keyring runs, else why it does not.
std::optional<QString> keyringUnavailableReason();

// Whether this process is a test's run without a secret store (its session bus leads nowhere).
bool runsWithoutSecretStore();
// Runs the current test again in a process without a secret store: nullopt when it passed there,
// else what that run wrote.
std::optional<QString> failureWithoutSecretStore();

// The current test run again in a process of its own with `environment`.
struct ChildRun {
    bool passed = false;  // it ended, passed and was not skipped or filtered away
    QString output;
    QString errors;  // what it wrote to stderr
};
ChildRun runCurrentTestInChild(const QProcessEnvironment& environment);

}  // namespace sharetest

#define SKIP_WITHOUT_KEYRING()                                    \
    if (const auto why = sharetest::keyringUnavailableReason()) { \
        GTEST_SKIP() << why->toStdString();                       \
    }

// The rest of the test runs in a process where no secret store answers; this one checks that it
// passed there.
#define RUN_WITHOUT_SECRET_STORE()                                         \
    if (!sharetest::runsWithoutSecretStore()) {                            \
        if (const auto failure = sharetest::failureWithoutSecretStore()) { \
            ADD_FAILURE() << failure->toStdString();                       \
        }                                                                  \
        return;                                                            \
    }
