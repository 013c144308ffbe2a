// Web Mercator, the projection of the standard XYZ map tiles. At zoom z the world is a square of
// 256 · 2^z pixels: x grows east from longitude −180, y grows south from latitude +85.0511 (where
// the square ends, so the poles themselves are never shown). Tile (x, y) of zoom z covers the
// pixels [256x, 256x + 256) × [256y, 256y + 256) of that square; a point on a tile edge belongs to
// the tile east or south of it.
//
// Pure functions of their arguments; any thread. Zooms need not be whole numbers here; tiles
// exist only for whole zooms from 0 to kMaxZoom.
#pragma once

#include <QHashFunctions>
#include <QPointF>

#include "platform/services/LocationManager.h"

namespace platform::webmercator {

inline constexpr int kTileSize = 256;
inline constexpr int kMaxZoom = 19;
// atan(sinh(π)) in degrees: the latitude of the square's top edge.
inline constexpr double kMaxLatitude = 85.05112877980659;

struct TileKey {
    int zoom = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey&) const = default;
};

inline size_t qHash(const TileKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.zoom, key.x, key.y);
}

// The side of the world square at `zoom`, in pixels.
[[nodiscard]] double worldSize(double zoom);
// The pixel of the world square under a coordinate; latitudes beyond ±kMaxLatitude are taken at
// the edge, longitudes are wrapped into [−180, 180).
[[nodiscard]] QPointF pointForCoordinate(const LocationCoordinate2D& coordinate, double zoom);
// The coordinate under a pixel of the world square; x wraps around the world, y stops at the
// square's edges.
[[nodiscard]] LocationCoordinate2D coordinateForPoint(const QPointF& point, double zoom);
// The tile of whole zoom `zoom` under a coordinate.
[[nodiscard]] TileKey tileForCoordinate(const LocationCoordinate2D& coordinate, int zoom);
// A longitude wrapped into [−180, 180).
[[nodiscard]] double wrapLongitude(double longitude);

}  // namespace platform::webmercator
