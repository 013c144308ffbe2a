// RenditionLoader: reads one rendition file on a worker, retrying every 10 ms while the file does
// not exist yet (an import may still be writing it), and hands the picture to the main thread.
// It gives up after a time limit instead of polling forever. One loader per rendition; it runs at
// most one worker at a time. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

namespace platform {
class Worker;
}

class RenditionLoader {
public:
    // Called on the main thread with the picture, or a null image when the loader gave up.
    using Done = std::function<void(const QImage& image)>;

    RenditionLoader() = default;
    ~RenditionLoader();
    RenditionLoader(const RenditionLoader&) = delete;
    RenditionLoader& operator=(const RenditionLoader&) = delete;

    // Starts reading path; false (nothing started) while a worker runs already.
    bool start(const QString& path, std::chrono::milliseconds timeLimit, Done done);
    // Cancels the worker and blocks until it has ended; done is then not called.
    void stop();
    bool isRunning() const { return m_running; }

private:
    QPointer<platform::Worker> m_worker;
    bool m_running = false;
};
