// What the server's worker threads keep of the document root between requests, shared by all of
// them so that a file one worker read is not read again by the next:
//   - the bytes of small files asked for a second time, so that a picture asked for again and
//     again is not read from disk each time. A file's first read is served and not kept: keeping
//     every picture of a first visit grew the heap by a fresh page for each, which made a
//     browser's first visit of an album twice as slow as its next (bench/D2DWebAlbumBench).
//     Every lookup checks the file (size, modification time, inode) and reads it again when it
//     changed. Bounded: files up to kMaxFileBytes, kMaxTotalBytes in all (the oldest entries go
//     first), at most kMaxSeen paths remembered as read once. Larger files are sent from the
//     disk without copying.
//   - where request paths lead (D2DRouting::resolveInsideRoot), for kResolutionLifetime, so the
//     folders above a file are not looked up again for every request. Only paths found inside
//     the root are kept (at most kMaxResolutions); a change of the folders shows after the
//     lifetime at the latest.
// Any thread: lookups and entries are under one lock, files are read outside it.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

class D2DFileCache {
public:
    static constexpr qint64 kMaxFileBytes = qint64(1) << 20;
    static constexpr qint64 kMaxTotalBytes = qint64(32) << 20;
    static constexpr int kMaxSeen = 4096;

    static constexpr std::chrono::milliseconds kResolutionLifetime{1000};
    static constexpr int kMaxResolutions = 4096;

    // The file's bytes; std::nullopt when it cannot be read or is larger than kMaxFileBytes.
    std::optional<QByteArray> contents(const QString& path);
    // The bytes kept now.
    qint64 keptBytes();

    // D2DRouting::resolveInsideRoot, remembered.
    [[nodiscard]] std::optional<QString> resolveInsideRoot(const QString& canonicalRoot,
                                                           const QByteArray& targetPath);

private:
    struct Entry {
        QByteArray bytes;
        qint64 size = 0;
        qint64 modified = 0;
        quint64 inode = 0;
    };

    struct Resolution {
        QString path;
        std::chrono::steady_clock::time_point until;
    };

    // Keeps `entry` for `path`, the oldest entries making room.
    void keep(const QString& path, const Entry& entry);

    QMutex m_lock;
    QHash<QString, Entry> m_entries;
    QSet<QString> m_seen;    // read once, not kept
    QList<QString> m_order;  // oldest first
    qint64 m_total = 0;
    QString m_resolvedRoot;
    QHash<QByteArray, Resolution> m_resolutions;  // by request path
};
