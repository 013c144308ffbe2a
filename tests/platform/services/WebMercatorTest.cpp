/*
 * Tests the Web Mercator helpers. They cover tile keys of known places, which tile owns a point on
 * a tile edge, a pole or past the last zoom, and world size, which is 256 pixels times two to the
 * zoom. They also check that points and coordinates convert both ways, with longitude wrapping and
 * latitude clamped at kMaxLatitude.
 */
#include "platform/services/WebMercator.h"

#include <gtest/gtest.h>

namespace {

using platform::LocationCoordinate2D;
using namespace platform::webmercator;

TEST(WebMercator, TilesOfKnownPlaces) {
    // The tile numbers the public tile servers use for these places.
    struct Case {
        const char* place;
        LocationCoordinate2D coordinate;
        TileKey tile;
    };
    const Case cases[] = {
        {"London", {51.5074, -0.1278}, {10, 511, 340}},
        {"Paris, the tower", {48.8584, 2.2945}, {16, 33185, 22545}},
        {"Sydney, the opera", {-33.8568, 151.2153}, {12, 3768, 2457}},
        {"the whole world", {12, 34}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The whole TileKey, zoom included, is compared, so the function must echo the zoom it was
        // given.
        EXPECT_EQ(tileForCoordinate(c.coordinate, c.tile.zoom), c.tile) << c.place;
    }
}

TEST(WebMercator, EdgesBelongToTheTileEastAndSouth) {
    struct Case {
        const char* what;
        LocationCoordinate2D coordinate;
        int zoom;
        TileKey tile;
    };
    // At zoom 1 the world is 2 by 2 tiles, and (0, 0) is the corner all four share, so it goes
    // east and south to tile 1, 1. Longitude 180 wraps to -180, column 0. Latitudes beyond
    // kMaxLatitude clamp to row 0 or row 7 at zoom 3. Zoom 25 clamps to kMaxZoom, where the centre
    // is tile 2^(kMaxZoom-1) both ways.
    const Case cases[] = {
        {"the equator and the prime meridian", {0, 0}, 1, {1, 1, 1}},
        {"just north-west of them", {1e-9, -1e-9}, 1, {1, 0, 0}},
        {"the date line, east side", {0, -180}, 2, {2, 0, 2}},
        {"the date line reached from the west", {0, 180}, 2, {2, 0, 2}},
        {"the top edge of the world", {kMaxLatitude, 10}, 3, {3, 4, 0}},
        {"the north pole, beyond the edge", {90, 10}, 3, {3, 4, 0}},
        {"the south pole, beyond the edge", {-90, -10}, 3, {3, 3, 7}},
        {"a zoom beyond the last",
         {0, 0},
         25,
         {kMaxZoom, 1 << (kMaxZoom - 1), 1 << (kMaxZoom - 1)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tileForCoordinate(c.coordinate, c.zoom), c.tile) << c.what;
    }
}

TEST(WebMercator, PointsAndCoordinatesMapBothWays) {
    EXPECT_EQ(worldSize(0), 256);
    // 256 times 2^3 is 2048.
    EXPECT_EQ(worldSize(3), 2048);
    EXPECT_EQ(pointForCoordinate({0, 0}, 0), QPointF(128, 128));
    // The zoom 1 world is 512 wide: longitude -180 is x 0, and the equator is halfway down at 256.
    EXPECT_EQ(pointForCoordinate({0, -180}, 1), QPointF(0, 256));
    const QPointF top = pointForCoordinate({kMaxLatitude, 0}, 0);
    EXPECT_NEAR(top.y(), 0, 1e-9);

    const LocationCoordinate2D places[] = {{51.5074, -0.1278}, {-33.8568, 151.2153}, {84, -179.5}};
    for (const LocationCoordinate2D& place : places) {
        // The fractional zoom 4.5 must round-trip too.
        for (double zoom : {0.0, 4.5, 17.0}) {
            const LocationCoordinate2D back =
                coordinateForPoint(pointForCoordinate(place, zoom), zoom);
            EXPECT_NEAR(back.latitude, place.latitude, 1e-9) << zoom;
            EXPECT_NEAR(back.longitude, place.longitude, 1e-9) << zoom;
        }
    }
    // East of the square's right edge is the west of the world again; the top stops at the edge.
    const LocationCoordinate2D wrapped = coordinateForPoint(QPointF(256 + 64, -50), 0);
    EXPECT_DOUBLE_EQ(wrapped.longitude, -90);
    EXPECT_NEAR(wrapped.latitude, kMaxLatitude, 1e-9);
}

}  // namespace
