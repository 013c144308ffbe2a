#include "platform/core/Worker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>
#include <string>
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

// How a job waits in an event loop of its own when the application ends.
struct BlockedJob {
    const char* name;
    // The job's wait: it calls `blocking` once it is about to wait, then runs `loop`.
    void (*wait)(WorkerToken& token, QEventLoop& loop, const QUrl& silentServer,
                 std::binary_semaphore& blocking);
};

const BlockedJob kBlockedJobs[] = {
    {"ARequestWhoseAnswerNeverComes",
     [](WorkerToken&, QEventLoop& loop, const QUrl& silentServer, std::binary_semaphore& blocking) {
         QNetworkAccessManager network;
         QNetworkReply* reply = network.get(QNetworkRequest(silentServer));
         QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
         blocking.release();
         loop.exec();
     }},
    {"ALoopEnteredAfterTheCancel",
     [](WorkerToken& token, QEventLoop& loop, const QUrl&, std::binary_semaphore& blocking) {
         blocking.release();
         if (spinUntilCancelled(token)) {
             loop.exec();
         }
     }},
};

class WorkerBlockedJobTest : public testsupport::PlatformTest,
                             public ::testing::WithParamInterface<BlockedJob> {};

TEST_P(WorkerBlockedJobTest, TheQuitEndsItsLoopAtOnceAndJoinsIt) {
    // Takes the connection (the system does, in its backlog) and never answers: the main thread
    // is held in the join.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QUrl silentServer(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    std::binary_semaphore blocking(0);
    std::atomic<bool> returned = false;
    std::atomic<bool> endedByItsOwnTimer = false;
    bool doneCalled = false;
    const BlockedJob job = GetParam();
    QPointer<Worker> worker = Worker::start(
        nullptr,
        [&, job](WorkerToken& token) {
            QEventLoop loop;
            // Only a quit that never comes lets this end the wait.
            QTimer::singleShot(kNeverMs, &loop, [&] {
                endedByItsOwnTimer = true;
                loop.quit();
            });
            job.wait(token, loop, silentServer, blocking);
            returned = true;
        },
        [&doneCalled] { doneCalled = true; });
    ASSERT_TRUE(blocking.try_acquire_for(std::chrono::milliseconds(kNeverMs)));

    Worker::cancelAndJoinAll();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(endedByItsOwnTimer) << "the cancel did not end the job's loop";
    EXPECT_TRUE(worker.isNull()) << "a joined worker is deleted";
    testsupport::settle();
    EXPECT_FALSE(doneCalled);
}

INSTANTIATE_TEST_SUITE_P(Jobs, WorkerBlockedJobTest, ::testing::ValuesIn(kBlockedJobs),
                         [](const ::testing::TestParamInfo<BlockedJob>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WorkerTest, TheQuitWaitsForWhatJobsStartedAndForThePools) {
    // Declared before the pool: the pool's threads end, and write these, as late as its end.
    std::atomic<int> poolJobsReturned = 0;
    std::atomic<int> poolThreadsEnded = 0;
    std::atomic<bool> firstCancelled = false;
    std::atomic<bool> secondReturned = false;
    QThreadPool ownPool;
    // Its threads would otherwise stay until the pool goes: only a join ends them sooner.
    ownPool.setExpiryTimeout(-1);
    Worker::joinAtQuit(&ownPool);
    Worker::start(nullptr, [&](WorkerToken& token) {
        firstCancelled = spinUntilCancelled(token);
        // Started while the quit joins this one: it is cancelled and joined as well.
        Worker::start(nullptr, [&](WorkerToken& second) {
            static_cast<void>(spinUntilCancelled(second));
            secondReturned = true;
        });
    });
    // Pool jobs have no cancel: they run on once the quit began. A joined pool has no threads
    // left, so a pool the quit forgot shows by its thread, however fast its job was.
    const auto poolJob = [&] {
        QObject::connect(QThread::currentThread(), &QThread::finished, [&] { ++poolThreadsEnded; });
        const QDeadlineTimer deadline(kNeverMs);
        while (!firstCancelled && !deadline.hasExpired()) {
            QThread::yieldCurrentThread();
        }
        ++poolJobsReturned;
    };
    ownPool.start(poolJob);
    QThreadPool::globalInstance()->start(poolJob);

    Worker::cancelAndJoinAll();
    EXPECT_TRUE(firstCancelled);
    EXPECT_TRUE(secondReturned);
    EXPECT_EQ(poolJobsReturned, 2);
    EXPECT_EQ(poolThreadsEnded, 2) << "a pool's threads outlived the quit";
}

// What a done captured may hold the last reference to something whose end stops the worker, as
// a picture stops its own loader: the worker must still be whole when that happens.
struct StopsItsWorkerOnItsEnd {
    QPointer<Worker> worker;
    bool* stopped = nullptr;
    ~StopsItsWorkerOnItsEnd() {
        if (worker) {
            worker->cancel();
            worker->wait();
            static_cast<void>(worker->isFinished());
            *stopped = true;
        }
    }
};

// The ways a worker ends before its done ran.
struct WorkerEnd {
    const char* name;
    void (*end)(Worker& worker);
};

const WorkerEnd kWorkerEnds[] = {
    {"TheQuit", [](Worker&) { Worker::cancelAndJoinAll(); }},
    {"ACancel", [](Worker& worker) { worker.cancel(); }},
};

class WorkerEndTest : public testsupport::PlatformTest,
                      public ::testing::WithParamInterface<WorkerEnd> {};

TEST_P(WorkerEndTest, WhatDoneHeldMayStopTheWorkerAsItGoes) {
    bool stopped = false;
    auto held = std::make_shared<StopsItsWorkerOnItsEnd>();
    held->stopped = &stopped;
    bool doneCalled = false;
    QPointer<Worker> worker = Worker::start(
        nullptr, [](WorkerToken& token) { static_cast<void>(spinUntilCancelled(token)); },
        [held, &doneCalled] { doneCalled = true; });
    held->worker = worker;
    held.reset();  // done holds the last reference

    GetParam().end(*worker);
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.isNull(); }, kNeverMs));
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(doneCalled);
}

INSTANTIATE_TEST_SUITE_P(Ends, WorkerEndTest, ::testing::ValuesIn(kWorkerEnds),
                         [](const ::testing::TestParamInfo<WorkerEnd>& info) {
                             return std::string(info.param.name);
                         });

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
