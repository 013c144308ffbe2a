#include "platform/services/MapTileLoader.h"

#include <QBuffer>
#include <QDirIterator>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QNetworkDiskCache>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "platform/services/MapView.h"
#include "support/FakeMapServices.h"
#include "support/OriginServer.h"
#include "support/OutsidePictures.h"
#include "support/PlatformTest.h"
#include "support/PngChunks.h"
#include "support/ScopedEnvironment.h"
#include "support/TunnellingProxy.h"

namespace {

using platform::MapTileLoader;
using platform::webmercator::TileKey;
using testsupport::FakeTileServer;
using testsupport::TileAnswer;
namespace png = testsupport::png;
using namespace std::chrono_literals;

// What a socket pair on the loopback holds between a client that stopped reading and its server,
// with room to spare: a client that lets in more did not stop.
constexpr long long kMostInFlight = 32LL * 1024 * 1024;

// An 8-bit grey picture: 1 byte a pixel, a small file however large.
QByteArray greyPng(int side) {
    QImage grey(side, side, QImage::Format_Grayscale8);
    grey.fill(0x80);
    return FakeTileServer::png(grey);
}

// A tile decoded as the loader does it, on a thread other than the main one.
QImage decodedTile(const QByteArray& bytes) {
    return std::async(std::launch::async, [&] { return MapTileLoader::decodeTile(bytes); }).get();
}

// What the process holds in memory now.
qint64 residentBytes() {
    std::ifstream statm("/proc/self/statm");
    qint64 total = 0;
    qint64 resident = 0;
    statm >> total >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A tile and how the server answers it.
struct TileCase {
    const char* what;
    TileKey key;
    TileAnswer answer;
};

// The server answers each listed tile as listed, any other with its picture.
void answerAsListed(FakeTileServer& tiles, const std::vector<TileCase>& cases) {
    tiles.answerWith([cases](int zoom, int x, int y) {
        for (const TileCase& c : cases) {
            if (c.key == TileKey{zoom, x, y}) {
                return c.answer;
            }
        }
        return TileAnswer::Picture;
    });
}

class MapTileLoaderTest : public testsupport::UiTest {
protected:
    // Asks for the tiles until none is waiting or on its way.
    static bool fetch(MapTileLoader& loader, const QList<TileKey>& keys) {
        for (const TileKey& key : keys) {
            (void)loader.tile(key);
        }
        return QTest::qWaitFor([&] { return loader.isIdle(); }, 60000);
    }
    qint64 diskCacheBytes() const {
        qint64 bytes = 0;
        QDirIterator files(home() + QStringLiteral("/Library/Caches/MapTiles"), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            bytes += files.nextFileInfo().size();
        }
        return bytes;
    }
    // The disk cache holds an answer for the tile.
    bool keptOnDisk(const TileKey& key) const {
        QNetworkDiskCache cache;
        cache.setCacheDirectory(home() + QStringLiteral("/Library/Caches/MapTiles"));
        return cache.metaData(MapTileLoader::tileUrl(key)).isValid();
    }
};

TEST(MapTileDecoding, OnlyAPictureOfATilesSizeIsDecoded) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QSize expected;  // invalid: refused
    };
    const Case cases[] = {
        {"a tile", FakeTileServer::tilePng(3, 1, 2), QSize(256, 256)},
        {"a tile for dense screens", FakeTileServer::tilePng(3, 1, 2, 512), QSize(512, 512)},
        {"a bomb declaring 5600 × 5600", FakeTileServer::tilePng(3, 1, 2, 5600), QSize()},
        {"a side of 257", FakeTileServer::tilePng(3, 1, 2, 257), QSize()},
        {"not a picture", "<html>busy</html>", QSize()},
        {"the head of a tile only", FakeTileServer::tilePng(3, 1, 2).left(40), QSize()},
        // Only the header's size refuses it: its pixels fit the allocation limit.
        {"an 8-bit picture of 1024 × 1024", greyPng(1024), QSize()},
        {"a tile whose packed text unpacks to 112 MB",
         png::withTextBomb(FakeTileServer::tilePng(3, 1, 2)), QSize()},
        {"a tile with a line of text",
         png::withChunks(FakeTileServer::tilePng(3, 1, 2), png::tEXt("Software", "tiler 1.2"),
                         png::zTXt("Comment", "made from the survey of 2019")),
         QSize(256, 256)},
    };
    for (const Case& c : cases) {
        const QImage image = decodedTile(c.bytes);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.expected) << c.what;
        EXPECT_TRUE(image.textKeys().isEmpty()) << c.what << ": only pixels are kept";
    }
}

