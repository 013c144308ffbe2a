#include "platform/core/Worker.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace platform {
namespace {

// Every worker whose job was started and that was not deleted yet, and the pools joined at quit.
struct Registry {
    std::mutex mutex;
    std::vector<Worker*> workers;
    QList<QPointer<QThreadPool>> pools;
};

Registry& registry() {
    // Never destroyed: a worker may still go after the statics do.
    static Registry* const instance = new Registry;
    return *instance;
}

}  // namespace

bool WorkerToken::isCancelled() const {
    return m_thread->isInterruptionRequested();
}

Worker::Worker(QObject* context, std::function<void()> done)
    : m_context(context), m_hasContext(context != nullptr), m_done(std::move(done)) {}

Worker* Worker::start(QObject* context, Job job, std::function<void()> done) {
    auto* worker = new Worker(context, std::move(done));
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // done must run on the main thread even when the job was started from another thread.
        worker->moveToThread(app->thread());
    }
    worker->m_thread = QThread::create([job = std::move(job)] {
        WorkerToken token(QThread::currentThread());
        job(token);
    });
    // Queued to the worker object's (main) thread, since finished is emitted by the job's thread.
    connect(worker->m_thread, &QThread::finished, worker, &Worker::jobReturned);
    if (context) {
        connect(context, &QObject::destroyed, worker, [worker] { worker->cancel(); });
    }
    // Started and made known at one stroke: whoever joins the workers finds none yet to start,
    // and none that is already gone.
    Registry& known = registry();
    const std::lock_guard lock(known.mutex);
    worker->m_thread->start();
    known.workers.push_back(worker);
    return worker;
}

Worker::~Worker() {
    // What done captured goes first, while this worker is whole: its destructors may still stop
    // this worker (a picture whose loader it is), and the thread must be there for that.
    std::function<void()> done;
    done.swap(m_done);
    done = nullptr;
    {
        Registry& known = registry();
        const std::lock_guard lock(known.mutex);
        known.workers.erase(std::remove(known.workers.begin(), known.workers.end(), this),
                            known.workers.end());
    }
    if (!m_returned && !m_thread->isFinished()) {
        // Only reachable when someone deletes a running worker; joining beats a crash.
        log(QStringLiteral("Error: a running worker was deleted; waiting for its job"));
        m_thread->requestInterruption();
    }
    // Also after the job returned: the thread may still be finishing the emission of finished.
    // Whatever still reaches this worker while its thread goes finds none.
    QThread* const thread = std::exchange(m_thread, nullptr);
    thread->wait();
    delete thread;
}

void Worker::cancel() {
    m_cancelled = true;
    if (!m_thread) {
        return;
    }
    m_thread->requestInterruption();
    // Ends the job's event loop, if it runs one (a blocking request waiting for its answer), and
    // makes one it starts later return at once.
    m_thread->quit();
}

void Worker::wait() {
    if (m_thread) {
        m_thread->wait();
    }
}

bool Worker::isFinished() const {
    return !m_thread || m_thread->isFinished();
}

void Worker::jobReturned() {
    m_returned = true;
    const bool contextAlive = !m_hasContext || m_context;
    if (!m_cancelled && contextAlive && m_done) {
        m_done();
    }
    m_done = nullptr;  // release what done captured now, not at deletion
    deleteLater();
}

void Worker::cancelAndJoinAll() {
    Registry& known = registry();
    // A job may start workers or give a pool work until it returns: again until a round found
    // nothing running.
    for (bool ran = true; ran;) {
        ran = false;
        std::vector<Worker*> workers;
        QList<QPointer<QThreadPool>> pools;
        {
            const std::lock_guard lock(known.mutex);
            workers = known.workers;
            pools = known.pools;
        }
        for (Worker* worker : workers) {
            ran = ran || !worker->isFinished();
            worker->cancel();
        }
        // Only this thread deletes workers, so none of these went meanwhile.
        for (Worker* worker : workers) {
            worker->wait();
            delete worker;
        }
        // The global pool last: the other jobs may hand it work.
        pools.append(QThreadPool::globalInstance());
        // Also when idle: the wait ends the pool's threads, which must not outlive the application
        // object either.
        for (const QPointer<QThreadPool>& pool : std::as_const(pools)) {
            if (pool) {
                ran = ran || pool->activeThreadCount() > 0;
                pool->waitForDone();
            }
        }
    }
}

void Worker::joinAtQuit(QThreadPool* pool) {
    Registry& known = registry();
    const std::lock_guard lock(known.mutex);
    known.pools.removeAll(nullptr);
    known.pools.append(pool);
}

void runOnMainThread(QObject* context, std::function<void()> fn) {
    QObject* target = context ? context : QCoreApplication::instance();
    if (!target) {
        log(QStringLiteral("Error: runOnMainThread needs a context or an application object"));
        return;
    }
    QMetaObject::invokeMethod(target, std::move(fn), Qt::QueuedConnection);
}

}  // namespace platform
