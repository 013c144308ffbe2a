#include "platform/core/NestedWait.h"

#include <QEventLoop>
#include <QTimer>

namespace platform {

void NestedWait::wait() {
    run(-1);
}

bool NestedWait::wait(int msec) {
    run(msec);
    return isFinished();
}

void NestedWait::waitWithoutInput() {
    run(-1, Input::Held);
}

void NestedWait::run(int msec, Input input) {
    QEventLoop loop;
    {
        // Publishing the loop under the lock closes the gap between "not finished yet" and
        // "the loop can be told to quit".
        const std::lock_guard lock(m_mutex);
        if (m_finished) {
            return;
        }
        m_loop = &loop;
    }
    if (msec >= 0) {
        QTimer::singleShot(msec, &loop, &QEventLoop::quit);
    }
    loop.exec(input == Input::Held ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    const std::lock_guard lock(m_mutex);
    m_loop = nullptr;
}

void NestedWait::finish() {
    const std::lock_guard lock(m_mutex);
    m_finished = true;
    if (m_loop) {
        // Queued, so the quit also reaches a loop that has not started exec() yet, and works
        // from any thread.
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
}

bool NestedWait::isFinished() const {
    const std::lock_guard lock(m_mutex);
    return m_finished;
}

}  // namespace platform