// The 8-bit picture of 1024 × 1024 decodes within the process's allocation limit, so nothing but
// the rule on the header's size keeps it out of the map; and decoding tiles leaves that limit,
// one setting for every image reader of the process, as it was.
TEST(MapTileDecoding, TheLargeGreyPictureFitsTheAllocationLimitAndDecodingTilesLeavesIt) {
    const int limit = QImageReader::allocationLimit();
    EXPECT_TRUE(decodedTile(greyPng(1024)).isNull());
    EXPECT_FALSE(decodedTile(FakeTileServer::tilePng(3, 1, 2, 512)).isNull());
    EXPECT_EQ(QImageReader::allocationLimit(), limit);
    QByteArray png = greyPng(1024);
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(QImageReader(&buffer).read().size(), QSize(1024, 1024));
}

// Four tiles about the equator and the prime meridian, each answered its own way: only the
// picture of a tile's size and within the cap is drawn, and only it is kept on disk.
TEST_F(MapTileLoaderTest, BombsOversizeAndNonPicturesAreNeitherDrawnNorKept) {
    FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    tiles.setPaddedBytes(600 * 1024);
    const std::vector<TileCase> cases = {
        {"a picture", {3, 4, 4}, TileAnswer::Picture},
        {"a bomb", {3, 3, 4}, TileAnswer::Bomb},
        {"a picture of 600 KiB", {3, 3, 3}, TileAnswer::Padded},
        {"a web page kept for a week", {3, 4, 3}, TileAnswer::NotPicture},
    };
    answerAsListed(tiles, cases);
    auto* map = new platform::MapView(QRectF(0, 0, 300, 200));
    window()->windowView()->addSubview(map);
    map->setRegionAnimated({0, 0}, {30, 30}, false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            map->renderImage();
            return map->tileLoader() && map->tileLoader()->isIdle();
        },
        60000));
    ASSERT_EQ(map->tileZoom(), 3);
    const QImage drawn = map->renderImage();
    const QPointF corner = map->pointForCoordinate({0, 0});
    for (const TileCase& c : cases) {
        // 20 points into the tile from the corner the four share.
        const QPointF at = corner + QPointF(c.key.x == 4 ? 20 : -20, c.key.y == 4 ? 20 : -20);
        const QColor colour = FakeTileServer::tileColour(c.key.zoom, c.key.x, c.key.y);
        EXPECT_EQ(drawn.pixelColor(at.toPoint()) == colour, c.answer == TileAnswer::Picture)
            << c.what;
        EXPECT_EQ(tiles.requestsFor(c.key.zoom, c.key.x, c.key.y), 1u) << c.what;
    }
    EXPECT_LE(map->tileLoader()->memoryCacheBytes(), MapTileLoader::kMemoryCacheBytes);
    delete map;

    // The next start (a new loader on the same disk cache) asks again for each bad tile, and
    // draws it once the server answers well.
    tiles.answerWith({});
    MapTileLoader again;
    QList<TileKey> keys;
    for (const TileCase& c : cases) {
        keys << c.key;
    }
    ASSERT_TRUE(fetch(again, keys));
    for (const TileCase& c : cases) {
        EXPECT_EQ(tiles.requestsFor(c.key.zoom, c.key.x, c.key.y),
                  c.answer == TileAnswer::Picture ? 1u : 2u)
            << c.what;
        EXPECT_EQ(again.tile(c.key).pixelColor(100, 100),
                  FakeTileServer::tileColour(c.key.zoom, c.key.x, c.key.y))
            << c.what;
    }
}

