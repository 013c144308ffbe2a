#include "platform/services/MapTileLoader.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/services/BuildSetting.h"
#include "platform/services/MapServiceRequest.h"

namespace platform {

using webmercator::TileKey;

MapTileLoader::MapTileLoader(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_memory(kMemoryTiles) {
    auto* cache = new QNetworkDiskCache(m_network);
    cache->setCacheDirectory(QDir(Sandbox::cachesPath()).filePath(QStringLiteral("MapTiles")));
    cache->setMaximumCacheSize(kMaxDiskCacheBytes);
    m_network->setCache(cache);
    m_clock.start();
}

MapTileLoader::~MapTileLoader() = default;

QString MapTileLoader::attribution() {
    return BuildSetting::value("PELMORA_MAP_ATTRIBUTION", PELMORA_MAP_ATTRIBUTION);
}

QUrl MapTileLoader::tileUrl(const TileKey& key) {
    QString text = BuildSetting::value("PELMORA_MAP_TILE_URL", PELMORA_MAP_TILE_URL);
    text.replace(QLatin1String("{z}"), QString::number(key.zoom))
        .replace(QLatin1String("{x}"), QString::number(key.x))
        .replace(QLatin1String("{y}"), QString::number(key.y));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        return {};
    }
    return url;
}

QImage MapTileLoader::tile(const TileKey& key) {
    if (const QImage* image = m_memory.object(key)) {
        return *image;
    }
    const auto failed = m_failedAt.constFind(key);
    if (failed != m_failedAt.cend() && m_clock.elapsed() - *failed < kRetryAfter.count()) {
        return {};
    }
    if (!m_running.contains(key)) {
        m_waiting.removeOne(key);
        m_waiting.append(key);
        while (m_waiting.size() > kMaxWaiting) {
            m_waiting.removeFirst();
        }
        sendWaiting();
    }
    return {};
}

void MapTileLoader::sendWaiting() {
    while (m_running.size() < kMaxRequests && !m_waiting.isEmpty()) {
        const TileKey key = m_waiting.takeLast();
        const QUrl url = tileUrl(key);
        if (url.isEmpty()) {
            m_waiting.clear();
            log(
                QStringLiteral("Error: the map's tile address PELMORA_MAP_TILE_URL is not an "
                               "http(s) template"));
            m_offline = true;
            return;
        }
        QNetworkRequest request = mapServiceRequest(url, kTimeout);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::PreferCache);
        QNetworkReply* reply = m_network->get(request);
        m_running.insert(key);
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 got, qint64 total) {
            if (got > kMaxTileBytes || total > kMaxTileBytes) {
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::finished, this,
                [this, reply, key] { finished(reply, key); });
    }
}

void MapTileLoader::finished(QNetworkReply* reply, const TileKey& key) {
    reply->deleteLater();
    m_running.remove(key);
    QImage image;
    if (reply->error() == QNetworkReply::NoError) {
        m_offline = false;
        image.loadFromData(reply->read(kMaxTileBytes + 1));
    } else {
        // No status at all: the server was never reached.
        m_offline = !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    }
    if (image.isNull()) {
        m_failedAt.insert(key, m_clock.elapsed());
    } else {
        m_failedAt.remove(key);
        m_memory.insert(key, new QImage(std::move(image)));
    }
    sendWaiting();
    emit tileSettled(key);
}

}  // namespace platform
