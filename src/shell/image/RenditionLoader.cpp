/*
 * Runs one retrying image read on a worker: the job reloads the file until it gets a picture, the
 * time limit passes or the worker is cancelled, and the completion resets the loader's state
 * before passing the result to done.
 */
#include "shell/image/RenditionLoader.h"

#include <QElapsedTimer>
#include <QThread>

#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Worker.h"
#include "shell/image/ImageFiles.h"

namespace {
constexpr int kRetryIntervalMs = 10;
}

RenditionLoader::~RenditionLoader() {
    stop();
}

bool RenditionLoader::start(const QString& path, std::chrono::milliseconds timeLimit, Done done) {
    if (m_running) {
        return false;
    }
    // Shared so the job can write the picture and the completion can read it after the job ends.
    auto result = std::make_shared<QImage>();
    auto job = [path, timeLimit, result](platform::WorkerToken& token) {
        QElapsedTimer clock;
        clock.start();
        while (!token.isCancelled()) {
            *result = loadImageFromDocWithFullPath(path);
            // The limit is checked only after an attempt, so even a zero limit reads the file
            // once.
            if (!result->isNull() || clock.elapsed() >= timeLimit.count()) {
                return;
            }
            QThread::msleep(kRetryIntervalMs);
        }
    };
    m_running = true;
    m_worker = platform::Worker::start(
        nullptr, std::move(job), [this, path, result, done = std::move(done)] {
            m_running = false;
            m_worker = nullptr;
            if (result->isNull()) {
                platform::log(QStringLiteral("Error: gave up waiting for %1").arg(path));
            }
            done(*result);
        });
    return true;
}

void RenditionLoader::stop() {
    if (platform::Worker* worker = m_worker.data()) {
        worker->cancel();
        worker->wait();
    }
    m_worker = nullptr;
    m_running = false;
}
