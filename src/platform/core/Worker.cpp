#include "platform/core/Worker.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/core/Log.h"

namespace platform {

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
        connect(context, &QObject::destroyed, worker,
                [worker] { worker->m_thread->requestInterruption(); });
    }
    worker->m_thread->start();
    return worker;
}

Worker::~Worker() {
    if (!m_returned) {
        // Only reachable when someone deletes a running worker; joining beats a crash.
        log(QStringLiteral("Error: a running worker was deleted; waiting for its job"));
        m_thread->requestInterruption();
    }
    // Also after the job returned: the thread may still be finishing the emission of finished.
    m_thread->wait();
    delete m_thread;
}

void Worker::cancel() {
    m_cancelled = true;
    m_thread->requestInterruption();
}

void Worker::wait() {
    m_thread->wait();
}

bool Worker::isFinished() const {
    return m_thread->isFinished();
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

void runOnMainThread(QObject* context, std::function<void()> fn) {
    QObject* target = context ? context : QCoreApplication::instance();
    if (!target) {
        log(QStringLiteral("Error: runOnMainThread needs a context or an application object"));
        return;
    }
    QMetaObject::invokeMethod(target, std::move(fn), Qt::QueuedConnection);
}

}  // namespace platform