TEST_F(MapTileLoaderTest, EndlessSlowAndOverlongAnswersEndWithinTheirBoundsAndFreeTheSlots) {
    FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    const std::vector<TileCase> cases = {
        {"endless", {5, 0, 0}, TileAnswer::Endless},
        {"a byte every 200 ms", {5, 1, 0}, TileAnswer::Trickle},
        {"a gigabyte announced", {5, 2, 0}, TileAnswer::HugeLength},
        {"another byte every 200 ms", {5, 3, 0}, TileAnswer::Trickle},
        {"an endless challenge (401)", {5, 5, 0}, TileAnswer::EndlessChallenge},
        {"a picture after them", {5, 4, 0}, TileAnswer::Picture},
    };
    answerAsListed(tiles, cases);
    MapTileLoader loader;
    loader.setRequestDeadline(1500ms);
    QList<TileKey> keys;
    // The picture asked for first, so it is sent last (newest first), after both slots were held.
    for (auto it = cases.rbegin(); it != cases.rend(); ++it) {
        keys << it->key;
    }
    ASSERT_TRUE(fetch(loader, keys)) << "every answer ended";
    for (const TileCase& c : cases) {
        EXPECT_EQ(loader.tile(c.key).isNull(), c.answer != TileAnswer::Picture) << c.what;
        EXPECT_EQ(tiles.requestsFor(c.key.zoom, c.key.x, c.key.y), 1u) << c.what;
    }
    EXPECT_LT(tiles.hostileBytesSent(), kMostInFlight);
    // None of those endings brought a tile it could draw: only a new tile ends the note.
    ASSERT_TRUE(fetch(loader, {{5, 6, 0}}));
    EXPECT_FALSE(loader.tile({5, 6, 0}).isNull());
    EXPECT_FALSE(loader.isOffline()) << "a tile came";
}

TEST_F(MapTileLoaderTest, TheDiskCacheStaysWithinItsBoundWhenMoreTilesComeThanItHolds) {
    FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    // Tiles just under the cap: 170 of them are 80 MB, more than the cache may hold.
    const size_t tileBytes = 480 * 1024;
    tiles.setPaddedBytes(tileBytes);
    tiles.answerWith([](int, int, int) { return TileAnswer::Padded; });
    MapTileLoader loader;
    const int count = 170;
    for (int first = 0; first < count; first += MapTileLoader::kMaxWaiting) {
        QList<TileKey> keys;
        for (int x = first; x < std::min(count, first + MapTileLoader::kMaxWaiting); ++x) {
            keys << TileKey{10, x, 0};
        }
        ASSERT_TRUE(fetch(loader, keys));
        EXPECT_LE(diskCacheBytes(), MapTileLoader::kMaxDiskCacheBytes) << "after tile " << first;
    }
    EXPECT_EQ(tiles.log().count(), size_t(count));
    const qint64 kept = diskCacheBytes();
    EXPECT_LE(kept, MapTileLoader::kMaxDiskCacheBytes);
    // The cache does keep tiles up to its own bound, not Qt's default of 50 MB: once over its
    // bound it drops the oldest down to nine tenths of it.
    EXPECT_GT(kept, 56LL * 1024 * 1024);
}

// A tile whose PNG carries text chunks unpacking to megabytes is refused before any of it is
// unpacked, and nothing of it stays, in memory or on disk; one with a line of text is drawn, and
// keeps its pixels alone.
TEST_F(MapTileLoaderTest, ATilesTextIsNeitherUnpackedNorKept) {
    FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    const TileKey bomb{6, 10, 20};
    const TileKey plain{6, 11, 20};
    const QByteArray bombBytes = png::withTextBomb(FakeTileServer::tilePng(6, 10, 20));
    ASSERT_LT(bombBytes.size(), MapTileLoader::kMaxTileBytes) << "it passes the cap";
    tiles.setGivenBytes(6, 10, 20, bombBytes);
    tiles.setGivenBytes(
        6, 11, 20,
        png::withChunks(FakeTileServer::tilePng(6, 11, 20), png::tEXt("Software", "tiler"),
                        png::iTXt("Description", "Plain tile")));
    answerAsListed(tiles, {{"text bomb", bomb, TileAnswer::Given},
                           {"a line of text", plain, TileAnswer::Given}});
    MapTileLoader loader;
    const qint64 before = residentBytes();
    ASSERT_TRUE(fetch(loader, {bomb}));
    const qint64 grown = residentBytes() - before;
    EXPECT_TRUE(loader.tile(bomb).isNull());
    EXPECT_LT(grown, 64LL * 1024 * 1024) << "held while the tile was decoded and kept";
    EXPECT_EQ(loader.memoryCacheBytes(), 0);
    EXPECT_LT(diskCacheBytes(), bombBytes.size()) << "not kept on disk";

    ASSERT_TRUE(fetch(loader, {plain}));
    const QImage kept = loader.tile(plain);
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept.pixelColor(100, 100), FakeTileServer::tileColour(6, 11, 20));
    EXPECT_TRUE(kept.textKeys().isEmpty());
    EXPECT_EQ(tiles.requestsFor(6, 10, 20), 1u);
}

