#include "d2d/link/D2DWebAlbumCache.h"

#include <QMutexLocker>

using platform::HttpResponse;

void D2DWebAlbumCache::useDatabase(const QString& databasePath) {
    const QMutexLocker lock(&m_mutex);
    // The same path returns early, so calling this whenever the path may change keeps what is
    // cached.
    if (databasePath == m_path) {
        return;
    }
    m_path = databasePath;
    // With m_version reset, the next refresh counts whatever version it reads as a change.
    m_version.reset();
    m_photos.clear();
    m_pages.clear();
    m_connection.close();
    // An empty path opens no connection; when opening fails the connection stays closed as well.
    if (!databasePath.isEmpty() &&
        m_connection.open(databasePath, SqliteWrapper::OpenMode::ReadOnly)) {
        // A busy database is no reason to wait: the main thread answers meanwhile.
        m_connection.setBusyRetryTimeout(0);
    }
}

std::optional<qint64> D2DWebAlbumCache::refreshLocked() {
    std::optional<qint64> now;
    if (!m_connection.filePath().isEmpty()) {
        const auto rows = m_connection.executeQuery(QStringLiteral("PRAGMA data_version"));
        if (rows && !rows->isEmpty()) {
            now = rows->first().value(QStringLiteral("data_version")).toLongLong();
        }
    }
    // A missing version clears too, so nothing survives an unreadable store; for example versions
    // 5 then 5 keep the maps, 5 then 6 clear them.
    if (!now || now != m_version) {
        m_photos.clear();
        m_pages.clear();
        m_version = now;
    }
    return now;
}

std::optional<qint64> D2DWebAlbumCache::version() {
    const QMutexLocker lock(&m_mutex);
    return refreshLocked();
}

std::optional<std::optional<QString>> D2DWebAlbumCache::photoFile(int photoID, int rendition) {
    const QMutexLocker lock(&m_mutex);
    // An unreadable version is a miss, and the maps were just cleared anyway.
    if (!refreshLocked()) {
        return std::nullopt;
    }
    const auto kept = m_photos.constFind(photoKey(photoID, rendition));
    if (kept == m_photos.cend()) {
        return std::nullopt;
    }
    return *kept;
}

std::optional<QByteArray> D2DWebAlbumCache::page(int albumID) {
    const QMutexLocker lock(&m_mutex);
    if (!refreshLocked()) {
        return std::nullopt;
    }
    const auto kept = m_pages.constFind(albumID);
    if (kept == m_pages.cend()) {
        return std::nullopt;
    }
    return *kept;
}

void D2DWebAlbumCache::notePhotoFile(std::optional<qint64> version, int photoID, int rendition,
                                     const std::optional<QString>& file) {
    const QMutexLocker lock(&m_mutex);
    // refreshLocked may clear the maps just before the insert; comparing its result with the
    // caller's version drops a note worked out at 5 once the store reads 6.
    if (version && refreshLocked() == version) {
        m_photos.insert(photoKey(photoID, rendition), file);
    }
}

void D2DWebAlbumCache::notePage(std::optional<qint64> version, int albumID,
                                const QByteArray& page) {
    const QMutexLocker lock(&m_mutex);
    if (version && refreshLocked() == version) {
        m_pages.insert(albumID, page);
    }
}

void D2DWebAlbumCache::clear() {
    const QMutexLocker lock(&m_mutex);
    m_photos.clear();
    m_pages.clear();
}

D2DServerDelegate::Response D2DWebAlbumCache::photoResponse(int photoID, int rendition) {
    const auto file = photoFile(photoID, rendition);
    if (!file) {
        return std::nullopt;
    }
    // The outer optional is hit or miss; an inner nullopt is a kept "no file", answered with
    // HttpResponse::none instead of being deferred.
    return *file ? HttpResponse::withFile(**file) : HttpResponse::none();
}

D2DServerDelegate::Response D2DWebAlbumCache::photoHtmlResponse(int albumID) {
    const auto kept = page(albumID);
    if (!kept) {
        return std::nullopt;
    }
    return HttpResponse::withData(*kept);
}
