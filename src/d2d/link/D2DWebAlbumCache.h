// The web album's answers that the server's worker threads may give without the main thread:
// the album pages and which file (or none) serves each photo in each rendition, as the main
// thread worked them out. Every entry is noted with the album store's version read before it was
// worked out, and is dropped as soon as the store changed since: the version is the database's
// data_version on a read-only connection of this cache's own, which changes with every commit of
// any other connection. Without that connection (or while the database is busy) nothing is
// answered here and the main thread decides, as it would without the cache. Any thread.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

#include "d2d/server/D2DServerDelegate.h"
#include "shell/storage/SqliteWrapper.h"

class D2DWebAlbumCache : public D2DWorkerResponder {
public:
    // Reads the store at `databasePath` from now on (main thread: whenever the path may change);
    // a new path drops everything kept.
    void useDatabase(const QString& databasePath);
    // The store's version now; std::nullopt when it cannot be read.
    std::optional<qint64> version();

    // What is kept, valid for the store as it is now.
    std::optional<std::optional<QString>> photoFile(int photoID, int rendition);
    std::optional<QByteArray> page(int albumID);
    // Keeps what was worked out from the store at `version`; nothing when it changed since.
    void notePhotoFile(std::optional<qint64> version, int photoID, int rendition,
                       const std::optional<QString>& file);
    void notePage(std::optional<qint64> version, int albumID, const QByteArray& page);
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
    // Under the lock: reads the version and drops what was kept when it changed.
    std::optional<qint64> refreshLocked();

    QMutex m_mutex;
    SqliteWrapper m_connection;
    QString m_path;
    std::optional<qint64> m_version;
    QHash<qint64, std::optional<QString>> m_photos;  // by photo and rendition: its file, or none
    QHash<int, QByteArray> m_pages;                  // by album
};