// The memory cache is charged the bytes of each tile's pixels, as they are drawn (32 bits a
// pixel): a 256-pixel tile 256 KiB, a 512-pixel one 1 MiB.
TEST_F(MapTileLoaderTest, TheMemoryCacheIsChargedTheTilesPixels) {
    FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    tiles.setGivenBytes(7, 1, 1, FakeTileServer::tilePng(7, 1, 1, 512));
    answerAsListed(tiles, {{"for dense screens", {7, 1, 1}, TileAnswer::Given}});
    MapTileLoader loader;
    ASSERT_TRUE(fetch(loader, {{7, 0, 1}}));
    ASSERT_FALSE(loader.tile({7, 0, 1}).isNull());
    EXPECT_GE(loader.memoryCacheBytes(), 256 * 256 * 4);
    ASSERT_TRUE(fetch(loader, {{7, 1, 1}}));
    ASSERT_FALSE(loader.tile({7, 1, 1}).isNull());
    EXPECT_GE(loader.memoryCacheBytes(), 256 * 256 * 4 + 512 * 512 * 4);
    EXPECT_LE(loader.memoryCacheBytes(), MapTileLoader::kMemoryCacheBytes);
}

// A picture of 1024 × 1024 is no tile: refused, never drawn nor kept, although its 8-bit pixels
// fit the allocation limit.
TEST_F(MapTileLoaderTest, APictureOfAnotherSizeIsRefusedAndNotKept) {
    FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    const QByteArray large = greyPng(1024);
    tiles.setGivenBytes(8, 3, 3, large);
    answerAsListed(tiles, {{"1024 × 1024", {8, 3, 3}, TileAnswer::Given}});
    MapTileLoader loader;
    ASSERT_TRUE(fetch(loader, {{8, 3, 3}}));
    EXPECT_TRUE(loader.tile({8, 3, 3}).isNull());
    EXPECT_EQ(loader.memoryCacheBytes(), 0);
    EXPECT_LT(diskCacheBytes(), large.size()) << "not kept on disk";
}

// Every tile is decoded on a worker thread, whatever its size; the main thread only draws.
TEST_F(MapTileLoaderTest, TilesAreDecodedOnWorkersNeverOnTheMainThread) {
    FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    tiles.setGivenBytes(9, 2, 0, FakeTileServer::tilePng(9, 2, 0, 512));
    tiles.setGivenBytes(9, 3, 0, FakeTileServer::tilePng(9, 3, 0, 512));
    answerAsListed(tiles, {{"dense", {9, 2, 0}, TileAnswer::Given},
                           {"dense too", {9, 3, 0}, TileAnswer::Given}});
    MapTileLoader loader;
    QMutex mutex;
    QList<QThread*> threads;
    loader.setDecoder([&](const QByteArray& bytes) {
        {
            const QMutexLocker lock(&mutex);
            threads << QThread::currentThread();
        }
        return MapTileLoader::decodeTile(bytes);
    });
    const QList<TileKey> keys = {{9, 0, 0}, {9, 1, 0}, {9, 2, 0}, {9, 3, 0}};
    ASSERT_TRUE(fetch(loader, keys));
    for (const TileKey& key : keys) {
        EXPECT_FALSE(loader.tile(key).isNull()) << key.x;
    }
    const QMutexLocker lock(&mutex);
    EXPECT_EQ(threads.size(), keys.size());
    for (QThread* thread : std::as_const(threads)) {
        EXPECT_NE(thread, QThread::currentThread());
    }
}

