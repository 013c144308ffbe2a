// Spinning the run loop until a worker says stop: stands in for the phone idiom of running the
// current run loop in a loop until a flag is set. wait() runs a nested QEventLoop that keeps
// serving timers, input and queued calls until finish() is called. finish() may come from any
// thread and may come first: a wait() that starts after finish() returns at once.
//
// Waits nest like the call stack: an outer wait whose finish() came while an inner wait still
// runs returns when the inner one has returned. A wait also ends when the application quits.
// The object must outlive every finish() call. It does not time the work, nor block the thread but
// where no loop can run: without an application object (before it is made, after it has gone) a
// wait blocks its thread until finish() or the time given.
#pragma once

#include <condition_variable>
#include <mutex>

class QEventLoop;

namespace platform {

class NestedWait {
public:
    NestedWait() = default;
    NestedWait(const NestedWait&) = delete;
    NestedWait& operator=(const NestedWait&) = delete;

    void wait();
    // Like wait(), but the desktop's input (pointer, keys, wheel) is held back until the wait is
    // over, so nothing the user does runs in the middle of the caller's work.
    void waitWithoutInput();
    // Gives up after msec milliseconds; true when finish() was called.
    [[nodiscard]] bool wait(int msec);

    void finish();
    bool isFinished() const;

private:
    enum class Input { Served, Held };
    void run(int msec, Input input = Input::Served);

    mutable std::mutex m_mutex;
    std::condition_variable m_finishing;  // for a wait without an application object
    bool m_finished = false;
    QEventLoop* m_loop = nullptr;  // set while a wait runs; guarded by m_mutex
};

}  // namespace platform
