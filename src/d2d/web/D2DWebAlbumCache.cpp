/*
 * Implements the cache that worker threads read: each note checks under the write lock that the
 * generation its caller read before querying the store is still current, and the first note of a
 * new generation discards all older entries. Reads take the shared lock and answer nothing once
 * the generation has moved, so old entries are never served, even before they are cleared.
 */
#include "d2d/web/D2DWebAlbumCache.h"

#include "shell/storage/SqliteWrapper.h"

using platform::HttpResponse;

quint64 D2DWebAlbumCache::generation() const {
    // Both only grow, so their sum changes whenever either does.
    return m_store.changeCount() + m_cleared.load(std::memory_order_acquire);
}

// Both checks run under the write lock, so no reader sees a half-switched set of entries.
bool D2DWebAlbumCache::mayNoteLocked(quint64 generation) {
    if (generation != this->generation()) {
        return false;
    }
    if (generation != m_generation) {
        m_photos.clear();
        m_pages.clear();
        m_generation = generation;
    }
    return true;
}

void D2DWebAlbumCache::notePhotoFile(quint64 generation, int photoID, int rendition,
                                     const std::optional<QString>& file) {
    const QWriteLocker lock(&m_lock);
    if (mayNoteLocked(generation)) {
        m_photos.insert(photoKey(photoID, rendition), file);
    }
}

void D2DWebAlbumCache::notePage(quint64 generation, int albumID, const QByteArray& page) {
    const QWriteLocker lock(&m_lock);
    if (mayNoteLocked(generation)) {
        m_pages.insert(albumID, page);
    }
}

// The counter is raised before the lock is taken, so a note whose generation was read before
// clear() fails its check even if it takes the lock afterwards.
void D2DWebAlbumCache::clear() {
    m_cleared.fetch_add(1, std::memory_order_acq_rel);
    const QWriteLocker lock(&m_lock);
    m_photos.clear();
    m_pages.clear();
}

D2DServerDelegate::Response D2DWebAlbumCache::photoResponse(int photoID, int rendition) {
    const QReadLocker lock(&m_lock);
    // Entries of an older generation stay in memory unused until the next note clears them.
    if (m_generation != generation()) {
        return std::nullopt;
    }
    const auto kept = m_photos.constFind(photoKey(photoID, rendition));
    if (kept == m_photos.cend()) {
        return std::nullopt;
    }
    return *kept ? HttpResponse::withFile(**kept) : HttpResponse::none();
}

D2DServerDelegate::Response D2DWebAlbumCache::photoHtmlResponse(int albumID) {
    const QReadLocker lock(&m_lock);
    if (m_generation != generation()) {
        return std::nullopt;
    }
    const auto kept = m_pages.constFind(albumID);
    if (kept == m_pages.cend()) {
        return std::nullopt;
    }
    return HttpResponse::withData(*kept);
}
