// The web album's answers that the server's worker threads may give without the main thread:
// the album pages and which file (or none) serves each photo in each rendition, as the main
// thread worked them out. Every entry is noted with the store's generation read before it was
// worked out and is answered only while the generation is unchanged: it grows with every commit
// through the album store's connection (the only one that writes it) and with every clear(), so
// a change of titles, order, locks or photos is seen by the next request, without a query. Any
// thread: workers read under a shared lock, the main thread writes.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QReadWriteLock>
#include <QString>

#include <atomic>
#include <optional>

#include "d2d/server/D2DServerDelegate.h"

class SqliteWrapper;

class D2DWebAlbumCache : public D2DWorkerResponder {
public:
    // `store` is the album store's connection; it outlives the cache.
    explicit D2DWebAlbumCache(const SqliteWrapper& store) : m_store(store) {}

    // Read before the store is: what is worked out from it is kept only under this generation.
    quint64 generation() const;
    // Keeps what was worked out from the store at `generation`; nothing when it changed since.
    void notePhotoFile(quint64 generation, int photoID, int rendition,
                       const std::optional<QString>& file);
    void notePage(quint64 generation, int albumID, const QByteArray& page);
    // Forgets everything, also what is being worked out now (the store changed in another way).
    void clear();

    Response photoResponse(int photoID, int rendition) override;
    Response photoHtmlResponse(int albumID) override;

    // One rendition number for each kind of file: 0 (working), 2 (icon), 1 (any other: preview).
    static int renditionKind(int rendition) {
        return rendition == 0 || rendition == 2 ? rendition : 1;
    }

private:
    static qint64 photoKey(int photoID, int rendition) {
        return qint64(photoID) * 4 + renditionKind(rendition);
    }
    // Under the write lock: begins a new generation's entries when `generation` is the current
    // one; false when the store changed since.
    bool mayNoteLocked(quint64 generation);

    const SqliteWrapper& m_store;
    std::atomic<quint64> m_cleared{0};
    mutable QReadWriteLock m_lock;
    quint64 m_generation = 0;                        // of the entries below
    QHash<qint64, std::optional<QString>> m_photos;  // by photo and rendition: its file, or none
    QHash<int, QByteArray> m_pages;                  // by album
};
