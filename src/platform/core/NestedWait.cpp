#include "platform/core/NestedWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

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
    if (QCoreApplication::instance() == nullptr) {
        // No event loop runs without the application object: its finish() would never be heard.
        std::unique_lock lock(m_mutex);
        const auto finished = [this] { return m_finished; };
        if (msec < 0) {
            m_finishing.wait(lock, finished);
        } else {
            m_finishing.wait_for(lock, std::chrono::milliseconds(msec), finished);
        }
        return;
    }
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
    m_finishing.notify_all();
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
