#include "platform/core/QuitOnSignals.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/Application.h"
#include "platform/core/ApplicationDelegate.h"
#include "support/PlatformTest.h"

namespace {

using platform::QuitOnSignals;

class TerminationRecorder : public platform::ApplicationDelegate {
public:
    void applicationWillTerminate() override { terminated = true; }
    bool terminated = false;
};

// The signals run in a child process (a fresh copy of this program running only the current
// test): a real signal, a real main loop, and a will-terminate that can happen only once.
class QuitOnSignalsDeathTest : public testsupport::PlatformTest,
                               public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        PlatformTest::SetUp();
    }
};

// Launches with a delegate, sends signal to the process from the running main loop and ends
// with 0 when exec() returned and the delegate heard "will terminate".
// With `early`, the signal comes first of all, as the process starts (the signals taken as main
// takes them), and must wait for the main loop. With `blocked` too, it came still earlier, while
// the starting program held the signals blocked across its exec.
[[noreturn]] void quitBySignalAndReport(int signal, bool early = false, bool blocked = false) {
    std::signal(signal, SIG_DFL);  // a test run in the background would pass Ctrl+C on ignored
    if (blocked) {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, signal);
        ::sigprocmask(SIG_BLOCK, &held, nullptr);
        std::raise(signal);
    }
    if (early) {
        QuitOnSignals::catchEarly();
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        if (sigismember(&pending, signal)) {
            std::fprintf(stderr, "the signal is still held\n");
            std::_Exit(2);
        }
        if (!blocked) {
            std::raise(signal);
        }
    }
    TerminationRecorder delegate;
    platform::Application& application = platform::Application::sharedApplication();
    application.setDelegate(&delegate);
    QuitOnSignals quitOnSignals;
    application.launch();
    if (!early) {
        QTimer::singleShot(0, [signal] { std::raise(signal); });
    }
    // Should the signal be lost, the loop would run until the death test's own time-out.
    QApplication::exec();
    std::fprintf(stderr, "exec returned, will terminate %s\n",
                 delegate.terminated ? "delivered" : "missing");
    std::fflush(stderr);
    std::_Exit(delegate.terminated ? 0 : 1);
}

TEST_P(QuitOnSignalsDeathTest, TheSignalQuitsTheLoopAndTheWillTerminateWorkRuns) {
    EXPECT_EXIT(quitBySignalAndReport(GetParam()), ::testing::ExitedWithCode(0),
                "will terminate delivered");
}

TEST_P(QuitOnSignalsDeathTest, ASignalAsTheProcessStartsQuitsOnceTheLoopRuns) {
    EXPECT_EXIT(quitBySignalAndReport(GetParam(), true), ::testing::ExitedWithCode(0),
                "will terminate delivered");
}

TEST_P(QuitOnSignalsDeathTest, ASignalHeldBlockedFromBeforeTheStartQuitsOnceTheLoopRuns) {
    EXPECT_EXIT(quitBySignalAndReport(GetParam(), true, true), ::testing::ExitedWithCode(0),
                "will terminate delivered");
}

TEST_P(QuitOnSignalsDeathTest, ASecondSignalBeforeTheQuitEndsTheProcessAtOnce) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            std::signal(signal, SIG_DFL);
            QuitOnSignals quitOnSignals;
            std::raise(signal);  // waits for a main loop that never comes
            std::raise(signal);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(signal), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitOnSignalsDeathTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "Interrupt" : "Terminate");
                         });

class QuitOnSignalsTest : public testsupport::PlatformTest {};

TEST_F(QuitOnSignalsTest, TheHandlersThatWereThereComeBack) {
    struct sigaction before = {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        QuitOnSignals quitOnSignals;
        ASSERT_TRUE(quitOnSignals.isInstalled());
        struct sigaction during = {};
        ASSERT_EQ(::sigaction(SIGTERM, nullptr, &during), 0);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after = {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
