#include "platform/core/Worker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>
#include <thread>

#include "support/PlatformTest.h"
#include "support/UiHelpers.h"

namespace {

using platform::Worker;
using platform::WorkerToken;

constexpr int kNeverMs = 20000;

QThread* mainThread() {
    return QCoreApplication::instance()->thread();
}

// Spins until the job noticed the cancellation, with an upper bound so a fault fails the test.
bool spinUntilCancelled(WorkerToken& token) {
    const QDeadlineTimer deadline(kNeverMs);
    while (!deadline.hasExpired()) {
        if (token.isCancelled()) {
            return true;
        }
        QThread::yieldCurrentThread();
    }
    return false;
}

class WorkerTest : public testsupport::PlatformTest {};

TEST_F(WorkerTest, TheJobRunsInTheBackgroundAndDoneOnTheMainThread) {
    QObject context;
    std::atomic<QThread*> jobThread = nullptr;
    QThread* doneThread = nullptr;
    int result = 0;
    auto sum = std::make_shared<int>(0);
    QPointer<Worker> worker = Worker::start(
        &context,
        [sum, &jobThread](WorkerToken&) {
            jobThread = QThread::currentThread();
            for (int i = 1; i <= 100; ++i) {
                *sum += i;
            }
        },
        [sum, &doneThread, &result] {
            doneThread = QThread::currentThread();
            result = *sum;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result != 0; }, kNeverMs));
    EXPECT_EQ(result, 5050);
    EXPECT_NE(jobThread.load(), mainThread());
    EXPECT_EQ(doneThread, mainThread());
    EXPECT_TRUE(QTest::qWaitFor([&] { return worker.isNull(); }, kNeverMs))
        << "the worker deletes itself after done";
}

TEST_F(WorkerTest, CancelReachesTheJobAndSkipsDone) {
    QObject context;
    std::atomic<bool> sawCancel = false;
    bool doneCalled = false;
    QPointer<Worker> worker = Worker::start(
        &context, [&sawCancel](WorkerToken& token) { sawCancel = spinUntilCancelled(token); },
        [&doneCalled] { doneCalled = true; });
    worker->cancel();
    worker->wait();
    EXPECT_TRUE(worker->isFinished());
    EXPECT_TRUE(sawCancel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.isNull(); }, kNeverMs));
    EXPECT_FALSE(doneCalled);
}

TEST_F(WorkerTest, ADeadContextStopsTheJobAndGetsNoDone) {
    auto context = std::make_unique<QObject>();
    std::binary_semaphore contextGone(0);
    std::atomic<bool> sawCancel = false;
    bool doneCalled = false;
    auto doneCapture = std::make_shared<int>(0);  // must be released with the worker
    std::weak_ptr<int> doneCaptureAlive = doneCapture;
    QPointer<Worker> worker = Worker::start(
        context.get(),
        [&](WorkerToken& token) {
            contextGone.acquire();
            sawCancel = token.isCancelled();
        },
        [&doneCalled, doneCapture] { doneCalled = true; });
    doneCapture.reset();
    context.reset();
    contextGone.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.isNull(); }, kNeverMs));
    EXPECT_TRUE(sawCancel);
    EXPECT_FALSE(doneCalled);
    EXPECT_TRUE(doneCaptureAlive.expired());
}

TEST_F(WorkerTest, WithoutContextDoneAlwaysRuns) {
    bool doneCalled = false;
    QPointer<Worker> worker = Worker::start(
        nullptr, [](WorkerToken&) {}, [&doneCalled] { doneCalled = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return doneCalled; }, kNeverMs));
}

TEST_F(WorkerTest, RunOnMainThreadRunsLaterOnTheContextsThread) {
    QObject context;
    QThread* ranOn = nullptr;
    std::thread worker([&] {
        platform::runOnMainThread(&context, [&ranOn] { ranOn = QThread::currentThread(); });
    });
    worker.join();
    EXPECT_EQ(ranOn, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranOn != nullptr; }, kNeverMs));
    EXPECT_EQ(ranOn, mainThread());
}

TEST_F(WorkerTest, RunOnMainThreadDropsTheCallWhenTheContextDies) {
    auto context = std::make_unique<QObject>();
    bool ran = false;
    platform::runOnMainThread(context.get(), [&ran] { ran = true; });
    context.reset();
    testsupport::settle();
    EXPECT_FALSE(ran);
}

}  // namespace
