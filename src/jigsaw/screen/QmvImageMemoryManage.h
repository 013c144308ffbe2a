// QmvImageMemoryManage: the process's cache of small pictures read from files (the background
// picker's thumbnails), keyed by path, so scrolling the grid back and forth reads each file once.
//
// The cache is bounded: when its pictures together pass the byte limit, the least recently looked
// up ones are let go (their keys stay, as after a memory warning) until it is back under. A memory
// warning lets every picture go. A path whose file cannot be read gives a null image and is tried
// again at the next lookup.
//
// getInstance may be called from any thread (the instance is made once); lookups, the limit and
// the memory warning belong to the main thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>

class QmvImageMemoryManage : public QObject {
    Q_OBJECT
public:
    // Enough for a few hundred grid thumbnails.
    static constexpr qint64 kDefaultByteLimit = qint64(24) * 1024 * 1024;

    [[nodiscard]] static QmvImageMemoryManage& getInstance();

    // Its own cache, listening to memory warnings (the process's one is getInstance's).
    explicit QmvImageMemoryManage(QObject* parent = nullptr);
    QmvImageMemoryManage(const QmvImageMemoryManage&) = delete;
    QmvImageMemoryManage& operator=(const QmvImageMemoryManage&) = delete;

    // The picture in the file at that full path, or a null image.
    [[nodiscard]] QImage imageOfPath(const QString& path);
    void didReceiveMemoryWarning();

    qint64 byteLimit() const { return m_byteLimit; }
    // Lets pictures go at once when the cache is now past the new limit.
    void setByteLimit(qint64 bytes);
    // What the cached pictures take.
    qint64 cachedBytes() const { return m_cachedBytes; }
    // Paths whose picture is held now.
    [[nodiscard]] int cachedPictureCount() const;
    // Files read so far (tests tell a hit from a read by it).
    int fileReads() const { return m_fileReads; }

private:
    struct Entry {
        QImage image;  // null: the key is known, its picture is not held
        std::uint64_t lastUse = 0;
    };

    void trimToLimit();

    std::map<QByteArray, Entry> m_pImagesMap;  // key: the path's UTF-8 text
    qint64 m_byteLimit = kDefaultByteLimit;
    qint64 m_cachedBytes = 0;
    std::uint64_t m_useClock = 0;
    int m_fileReads = 0;
};
