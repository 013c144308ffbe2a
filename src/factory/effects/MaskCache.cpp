/*
 * A byte-bounded least-recently-used cache of masks: m_recent keeps entries in use order, m_index
 * maps each key to its list node, and m_bytes sums their sizes. Every public method takes m_mutex.
 */
#include "factory/effects/MaskCache.h"

#include <QMutexLocker>

MaskCache::MaskCache(qsizetype capacityBytes) : m_capacityBytes(capacityBytes) {}

QImage MaskCache::find(const QString& key) {
    const QMutexLocker lock(&m_mutex);
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd()) {
        return {};
    }
    // splice moves the node without invalidating iterators, so m_index stays correct.
    m_recent.splice(m_recent.begin(), m_recent, *found);
    return m_recent.front().second;
}

void MaskCache::insert(const QString& key, const QImage& mask) {
    const QMutexLocker lock(&m_mutex);
    if (const auto found = m_index.constFind(key); found != m_index.constEnd()) {
        // The old entry goes first, so a null or oversized replacement leaves the key empty.
        dropLocked(*found);
    }
    const qsizetype size = mask.sizeInBytes();
    if (mask.isNull() || size > m_capacityBytes) {
        return;
    }
    // Drops from the tail; e.g. capacity 10, held 8, new 4: drops until at most 6 remain.
    while (m_bytes + size > m_capacityBytes && !m_recent.empty()) {
        dropLocked(std::prev(m_recent.end()));
    }
    m_recent.emplace_front(key, mask);
    m_index.insert(key, m_recent.begin());
    m_bytes += size;
}

qsizetype MaskCache::bytes() const {
    const QMutexLocker lock(&m_mutex);
    return m_bytes;
}

qsizetype MaskCache::count() const {
    const QMutexLocker lock(&m_mutex);
    return static_cast<qsizetype>(m_recent.size());
}

// Caller must hold m_mutex.
void MaskCache::dropLocked(std::list<Entry>::iterator entry) {
    m_bytes -= entry->second.sizeInBytes();
    m_index.remove(entry->first);
    m_recent.erase(entry);
}
