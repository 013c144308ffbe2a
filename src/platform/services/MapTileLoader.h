// MapTileLoader: the map's tiles from a standard XYZ tile server whose address template is the
// setting PELMORA_MAP_TILE_URL ("{z}", "{x}" and "{y}" stand for the tile's numbers; the public
// OpenStreetMap tiles by default), with the attribution the setting PELMORA_MAP_ATTRIBUTION gives.
//
// The public server's usage policy is kept: requests name the application (User-Agent), at most
// kMaxRequests run at once, and tiles are kept in a disk cache in Library/Caches/MapTiles
// bounded to kMaxDiskCacheBytes (expiry as the server's headers say), so a tile is fetched once.
// Tiles in view are also kept decoded in memory (kMemoryTiles).
//
// tile() gives a tile at once when it is in memory; otherwise it asks for it (newest asks first;
// asks beyond kMaxWaiting drop the oldest) and tileSettled() follows when it came or
// failed. A tile that
// failed is asked for again only after kRetryAfter. isOffline() holds while the last request
// failed without reaching a server (no network, refused, time-out), until one succeeds.
// Main thread only.
#pragma once

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <chrono>

#include "platform/services/WebMercator.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

class MapTileLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRequests = 2;
    static constexpr int kMaxWaiting = 32;
    static constexpr int kMemoryTiles = 48;
    static constexpr qint64 kMaxDiskCacheBytes = 64 * 1024 * 1024;
    static constexpr qint64 kMaxTileBytes = 512 * 1024;
    static constexpr std::chrono::milliseconds kTimeout{15000};
    static constexpr std::chrono::milliseconds kRetryAfter{30000};

    explicit MapTileLoader(QObject* parent = nullptr);
    ~MapTileLoader() override;

    // The tile when it is at hand; a null image otherwise (it is then asked for).
    QImage tile(const webmercator::TileKey& key);
    bool isOffline() const { return m_offline; }
    // Nothing asked for is waiting or on its way.
    bool isIdle() const { return m_waiting.isEmpty() && m_running.isEmpty(); }
    // The text the map shows over its tiles.
    static QString attribution();
    // The tile's address from the setting's template; empty when the setting is not an http(s)
    // template.
    static QUrl tileUrl(const webmercator::TileKey& key);

signals:
    void tileSettled(const webmercator::TileKey& key);

private:
    void sendWaiting();
    void finished(QNetworkReply* reply, const webmercator::TileKey& key);

    QNetworkAccessManager* m_network = nullptr;
    QCache<webmercator::TileKey, QImage> m_memory;
    QList<webmercator::TileKey> m_waiting;
    QSet<webmercator::TileKey> m_running;
    QHash<webmercator::TileKey, qint64> m_failedAt;  // m_clock's milliseconds
    QElapsedTimer m_clock;
    bool m_offline = false;
};

}  // namespace platform