// A tile in each format the image readers of this machine know: only a PNG or JPEG with no
// more than a few KiB of metadata is drawn and kept on disk; an icon holding a PNG of packed
// text, a GIF of comments, a bitmap of a tile's size are neither.
TEST_F(MapTileLoaderTest, OnlyPngAndJpegTilesAreDrawnAndKeptOfEveryFormatTheReadersKnow) {
    FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    const QList<testsupport::pictures::Sample> samples = testsupport::pictures::everyFormat(256);
    std::vector<TileCase> cases;
    QList<TileKey> keys;
    for (int x = 0; x < samples.size(); ++x) {
        const TileKey key{8, x, 7};
        ASSERT_LT(samples[x].bytes.size(), MapTileLoader::kMaxTileBytes)
            << samples[x].format.data();
        tiles.setGivenBytes(key.zoom, key.x, key.y, samples[x].bytes);
        cases.push_back({samples[x].format.data(), key, TileAnswer::Given});
        keys << key;
    }
    answerAsListed(tiles, cases);
    MapTileLoader loader;
    ASSERT_TRUE(fetch(loader, keys));
    for (int x = 0; x < samples.size(); ++x) {
        const testsupport::pictures::Sample& sample = samples[x];
        const std::string what =
            sample.format.toStdString() + (sample.carriesMetadata ? " carrying metadata" : "");
        const bool allowed =
            (sample.format == "png" || sample.format == "jpeg" || sample.format == "jpg") &&
            !sample.carriesMetadata;
        EXPECT_EQ(!loader.tile(keys[x]).isNull(), allowed) << what;
        EXPECT_EQ(keptOnDisk(keys[x]), allowed) << what;
    }
}

// A kept tile that expired is asked for again; when the server's new answer is refused (a
// picture in another format, one carrying packed text, one over the cap, a web page), the
// refused answer is never kept, so no later start draws it, and the old tile stays drawn and on
// disk as for any failed answer.
TEST_F(MapTileLoaderTest, ARefusedAnswerIsNeverKeptAndTheOldTileStaysDrawnAndOnDisk) {
    FakeTileServer tiles;
    ASSERT_TRUE(tiles.isListening());
    tiles.setPaddedBytes(600 * 1024);
    const QByteArray textBomb = png::withTextBomb(FakeTileServer::tilePng(9, 0, 5));
    struct Case {
        const char* what;
        TileKey key;
        TileAnswer answer;
        QByteArray given;
    };
    const Case cases[] = {
        {"an icon holding a PNG of packed text",
         {9, 0, 5},
         TileAnswer::Given,
         testsupport::pictures::iconHolding(textBomb)},
        {"a PNG of packed text", {9, 1, 5}, TileAnswer::Given, textBomb},
        {"over the cap", {9, 2, 5}, TileAnswer::Padded, {}},
        {"a web page", {9, 3, 5}, TileAnswer::NotPicture, {}},
    };
    QList<TileKey> keys;
    for (const Case& c : cases) {
        keys << c.key;
    }
    {
        MapTileLoader first;
        ASSERT_TRUE(fetch(first, keys));
    }
    QHash<QString, QByteArray> oldBytes;
    {
        QNetworkDiskCache cache;
        cache.setCacheDirectory(home() + QStringLiteral("/Library/Caches/MapTiles"));
        for (const Case& c : cases) {
            QNetworkCacheMetaData kept = cache.metaData(MapTileLoader::tileUrl(c.key));
            ASSERT_TRUE(kept.isValid()) << c.what << ": the old tile was kept";
            kept.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(-1));
            cache.updateMetaData(kept);
            const std::unique_ptr<QIODevice> data(cache.data(MapTileLoader::tileUrl(c.key)));
            ASSERT_TRUE(data) << c.what;
            oldBytes.insert(QString::fromLatin1(c.what), data->readAll());
        }
    }
    std::vector<TileCase> answers;
    for (const Case& c : cases) {
        tiles.setGivenBytes(c.key.zoom, c.key.x, c.key.y, c.given);
        answers.push_back({c.what, c.key, c.answer});
    }
    answerAsListed(tiles, answers);
    MapTileLoader second;
    ASSERT_TRUE(fetch(second, keys));
    QNetworkDiskCache cache;
    cache.setCacheDirectory(home() + QStringLiteral("/Library/Caches/MapTiles"));
    for (const Case& c : cases) {
        EXPECT_EQ(tiles.requestsFor(c.key.zoom, c.key.x, c.key.y), 2u) << c.what;
        EXPECT_FALSE(second.tile(c.key).isNull()) << c.what << ": the old tile is drawn";
        const std::unique_ptr<QIODevice> data(cache.data(MapTileLoader::tileUrl(c.key)));
        ASSERT_TRUE(data) << c.what << ": the old tile stays on disk";
        EXPECT_EQ(data->readAll(), oldBytes.value(QString::fromLatin1(c.what)))
            << c.what << ": the refused answer is not kept";
    }
    EXPECT_TRUE(second.isOffline()) << "no new tile came";
}

