// Background jobs: stand in for the phone's detached threads whose results are performed on the
// main thread. Worker::start runs a job on a new QThread; when the job returns, `done` runs on
// the main thread, unless the worker was cancelled or its context object died meanwhile. Then
// the worker deletes itself, so keep it in a QPointer<Worker>, never in a plain pointer.
//
//     QPointer<Worker> loader = Worker::start(this, [result](WorkerToken& token) {
//         while (!token.isCancelled() && ...) { ... }   // no QObject of the main thread here
//     }, [this, result] { show(*result); });
//
// Cancelling only asks: the job ends early only if it checks token.isCancelled(). A dead
// context also asks the job to stop. A cancel also ends an event loop the job runs (a blocking
// request's), and one it starts later returns at once. Not provided: thread pools, priorities,
// progress reports.
//
// No thread may use Qt once the application object is gone, so every worker is known here:
// cancelAndJoinAll() ends them all, with the thread pools that run jobs of the application's
// (the global one, and those handed to joinAtQuit), before the application object goes.
#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

class QThread;
class QThreadPool;

namespace platform {

class WorkerToken {
public:
    // True once the worker was cancelled or its context died. Safe from the job's thread.
    [[nodiscard]] bool isCancelled() const;

private:
    friend class Worker;
    explicit WorkerToken(const QThread* thread) : m_thread(thread) {}
    const QThread* m_thread;
};

class Worker : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(WorkerToken& token)>;

    // A null context means "no owner": done then always runs unless cancelled.
    static Worker* start(QObject* context, Job job, std::function<void()> done = {});

    void cancel();  // done will not run; the job sees isCancelled(). Any thread.
    void wait();    // blocks until the job has returned (shutdown, tests)
    [[nodiscard]] bool isFinished() const;  // the job has returned (done may still be due)

    // The application's end: cancels every worker, waits until each job has returned (and the
    // workers those jobs started), deletes the workers (no done runs), then waits for the jobs of
    // the pools and ends their threads. Main thread, never from a done; the program calls it once,
    // just before its application object goes. Workers started afterwards run as usual.
    static void cancelAndJoinAll();
    // A pool of one's own whose jobs must end before the application object does (one that lives
    // as long as the process). Forgotten when the pool is destroyed, which must then happen on
    // the main thread or in a job that cancelAndJoinAll waits for.
    static void joinAtQuit(QThreadPool* pool);

    ~Worker() override;

private:
    Worker(QObject* context, std::function<void()> done);
    void jobReturned();

    QThread* m_thread = nullptr;  // owned; null once the worker is going
    QPointer<QObject> m_context;
    bool m_hasContext = false;
    std::atomic<bool> m_cancelled = false;
    bool m_returned = false;  // jobReturned ran
    std::function<void()> m_done;
};

// Runs fn later on the thread of context (the main thread for screens); dropped when context
// dies first. A null context means the application object.
void runOnMainThread(QObject* context, std::function<void()> fn);

}  // namespace platform
