// Holds every worker of the pool of outside pictures until a 20 ms timer of the main thread has
// fired three times, so that a decode asked meanwhile ends only after the main thread has turned:
// a caller that decodes on the main thread, or waits for the pool without turning its run loop,
// sees no tick go by. The workers go on at release() or the end.
#pragma once

#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

#include "platform/services/OutsidePicture.h"

namespace testsupport {

class TickHeldDecoders {
public:
    TickHeldDecoders() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
        m_timer.start();
        using platform::OutsidePicture;
        for (int i = 0; i < OutsidePicture::kMaxDecodesAtOnce; ++i) {
            OutsidePicture::decoders().start([this] {
                while (m_ticks < 3 && !m_stop) {
                    QThread::msleep(5);
                }
            });
        }
    }
    ~TickHeldDecoders() { release(); }
    TickHeldDecoders(const TickHeldDecoders&) = delete;
    TickHeldDecoders& operator=(const TickHeldDecoders&) = delete;

    // The main thread's timer ticks so far.
    [[nodiscard]] int ticks() const { return m_ticks; }
    // Lets the workers go and waits until the pool has nothing left to do.
    void release() {
        m_stop = true;
        platform::OutsidePicture::decoders().waitForDone();
    }

private:
    std::atomic<int> m_ticks = 0;
    std::atomic<bool> m_stop = false;
    QTimer m_timer;
};

}  // namespace testsupport