// A tile kept on disk past its server's expiry is drawn while the server cannot be reached (the
// tile's closed port), read back through the same picture gate as any (a kept bomb is neither
// drawn nor kept); once the server answers again, its new tile replaces the old one.
TEST_F(MapTileLoaderTest, AnExpiredKeptTileIsDrawnOfflineAndReplacedOnceTheServerAnswers) {
    const QList<TileKey> corner = {{3, 3, 3}, {3, 4, 3}, {3, 3, 4}, {3, 4, 4}};
    const TileKey bomb{3, 3, 3};
    // 20 points into each of the four tiles from the corner they share.
    const auto drawnIn = [](platform::MapView* map, const TileKey& key) {
        const QPointF at =
            map->pointForCoordinate({0, 0}) + QPointF(key.x == 4 ? 20 : -20, key.y == 4 ? 20 : -20);
        return map->renderImage().pixelColor(at.toPoint());
    };
    const auto showMap = [this] {
        auto* map = new platform::MapView(QRectF(0, 0, 300, 200));
        window()->windowView()->addSubview(map);
        map->setRegionAnimated({0, 0}, {30, 30}, false);
        return map;
    };
    const auto waitFor = [](platform::MapView* map, const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                map->renderImage();
                return map->tileLoader() && done();
            },
            30000);
    };
    int port = 0;
    QByteArray address;
    {
        FakeTileServer tiles;
        ASSERT_TRUE(tiles.isListening());
        port = tiles.port();
        address = qgetenv("PELMORA_MAP_TILE_URL");
        std::unique_ptr<platform::MapView> map(showMap());
        ASSERT_TRUE(waitFor(map.get(), [&] { return map->tileLoader()->isIdle(); }));
        ASSERT_EQ(map->tileZoom(), 3);
    }
    // The server's port is closed now.
    qputenv("PELMORA_MAP_TILE_URL", address);
    // Every kept tile expired a day ago; one of them is a bomb now.
    {
        QNetworkDiskCache cache;
        cache.setCacheDirectory(home() + QStringLiteral("/Library/Caches/MapTiles"));
        for (const TileKey& key : corner) {
            ASSERT_TRUE(keptOnDisk(key)) << key.x << "," << key.y;
        }
        QNetworkCacheMetaData planted = cache.metaData(MapTileLoader::tileUrl(bomb));
        planted.setSaveToDisk(true);
        QIODevice* file = cache.prepare(planted);
        ASSERT_NE(file, nullptr);
        file->write(FakeTileServer::tilePng(bomb.zoom, bomb.x, bomb.y, FakeTileServer::kBombSide));
        cache.insert(file);
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y) {
                QNetworkCacheMetaData kept = cache.metaData(MapTileLoader::tileUrl({3, x, y}));
                if (kept.isValid()) {
                    kept.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(-1));
                    cache.updateMetaData(kept);
                }
            }
        }
    }
    std::unique_ptr<platform::MapView> map(showMap());
    ASSERT_TRUE(waitFor(
        map.get(), [&] { return map->tileLoader()->isOffline() && map->tileLoader()->isIdle(); }));
    for (const TileKey& key : corner) {
        const QColor kept = FakeTileServer::tileColour(key.zoom, key.x, key.y);
        EXPECT_EQ(drawnIn(map.get(), key) == kept, key != bomb) << key.x << "," << key.y;
    }
    EXPECT_FALSE(keptOnDisk(bomb)) << "the refused tile is not kept";

    // The server answers again, with new tiles (another colour) for the four.
    FakeTileServer back(port);
    ASSERT_TRUE(back.isListening());
    std::vector<TileCase> answers;
    for (const TileKey& key : corner) {
        back.setGivenBytes(key.zoom, key.x, key.y, FakeTileServer::tilePng(4, key.x, key.y));
        answers.push_back({"new", key, TileAnswer::Given});
    }
    answerAsListed(back, answers);
    map->tileLoader()->setRetryAfter(100ms);
    EXPECT_TRUE(waitFor(map.get(), [&] {
        return std::all_of(corner.begin(), corner.end(), [&](const TileKey& key) {
            return drawnIn(map.get(), key) == FakeTileServer::tileColour(4, key.x, key.y);
        });
    })) << "the new tiles replace the old";
    EXPECT_FALSE(map->tileLoader()->isOffline());
    for (const TileKey& key : corner) {
        EXPECT_GE(back.requestsFor(key.zoom, key.x, key.y), 1u) << key.x << "," << key.y;
        EXPECT_TRUE(keptOnDisk(key)) << key.x << "," << key.y;
    }
}

