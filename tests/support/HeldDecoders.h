// Holds every worker of the pool of outside pictures from its making until release() or its end,
// so that what is asked of the pool meanwhile waits in its queue.
#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include "platform/services/OutsidePicture.h"

namespace testsupport {

class HeldDecoders {
public:
    HeldDecoders() {
        using platform::OutsidePicture;
        for (int i = 0; i < OutsidePicture::kMaxDecodesAtOnce; ++i) {
            OutsidePicture::decoders().start([this] {
                m_held.release();
                m_release.acquire();
            });
        }
        m_held.acquire(OutsidePicture::kMaxDecodesAtOnce);
    }
    ~HeldDecoders() { release(); }
    HeldDecoders(const HeldDecoders&) = delete;
    HeldDecoders& operator=(const HeldDecoders&) = delete;

    // Lets the workers go on; once only.
    void release() {
        if (!m_released) {
            m_released = true;
            m_release.release(platform::OutsidePicture::kMaxDecodesAtOnce);
        }
    }

private:
    QSemaphore m_held;
    QSemaphore m_release;
    bool m_released = false;
};

}  // namespace testsupport
