#include "platform/services/MapTileLoader.h"

#include <QDir>
#include <QNetworkDiskCache>

#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/http/BoundedReply.h"
#include "platform/http/HttpAddress.h"
#include "platform/services/BuildSetting.h"
#include "platform/services/MapServiceRequest.h"
#include "platform/services/OutsidePicture.h"

namespace {

// When the server says a tile goes stale (Cache-Control's max-age, else Expires); an invalid time
// when it says nothing, and the tile is kept until the cache makes room.
QDateTime expiryOf(const platform::BoundedReply& answer) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QByteArray& directive : answer.rawHeader("Cache-Control").split(',')) {
        const QByteArray item = directive.trimmed().toLower();
        if (item == "no-store" || item == "no-cache") {
            return now;
        }
        if (item.startsWith("max-age=")) {
            bool ok = false;
            const qint64 seconds = item.mid(8).toLongLong(&ok);
            if (ok && seconds >= 0) {
                return now.addSecs(seconds);
            }
        }
    }
    const QByteArray expires = answer.rawHeader("Expires");
    if (!expires.isEmpty()) {
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(expires), Qt::RFC2822Date);
        // An unreadable date ("0", "-1") means already stale.
        return at.isValid() ? at.toUTC() : now;
    }
    return {};
}

// What an ended request tells of its tile.
enum class Ending {
    NewTile,  // the server's new answer for it (2xx), whole, still to pass the picture checks
    Gone,     // the server says there is no such tile (404, 410)
    NoNews,   // nothing that replaces the kept tile: no answer, cut short, over the cap, any
              // other status
};

Ending endingOf(const platform::BoundedReply& answer) {
    using Outcome = platform::BoundedReply::Outcome;
    // A proxy's refusal has no server's status; an answer cut short, late, broken or over the
    // cap is no word.
    const bool whole = answer.outcome() == Outcome::Complete;
    const int status = answer.status();
    if (whole && status / 100 == 2) {
        return Ending::NewTile;
    }
    if (whole && (status == 404 || status == 410)) {
        return Ending::Gone;
    }
    return Ending::NoNews;
}

}  // namespace

