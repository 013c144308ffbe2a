/*
 * Makes thumbnails on a thread pool and delivers them to the main thread. thumbnail() records each
 * new path in m_loading and in Shared::wanted, then queues a job stamped with the current
 * generation. The job first checks that its path is still wanted, then decodes the picture and
 * posts finished back to the loader. finished accepts a result only if the generation still
 * matches and the path is still loading; it then caches the thumbnail or marks the path refused,
 * and emits thumbnailLoaded. Raising the generation makes every outstanding job stale at once,
 * while cancel drops one path.
 */
#include "platform/services/PhotoThumbnailLoader.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Worker.h"

namespace platform {
namespace {

// About 48 MB of thumbnails (cost in kilobytes).
constexpr int kCacheKilobytes = 48 * 1024;
// Decoding is memory-bound past a few threads.
constexpr int kMaxJobs = 4;

int costOf(const QImage& image) {
    // Cost is in kilobytes and at least 1: a 150 x 150 ARGB32 thumbnail of 90000 bytes costs 87.
    return std::max<int>(1, int(image.sizeInBytes() / 1024));
}

}  // namespace

struct PhotoThumbnailLoader::Shared {
    std::atomic<quint64> generation{0};
    QMutex mutex;
    QSet<QString> wanted;  // guarded by mutex

    bool isWanted(const QString& path, quint64 startedIn) {
        // A generation change means cancelAll or the destructor ran, which is decided without
        // taking the lock.
        if (generation.load() != startedIn) {
            return false;
        }
        const QMutexLocker lock(&mutex);
        return wanted.contains(path);
    }
};

PhotoThumbnailLoader::PhotoThumbnailLoader(PhotoLibrary::Decoder decoder, int pixelSide,
                                           QObject* parent)
    : QObject(parent),
      m_decoder(decoder ? std::move(decoder) : PhotoLibrary::Decoder(&PhotoLibrary::decodeWithQt)),
      m_pixelSide(std::max(1, pixelSide)),
      m_shared(std::make_shared<Shared>()),
      m_cache(kCacheKilobytes) {
    // Between 1 and 4 threads, whatever the machine reports.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kMaxJobs));
    Worker::joinAtQuit(&m_pool);
}

PhotoThumbnailLoader::~PhotoThumbnailLoader() {
    // No job may outlive the loader: queued ones are dropped, running ones finish first (their
    // results, posted to a deleted loader, are discarded by Qt).
    ++m_shared->generation;
    m_pool.clear();
    m_pool.waitForDone();
}

QImage PhotoThumbnailLoader::thumbnail(const QString& path) {
    if (const QImage* cached = m_cache.object(path)) {
        return *cached;
    }
    // A path already loading or refused gets no second job; m_refused is never cleared, so a
    // refused picture is not retried while this loader lives.
    if (m_loading.contains(path) || m_refused.contains(path) || path.isEmpty()) {
        return {};
    }
    m_loading.insert(path);
    {
        const QMutexLocker lock(&m_shared->mutex);
        m_shared->wanted.insert(path);
    }
    // The generation at request time goes with the job and with its result, so either can be
    // recognised as stale.
    const quint64 generation = m_shared->generation.load();
    // These copies let the job read no loader member off the main thread; `this` serves only as
    // the context of the queued call.
    const std::shared_ptr<Shared> shared = m_shared;
    const PhotoLibrary::Decoder decoder = m_decoder;
    const int side = m_pixelSide;
    m_pool.start(
        [this, shared, decoder, side, path, generation] {
            if (!shared->isWanted(path, generation)) {
                return;
            }
            QImage result;
            QString why;
            // The bounds are checked before any decoding, and the decoder is asked for side x side
            // at least, so it can decode small.
            if (PhotoLibrary::checkedPictureSize(path, &why)) {
                result = squareThumbnail(decoder(path, QSize(side, side)), side);
            }
            if (result.isNull()) {
                log(QStringLiteral("No thumbnail for %1: %2")
                        .arg(path, why.isEmpty() ? QStringLiteral("not decodable") : why));
            }
            // A queued call runs finished on the loader's thread, never on the worker.
            QMetaObject::invokeMethod(
                this, [this, path, generation, result] { finished(path, generation, result); },
                Qt::QueuedConnection);
        },
        ++m_priority);  // the newest request first
    return {};
}

PhotoThumbnailLoader::State PhotoThumbnailLoader::state(const QString& path) const {
    if (m_cache.contains(path)) {
        return State::Loaded;
    }
    if (m_refused.contains(path)) {
        return State::Refused;
    }
    return m_loading.contains(path) ? State::Loading : State::Absent;
}

void PhotoThumbnailLoader::cancel(const QString& path) {
    // A job that is already running is not stopped; its result is dropped in finished because the
    // path has left m_loading.
    m_loading.remove(path);
    const QMutexLocker lock(&m_shared->mutex);
    m_shared->wanted.remove(path);
}

void PhotoThumbnailLoader::cancelAll() {
    // Raising the generation makes every queued job and every result already posted stale.
    ++m_shared->generation;
    m_pool.clear();
    m_loading.clear();
    const QMutexLocker lock(&m_shared->mutex);
    m_shared->wanted.clear();
}

void PhotoThumbnailLoader::waitForJobs() {
    m_pool.waitForDone();
}

void PhotoThumbnailLoader::finished(const QString& path, quint64 generation,
                                    const QImage& thumbnail) {
    // If a path is cancelled and asked for again before the old result arrives, the first result
    // of the same picture is taken and the later one finds the path gone.
    if (generation != m_shared->generation.load() || !m_loading.remove(path)) {
        return;  // cancelled meanwhile
    }
    {
        const QMutexLocker lock(&m_shared->mutex);
        m_shared->wanted.remove(path);
    }
    if (thumbnail.isNull()) {
        m_refused.insert(path);
    } else {
        // The cache owns the copy and may evict least-recently-used thumbnails to stay within its
        // cost; an image costing more than the whole cache is not kept.
        m_cache.insert(path, new QImage(thumbnail), costOf(thumbnail));
    }
    emit thumbnailLoaded(path);
}

QImage PhotoThumbnailLoader::squareThumbnail(const QImage& picture, int side) {
    if (picture.isNull() || side < 1) {
        return {};
    }
    // A 4000 x 3000 picture gives a 3000-pixel square at (500, 0).
    const int cut = std::min(picture.width(), picture.height());
    const QRect square((picture.width() - cut) / 2, (picture.height() - cut) / 2, cut, cut);
    // Qt's smooth scaling averages every source pixel, which a painter's bilinear draw skips.
    return picture.copy(square)
        .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace platform
