#include "platform/core/NestedWait.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

#include "support/PlatformTest.h"

namespace {

using platform::NestedWait;

// Generous upper bounds: a correct wait ends long before; a broken one fails instead of hanging.
constexpr int kNeverMs = 20000;

class NestedWaitTest : public testsupport::PlatformTest {};

TEST_F(NestedWaitTest, AFinishBeforeTheWaitIsNotLost) {
    NestedWait wait;
    std::thread worker([&wait] { wait.finish(); });
    worker.join();
    bool loopRan = false;
    QObject context;  // drops the timer when the test ends
    QTimer::singleShot(0, &context, [&loopRan] { loopRan = true; });
    EXPECT_TRUE(wait.wait(kNeverMs));
    EXPECT_FALSE(loopRan) << "a finished wait must return without spinning the loop";
    wait.wait();  // the untimed form returns at once too
}

TEST_F(NestedWaitTest, FinishFromATimerDuringTheWait) {
    NestedWait wait;
    QTimer::singleShot(5, [&wait] { wait.finish(); });
    EXPECT_TRUE(wait.wait(kNeverMs));
    EXPECT_TRUE(wait.isFinished());
}

TEST_F(NestedWaitTest, FinishFromAnotherThreadDuringTheWait) {
    NestedWait wait;
    std::thread worker;
    // Started from inside the loop, so the finish certainly comes while wait() runs.
    QTimer::singleShot(0, [&] { worker = std::thread([&wait] { wait.finish(); }); });
    wait.wait();
    worker.join();
    EXPECT_TRUE(wait.isFinished());
}

TEST_F(NestedWaitTest, TimersKeepFiringWhileWaiting) {
    NestedWait wait;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 5) {
            // A loaded machine may deliver a later tick before the wait returns.
            timer.stop();
            wait.finish();
        }
    });
    timer.start();
    EXPECT_TRUE(wait.wait(kNeverMs));
    EXPECT_EQ(ticks, 5);
}

TEST_F(NestedWaitTest, WithoutFinishTheTimedWaitGivesUp) {
    NestedWait wait;
    EXPECT_FALSE(wait.wait(10));
    EXPECT_FALSE(wait.isFinished());
}

TEST_F(NestedWaitTest, NestedWaitsEachEndOnTheirOwnFinish) {
    NestedWait outer;
    NestedWait inner;
    QStringList events;
    bool innerResult = false;
    QTimer::singleShot(0, [&] {
        // The outer wait is finished while the inner one runs: the inner one must go on.
        QTimer::singleShot(0, [&] {
            events.append(QStringLiteral("outer finished"));
            outer.finish();
            QTimer::singleShot(5, [&] {
                events.append(QStringLiteral("inner finished"));
                inner.finish();
            });
        });
        innerResult = inner.wait(kNeverMs);
        events.append(QStringLiteral("inner returned"));
    });
    EXPECT_TRUE(outer.wait(kNeverMs));
    events.append(QStringLiteral("outer returned"));
    EXPECT_TRUE(innerResult);
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("outer finished"), QStringLiteral("inner finished"),
                           QStringLiteral("inner returned"), QStringLiteral("outer returned")}));
}

}  // namespace