namespace platform {

using webmercator::TileKey;

MapTileLoader::MapTileLoader(QObject* parent)
    : QObject(parent), m_memory(int(kMemoryCacheBytes / 1024)) {
    m_diskCache = new QNetworkDiskCache(this);
    m_diskCache->setCacheDirectory(
        QDir(Sandbox::cachesPath()).filePath(QStringLiteral("MapTiles")));
    m_diskCache->setMaximumCacheSize(kMaxDiskCacheBytes);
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
    return isHttpAddress(url) ? url : QUrl();
}

bool MapTileLoader::isTileSize(const QSize& size) {
    return size.width() == size.height() &&
           (size.width() == webmercator::kTileSize || size.width() == 2 * webmercator::kTileSize);
}

QImage MapTileLoader::decodeTile(const QByteArray& bytes) {
    // The header's size rule bounds the decoding: a 512-pixel tile in 32-bit pixels is 1 MB.
    const QImage tile = OutsidePicture::decode(bytes, &isTileSize);
    // Kept as it is drawn: converted once, here on the worker, not at every drawing.
    return tile.isNull() ? tile : tile.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage MapTileLoader::tile(const TileKey& key) {
    const QImage* kept = m_memory.object(key);
    if (kept != nullptr && !m_expired.contains(key)) {
        return *kept;
    }
    // An expired tile is drawn until its server answers with a new one.
    const QImage shown = kept != nullptr ? *kept : QImage();
    const auto failed = m_failedAt.constFind(key);
    if (failed != m_failedAt.cend() && m_clock.elapsed() - *failed < m_retryAfter.count()) {
        return shown;
    }
    if (!m_running.contains(key) && !m_decoding.contains(key)) {
        m_waiting.removeOne(key);
        m_waiting.append(key);
        while (m_waiting.size() > kMaxWaiting) {
            m_waiting.removeFirst();
        }
        sendWaiting();
    }
    return shown;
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
        // A tile kept on disk, until the time its server gave, is read back through the same
        // decoding as a fresh one.
        const QDateTime expires = m_diskCache->metaData(url).expirationDate();
        if (!expires.isValid() || expires > QDateTime::currentDateTimeUtc()) {
            if (const std::unique_ptr<QIODevice> kept(m_diskCache->data(url));
                kept && kept->size() <= kMaxTileBytes) {
                decode(key, url, kept->readAll(), Source::KeptFresh);
                continue;
            }
        }
        const QNetworkRequest request = mapServiceRequest(url, kTimeout);
        auto* answer =
            BoundedReply::get(request, {kMaxTileBytes, m_deadline, kReadBufferBytes}, this);
        m_running.insert(key);
        connect(answer, &BoundedReply::finished, this,
                [this, answer, key, url] { answered(answer, key, url); });
    }
}

void MapTileLoader::decode(const TileKey& key, const QUrl& url, const QByteArray& bytes,
                           Source source, const QDateTime& keepUntil) {
    m_decoding.insert(key);
    OutsidePicture::decodeOnWorker(
        this, [bytes, decode = m_decoder] { return decode(bytes); },
        [this, key, url, bytes, source, keepUntil](const QImage& image) {
            m_decoding.remove(key);
            if (image.isNull() && source == Source::Server) {
                // A new answer refused by the picture checks is a failure like any: the tile
                // kept before it is drawn and stays.
                m_offline = true;
                drawKept(key, url);
                return;
            }
            if (image.isNull()) {
                m_diskCache->remove(url);
            } else if (source == Source::Server) {
                heardFromServer();
                // Only a tile that decoded is kept.
                QNetworkCacheMetaData meta;
                meta.setUrl(url);
                meta.setSaveToDisk(true);
                meta.setExpirationDate(keepUntil);
                if (QIODevice* file = m_diskCache->prepare(meta)) {
                    file->write(bytes);
                    m_diskCache->insert(file);
                }
            }
            settle(key, image, source);
        });
}

void MapTileLoader::answered(BoundedReply* answer, const TileKey& key, const QUrl& url) {
    answer->deleteLater();
    m_running.remove(key);
    const Ending ending = endingOf(*answer);
    if (ending == Ending::Gone) {
        heardFromServer();
    } else if (ending == Ending::NoNews) {
        m_offline = true;
    }
    if (ending == Ending::NoNews) {
        // Nothing came to replace what the cache holds, and that is drawn meanwhile.
        drawKept(key, url);
    } else if (answer->isSuccess()) {
        decode(key, url, answer->body(), Source::Server, expiryOf(*answer));
    } else {
        // The server's word that there is no such tile: nothing stays, on disk or drawn.
        m_diskCache->remove(url);
        m_memory.remove(key);
        m_expired.remove(key);
        settle(key, QImage(), Source::Server);
    }
    sendWaiting();
}

void MapTileLoader::heardFromServer() {
    m_offline = false;
    // The expired tiles drawn meanwhile are asked for at the next drawing.
    for (const TileKey& expired : std::as_const(m_expired)) {
        m_failedAt.remove(expired);
    }
}

void MapTileLoader::drawKept(const TileKey& key, const QUrl& url) {
    if (m_memory.contains(key)) {
        // Already drawn from there: it waits to be asked for again.
        m_failedAt.insert(key, m_clock.elapsed());
        emit tileSettled(key);
        return;
    }
    if (const std::unique_ptr<QIODevice> kept(m_diskCache->data(url));
        kept && kept->size() <= kMaxTileBytes) {
        decode(key, url, kept->readAll(), Source::KeptExpired);
        return;
    }
    settle(key, QImage(), Source::Server);
}

void MapTileLoader::settle(const TileKey& key, const QImage& image, Source source) {
    if (image.isNull()) {
        m_failedAt.insert(key, m_clock.elapsed());
    } else {
        if (source == Source::KeptExpired) {
            // Drawn, and asked for again as a failed tile is.
            m_expired.insert(key);
            m_failedAt.insert(key, m_clock.elapsed());
        } else {
            m_expired.remove(key);
            m_failedAt.remove(key);
        }
        // A decoded tile holds its pixels and its colour table, nothing else.
        const qint64 bytes = image.sizeInBytes() + image.colorCount() * qint64(sizeof(QRgb));
        m_memory.insert(key, new QImage(image), int(std::max<qint64>(1, (bytes + 1023) / 1024)));
    }
    emit tileSettled(key);
}

}  // namespace platform