// How a request for a tile ends, for a tile kept on disk (fresh, or past its expiry) and a tile
// next to it that is kept nowhere: the kept tile is drawn and stays on disk whatever the ending,
// and the loader is offline, until a new tile replaces it or the server says there is none (404,
// 410). A fresh one is not even asked for. Through a forwarding proxy, for a name on the internet,
// the proxy's refusals and the server's answers passed on count the same.
TEST_F(MapTileLoaderTest, AKeptTileGoesOnlyForANewOneOrTheServersWordThatThereIsNone) {
    enum class Route {
        Server,                 // the tile server on 127.0.0.1
        Closed,                 // nothing listens at the tile server's address
        Proxy,                  // an http proxy carries the request to the tile server
        ProxyWithUpstreamDown,  // an http proxy whose upstream, the tile server, is gone: 502
        ProxyAsksCredentials,   // an http proxy answering 407
    };
    struct Case {
        const char* what;
        Route route;
        TileAnswer answer;
        int status;   // of a Status answer
        bool silent;  // the server holds its answer back
        bool keeps;   // the kept tile is drawn and stays on disk
        bool offline;
        bool newTile;  // the server sends a new tile
    };
    const Case cases[] = {
        {"the server unreachable", Route::Closed, TileAnswer::Picture, 0, false, true, true, false},
        {"a silent server", Route::Server, TileAnswer::Picture, 0, true, true, true, false},
        {"the deadline, a trickling tile", Route::Server, TileAnswer::Trickle, 0, false, true, true,
         false},
        {"a tile cut short", Route::Server, TileAnswer::CutShort, 0, false, true, true, false},
        {"500", Route::Server, TileAnswer::Status, 500, false, true, true, false},
        {"503", Route::Server, TileAnswer::Status, 503, false, true, true, false},
        {"429", Route::Server, TileAnswer::Status, 429, false, true, true, false},
        {"403", Route::Server, TileAnswer::Status, 403, false, true, true, false},
        {"a web page for a tile", Route::Server, TileAnswer::NotPicture, 0, false, true, true,
         false},
        {"a tile over the cap", Route::Server, TileAnswer::Padded, 0, false, true, true, false},
        {"404", Route::Server, TileAnswer::Status, 404, false, false, false, false},
        {"410", Route::Server, TileAnswer::Status, 410, false, false, false, false},
        {"a proxy's 502, its upstream down", Route::ProxyWithUpstreamDown, TileAnswer::Picture, 0,
         false, true, true, false},
        {"a proxy's 407", Route::ProxyAsksCredentials, TileAnswer::Picture, 0, false, true, true,
         false},
        {"the server's 503 through a proxy", Route::Proxy, TileAnswer::Status, 503, false, true,
         true, false},
        {"the server's 404 through a proxy", Route::Proxy, TileAnswer::Status, 404, false, false,
         false, false},
        {"a new tile", Route::Server, TileAnswer::Given, 0, false, false, false, true},
        {"a new tile through a proxy", Route::Proxy, TileAnswer::Given, 0, false, false, false,
         true},
    };
    testsupport::ScopedEnvironment environment;
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY", "PELMORA_MAP_TILE_URL"}) {
        environment.unset(name);
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int row = 0;
    for (const Case& c : cases) {
        for (const bool fresh : {true, false}) {
            const std::string what = std::string(c.what) + (fresh ? ", fresh" : ", expired");
            const TileKey kept{10, row, 0};
            const TileKey next{10, row, 1};
            ++row;
            // The new tiles are another zoom's colour.
            const QColor keptColour = FakeTileServer::tileColour(10, kept.x, kept.y);
            const QColor newColour = FakeTileServer::tileColour(11, kept.x, kept.y);

            std::unique_ptr<FakeTileServer> tiles;
            std::unique_ptr<testsupport::TunnellingProxy> proxy;
            int port = 1;
            if (c.route != Route::Closed) {
                tiles = std::make_unique<FakeTileServer>();
                ASSERT_TRUE(tiles->isListening());
                port = tiles->port();
                for (const TileKey& key : {kept, next}) {
                    tiles->setGivenStatus(key.zoom, key.x, key.y, c.status);
                    tiles->setGivenBytes(key.zoom, key.x, key.y,
                                         FakeTileServer::tilePng(11, key.x, key.y));
                }
                tiles->setPaddedBytes(600 * 1024);
                tiles->answerWith([&c](int, int, int) { return c.answer; });
                if (c.silent) {
                    tiles->gate().hold();
                }
                if (c.route == Route::ProxyWithUpstreamDown) {
                    tiles.reset();
                }
            }
            QString host = QStringLiteral("127.0.0.1");
            if (c.route == Route::Proxy || c.route == Route::ProxyWithUpstreamDown ||
                c.route == Route::ProxyAsksCredentials) {
                proxy = std::make_unique<testsupport::TunnellingProxy>(
                    c.route == Route::ProxyAsksCredentials
                        ? testsupport::TunnellingProxy::Mode::Refuse407Endless
                        : testsupport::TunnellingProxy::Mode::Carry);
                ASSERT_TRUE(proxy->isListening());
                environment.set("http_proxy", proxy->address());
                // A name on the internet: the proxy alone maps it to this machine.
                host = QString::fromLatin1(testsupport::OriginServer::kTestHost);
            } else {
                environment.unset("http_proxy");
            }
            environment.set(
                "PELMORA_MAP_TILE_URL",
                QStringLiteral("http://%1:%2/{z}/{x}/{y}.png").arg(host).arg(port).toUtf8());
            ASSERT_TRUE(testsupport::keepTileOnDisk(
                home(), kept, FakeTileServer::tilePng(kept.zoom, kept.x, kept.y),
                fresh ? now.addDays(1) : now.addDays(-1)))
                << what;

            MapTileLoader loader;
            loader.setRequestDeadline(1000ms);
            ASSERT_TRUE(fetch(loader, {kept, next})) << what;
            if (tiles) {
                tiles->gate().release();
            }
            const bool keeps = fresh || c.keeps;
            const QImage drawn = loader.tile(kept);
            const QColor expected = keeps ? keptColour : newColour;
            EXPECT_EQ(!drawn.isNull() && drawn.pixelColor(100, 100) == expected, keeps || c.newTile)
                << what;
            EXPECT_EQ(keptOnDisk(kept), keeps || c.newTile) << what;
            EXPECT_EQ(loader.isOffline(), c.offline) << what;
            EXPECT_EQ(!loader.tile(next).isNull(), c.newTile) << what;
            if (tiles) {
                EXPECT_EQ(tiles->requestsFor(kept.zoom, kept.x, kept.y),
                          fresh || c.route == Route::ProxyAsksCredentials ? 0u : 1u)
                    << what;
            }
            if (proxy) {
                EXPECT_GE(proxy->carried(), 1) << what;
            }
        }
    }
}

}  // namespace
