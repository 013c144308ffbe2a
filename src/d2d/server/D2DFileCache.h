// The bytes of small files of the document root, kept by one worker thread so that a picture
// asked for again and again is not read from disk each time. Every lookup checks the file (size,
// modification time, inode) and reads it again when it changed. Bounded: files up to
// kMaxFileBytes, kMaxTotalBytes in all (the oldest entries go first). One thread only.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class D2DFileCache {
public:
    static constexpr qint64 kMaxFileBytes = qint64(1) << 20;
    static constexpr qint64 kMaxTotalBytes = qint64(32) << 20;

    // The file's bytes; std::nullopt when it cannot be read or is larger than kMaxFileBytes.
    std::optional<QByteArray> contents(const QString& path);

private:
    struct Entry {
        QByteArray bytes;
        qint64 size = 0;
        qint64 modified = 0;
        quint64 inode = 0;
    };

    QHash<QString, Entry> m_entries;
    QList<QString> m_order;  // oldest first
    qint64 m_total = 0;
};
