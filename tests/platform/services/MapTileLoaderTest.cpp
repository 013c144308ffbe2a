#include "platform/services/MapTileLoader.h"

#include <QDirIterator>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "platform/services/MapView.h"
#include "support/FakeMapServices.h"
#include "support/PlatformTest.h"

namespace {

using platform::MapTileLoader;
using platform::webmercator::TileKey;
using testsupport::FakeTileServer;
using testsupport::TileAnswer;
using namespace std::chrono_literals;

// What a socket pair on the loopback holds between a client that stopped reading and its server,
// with room to spare: a client that lets in more did not stop.
constexpr long long kMostInFlight = 32LL * 1024 * 1024;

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
    };
    for (const Case& c : cases) {
        const QImage image = MapTileLoader::decodeTile(c.bytes);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.expected) << c.what;
    }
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
    EXPECT_FALSE(loader.isOffline()) << "the server was reached";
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
    // The cache does keep tiles: most of its room is used.
    EXPECT_GT(kept, MapTileLoader::kMaxDiskCacheBytes / 2);
}

}  // namespace
