// MaskCache: the package masks the effects draw with, kept decoded while they are in use. It
// holds at most `capacityBytes` of pixels: adding a mask drops the least recently used ones until
// the rest fits, so previewing every mask effect in one session does not keep every mask (about
// 3 MB each at full size) for the rest of it. A mask larger than the whole capacity is not kept.
// A dropped mask a caller still holds lives on in that caller's QImage (implicit sharing).
//
// Safe to use from several threads at once (the effect thumbnails are made on a worker).
//
//   MaskCache cache(16 * 1024 * 1024);
//   QImage mask = cache.find(path);
//   if (mask.isNull()) { mask = load(path); cache.insert(path, mask); }
#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <list>
#include <utility>

class MaskCache {
public:
    explicit MaskCache(qsizetype capacityBytes);
    MaskCache(const MaskCache&) = delete;
    MaskCache& operator=(const MaskCache&) = delete;

    // The mask kept under `key`, now the most recently used; a null image when none is kept.
    [[nodiscard]] QImage find(const QString& key);
    // Keeps the mask as the most recently used one (replacing one of the same key). A null image
    // is not kept.
    void insert(const QString& key, const QImage& mask);

    qsizetype capacityBytes() const { return m_capacityBytes; }
    [[nodiscard]] qsizetype bytes() const;
    [[nodiscard]] qsizetype count() const;

private:
    using Entry = std::pair<QString, QImage>;

    void dropLocked(std::list<Entry>::iterator entry);

    const qsizetype m_capacityBytes;
    mutable QMutex m_mutex;
    std::list<Entry> m_recent;  // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    qsizetype m_bytes = 0;
};
