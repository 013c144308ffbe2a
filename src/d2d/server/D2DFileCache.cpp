/*
 * Keeps whole small regular files, and paths resolved under one root, in memory behind one mutex.
 * `contents` stats the file and returns kept bytes only while size, modification time and inode
 * all match; otherwise it reads the file again. A path is kept only from its second read, so files
 * read once never push others out. `keep` drops the oldest kept path first. Resolutions last a
 * fixed lifetime and all go when the root changes.
 */
#include "d2d/server/D2DFileCache.h"

#include <QFile>

#include <sys/stat.h>

#include "d2d/server/D2DRouting.h"

std::optional<QByteArray> D2DFileCache::contents(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > kMaxFileBytes) {
        return std::nullopt;
    }
    // Nanoseconds: 5 s and 20 ns gives 5000000020, so a rewrite within the same second still
    // differs.
    const qint64 modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    bool firstRead = false;
    {
        const QMutexLocker lock(&m_lock);
        const auto found = m_entries.constFind(path);
        if (found != m_entries.constEnd() && found->size == info.st_size &&
            found->modified == modified && found->inode == info.st_ino) {
            return found->bytes;
        }
        // Only a path neither kept nor seen counts as a first read; a seen path read again gets
        // kept.
        if (found == m_entries.constEnd() && !m_seen.contains(path)) {
            if (m_seen.size() >= kMaxSeen) {
                m_seen.clear();  // many different files: begin again
            }
            m_seen.insert(path);
            firstRead = true;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // A size other than the stat's means the file changed between the stat and the read.
    if (firstRead || bytes.size() != info.st_size) {
        return bytes;  // kept from the second read on; changing while read: keep nothing
    }
    keep(path, {bytes, info.st_size, modified, quint64(info.st_ino)});
    return bytes;
}

qint64 D2DFileCache::keptBytes() {
    const QMutexLocker lock(&m_lock);
    return m_total;
}

void D2DFileCache::keep(const QString& path, const Entry& entry) {
    const QMutexLocker lock(&m_lock);
    if (const auto found = m_entries.constFind(path); found != m_entries.constEnd()) {
        m_total -= found->bytes.size();
        m_entries.erase(found);
        m_order.removeOne(path);
    }
    // Order is insertion order (hits do not move a path), and the loop stops once nothing is left,
    // so one entry is still inserted even if it alone passes the total.
    while (!m_order.isEmpty() && m_total + entry.bytes.size() > kMaxTotalBytes) {
        m_total -= m_entries.take(m_order.takeFirst()).bytes.size();
    }
    m_entries.insert(path, entry);
    m_order.append(path);
    m_total += entry.bytes.size();
}

std::optional<QString> D2DFileCache::resolveInsideRoot(const QString& canonicalRoot,
                                                       const QByteArray& targetPath) {
    const auto now = std::chrono::steady_clock::now();
    {
        const QMutexLocker lock(&m_lock);
        if (canonicalRoot != m_resolvedRoot) {
            m_resolutions.clear();
            m_resolvedRoot = canonicalRoot;
        }
        const auto found = m_resolutions.constFind(targetPath);
        if (found != m_resolutions.constEnd() && now < found->until) {
            return found->path;
        }
    }
    // Resolved outside the lock: other lookups go on meanwhile, so the root is checked again
    // below.
    auto resolved = D2DRouting::resolveInsideRoot(canonicalRoot, targetPath);
    const QMutexLocker lock(&m_lock);
    if (canonicalRoot != m_resolvedRoot) {
        return resolved;  // another root meanwhile: keep nothing of this one
    }
    if (!resolved) {
        // Failures are not kept, and any earlier success for the path goes.
        m_resolutions.remove(targetPath);
        return resolved;
    }
    if (m_resolutions.size() >= kMaxResolutions) {
        m_resolutions.clear();  // many different paths: begin again
    }
    m_resolutions.insert(targetPath, {*resolved, now + kResolutionLifetime});
    return resolved;
}
