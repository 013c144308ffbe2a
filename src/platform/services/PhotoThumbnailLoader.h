// PhotoThumbnailLoader: the library picker's thumbnails, made in the background. Each picture is
// checked against the library's bounds, decoded with the picker's decoder no larger than needed
// and cut to a square of `pixelSide` pixels (aspect fill). Finished thumbnails are kept in a cache
// bounded by memory; the newest request is served first, so the rows on screen come before rows
// scrolled past.
//
// Results reach the main thread as `thumbnailLoaded`. `cancelAll` forgets every request: what a
// worker finishes afterwards is dropped, so a closed picker hears nothing. Deleting the loader
// waits for the jobs that already run. Main thread only, apart from the decoding jobs.
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

#include "platform/services/PhotoLibrary.h"

namespace platform {

class PhotoThumbnailLoader : public QObject {
    Q_OBJECT
public:
    enum class State { Absent, Loading, Loaded, Refused };

    PhotoThumbnailLoader(PhotoLibrary::Decoder decoder, int pixelSide, QObject* parent = nullptr);
    ~PhotoThumbnailLoader() override;

    // The thumbnail, or a null image while it loads (the load starts here) or when the picture
    // was refused.
    [[nodiscard]] QImage thumbnail(const QString& path);
    [[nodiscard]] State state(const QString& path) const;
    // The picture is no longer wanted; a job that has not started skips it.
    void cancel(const QString& path);
    // Forgets every request and every late result; the cache stays.
    void cancelAll();
    // Waits until no job runs (tests and benchmarks).
    void waitForJobs();

    // Cuts the picture to a centred square and scales it to `side` pixels.
    [[nodiscard]] static QImage squareThumbnail(const QImage& picture, int side);

signals:
    void thumbnailLoaded(const QString& path);

private:
    // What the jobs share with the loader: the generation they were started in and the paths
    // still wanted.
    struct Shared;

    void finished(const QString& path, quint64 generation, const QImage& thumbnail);

    PhotoLibrary::Decoder m_decoder;
    int m_pixelSide;
    QThreadPool m_pool;
    std::shared_ptr<Shared> m_shared;
    QCache<QString, QImage> m_cache;
    QSet<QString> m_loading;
    QSet<QString> m_refused;
    int m_priority = 0;
};

}  // namespace platform
