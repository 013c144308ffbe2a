// MapTileLoader: the map's tiles from a standard XYZ tile server whose address template is the
// setting PELMORA_MAP_TILE_URL ("{z}", "{x}" and "{y}" stand for the tile's numbers; the public
// OpenStreetMap tiles by default), with the attribution the setting PELMORA_MAP_ATTRIBUTION gives.
//
// The public server's usage policy is kept: requests name the application (User-Agent), at most
// kMaxRequests run at once, and tiles that decoded are kept in a disk cache in
// Library/Caches/MapTiles bounded to kMaxDiskCacheBytes (fresh as long as the server's
// Cache-Control or Expires says), so a tile is fetched once; one read back from there is decoded
// as a fresh one is.
// Decoded tiles are also kept in memory, up to kMemoryCacheBytes of pixels.
//
// A tile server is outside input. An answer is read through a BoundedReply: at most kMaxTileBytes,
// a bounded read buffer, the whole request within its deadline (kDeadline). A tile is decoded as an
// OutsidePicture, on the workers it shares among its readers, never on the main thread: only a PNG
// or JPEG whose header declares a tile's size (isTileSize), into its pixels alone (text, profiles
// and other metadata are never unpacked; a tile carrying more than a few KiB of them is refused), a
// tile read back from the disk cache as one fetched. The server's new answer for a tile (2xx) that
// is over the cap or not such a picture is never kept, so no later start draws it. A kept tile
// goes only when the server's new tile replaces it, the server says there is no such tile (404,
// 410), or it fails the picture checks itself as it is read back: whatever else ends a request (no
// answer, silence, the deadline, an answer cut short, a refused new answer, any other status, 5xx
// and 429 among them, a proxy's refusal) leaves it on disk, and drawn. The memory cache is charged
// each tile's pixels, all that a decoded tile holds.
//
// tile() gives a tile at once when it is in memory; otherwise it asks for it (newest asks first;
// asks beyond kMaxWaiting drop the oldest) and tileSettled() follows when it came or failed. A
// tile that failed is asked for again only after kRetryAfter. isOffline() holds while the last
// request ended with nothing from the server for its tile (a tile, or the word that there is
// none), until one does. While it fails so, a tile kept on disk past its expiry is drawn (read
// back through the same decoding) rather than none; it is asked for again after kRetryAfter, and
// at once when another request has had the server's word, and the server's new tile replaces it.
// Main thread only.
#pragma once

#include <QCache>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <chrono>
#include <functional>
#include <utility>

#include "platform/services/WebMercator.h"

class QNetworkDiskCache;

namespace platform {

class BoundedReply;

class MapTileLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRequests = 2;
    static constexpr int kMaxWaiting = 32;
    static constexpr qint64 kMemoryCacheBytes = 32 * 1024 * 1024;
    static constexpr qint64 kMaxDiskCacheBytes = 64 * 1024 * 1024;
    static constexpr qint64 kMaxTileBytes = 512 * 1024;
    static constexpr qint64 kReadBufferBytes = 64 * 1024;
    // Silence allowed before any byte moves, and the longest a whole request may take.
    static constexpr std::chrono::milliseconds kTimeout{15000};
    static constexpr std::chrono::milliseconds kDeadline{30000};
    static constexpr std::chrono::milliseconds kRetryAfter{30000};

    explicit MapTileLoader(QObject* parent = nullptr);
    ~MapTileLoader() override;

    // The tile when it is at hand; a null image otherwise (it is then asked for).
    QImage tile(const webmercator::TileKey& key);
    bool isOffline() const { return m_offline; }
    // Nothing asked for is waiting, on its way or being decoded.
    bool isIdle() const {
        return m_waiting.isEmpty() && m_running.isEmpty() && m_decoding.isEmpty();
    }
    // What the decoded tiles kept in memory hold.
    qint64 memoryCacheBytes() const { return qint64(m_memory.totalCost()) * 1024; }
    // The deadline of requests sent from now on (kDeadline unless set).
    void setRequestDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }
    // How long a tile that failed, or is drawn past its expiry, waits before it is asked for again
    // (kRetryAfter unless set).
    void setRetryAfter(std::chrono::milliseconds wait) { m_retryAfter = wait; }
    // What turns an answer into a tile, on a worker thread: decodeTile unless set (tests watch
    // the decoding through it).
    using Decoder = std::function<QImage(const QByteArray& bytes)>;
    void setDecoder(Decoder decoder) { m_decoder = std::move(decoder); }

    // The text the map shows over its tiles.
    static QString attribution();
    // The tile's address from the setting's template; empty when the setting is not an http(s)
    // template.
    static QUrl tileUrl(const webmercator::TileKey& key);
    // Tiles are squares of 256 pixels (512 from servers for dense screens).
    [[nodiscard]] static bool isTileSize(const QSize& size);
    // The tile in `bytes`, its pixels only; a null image when its header declares another size
    // than a tile's (nothing is decoded then) or OutsidePicture refuses it. Any thread but the
    // main one.
    [[nodiscard]] static QImage decodeTile(const QByteArray& bytes);

signals:
    void tileSettled(const webmercator::TileKey& key);

private:
    // Where the bytes of a tile come from.
    enum class Source {
        Server,       // a fresh answer
        KeptFresh,    // the disk cache, before the tile's expiry
        KeptExpired,  // the disk cache, past its expiry, while the server cannot be reached
    };

    void sendWaiting();
    void answered(BoundedReply* answer, const webmercator::TileKey& key, const QUrl& url);
    // The server has answered with a new tile or its word that there is none (a new answer the
    // picture checks refuse is neither).
    void heardFromServer();
    // While the server cannot be reached: the tile kept on disk, whatever its expiry.
    void drawKept(const webmercator::TileKey& key, const QUrl& url);
    // Decodes on a worker; a tile from the server that decoded goes into the disk cache, fresh
    // until `keepUntil` (an invalid time: until the cache makes room).
    void decode(const webmercator::TileKey& key, const QUrl& url, const QByteArray& bytes,
                Source source, const QDateTime& keepUntil = {});
    void settle(const webmercator::TileKey& key, const QImage& image, Source source);

    QNetworkDiskCache* m_diskCache = nullptr;
    QCache<webmercator::TileKey, QImage> m_memory;  // cost: KiB of pixels
    QList<webmercator::TileKey> m_waiting;
    QSet<webmercator::TileKey> m_running;
    QSet<webmercator::TileKey> m_decoding;
    QHash<webmercator::TileKey, qint64> m_failedAt;  // m_clock's milliseconds
    // Tiles in memory read back past their expiry: drawn, and asked for again.
    QSet<webmercator::TileKey> m_expired;
    std::chrono::milliseconds m_retryAfter = kRetryAfter;
    QElapsedTimer m_clock;
    std::chrono::milliseconds m_deadline = kDeadline;
    Decoder m_decoder = &MapTileLoader::decodeTile;
    bool m_offline = false;
};

}  // namespace platform
