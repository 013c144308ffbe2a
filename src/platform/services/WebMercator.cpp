/*
 * Converts between map coordinates and pixels of the Web Mercator world square, and finds the tile
 * under a coordinate. pointForCoordinate and coordinateForPoint invert each other within the
 * square. tileForCoordinate projects at a clamped whole zoom and divides by the tile size.
 */
#include "platform/services/WebMercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::webmercator {
namespace {

constexpr double kPi = std::numbers::pi;

double radians(double degrees) {
    return degrees * kPi / 180.0;
}

double degrees(double radians) {
    return radians * 180.0 / kPi;
}

}  // namespace

double worldSize(double zoom) {
    return kTileSize * std::exp2(zoom);
}

double wrapLongitude(double longitude) {
    // fmod keeps the sign of its first argument, so negative results are lifted by 360: −190 gives
    // fmod(−10, 360) = −10, then 350, then 170; 180 gives 0, then −180.
    double wrapped = std::fmod(longitude + 180.0, 360.0);
    if (wrapped < 0) {
        wrapped += 360.0;
    }
    return wrapped - 180.0;
}

QPointF pointForCoordinate(const LocationCoordinate2D& coordinate, double zoom) {
    const double size = worldSize(zoom);
    const double latitude = radians(std::clamp(coordinate.latitude, -kMaxLatitude, kMaxLatitude));
    const double x = (wrapLongitude(coordinate.longitude) + 180.0) / 360.0;
    // y is 0 at +kMaxLatitude and 1 at −kMaxLatitude.
    const double y = (1.0 - std::asinh(std::tan(latitude)) / kPi) / 2.0;
    return QPointF(x * size, std::clamp(y, 0.0, 1.0) * size);
}

LocationCoordinate2D coordinateForPoint(const QPointF& point, double zoom) {
    const double size = worldSize(zoom);
    const double y = std::clamp(point.y() / size, 0.0, 1.0);
    LocationCoordinate2D coordinate;
    // Inverts the y formula above: y = 0 gives atan(sinh(π)), the top edge.
    coordinate.latitude = degrees(std::atan(std::sinh(kPi * (1.0 - 2.0 * y))));
    coordinate.longitude = wrapLongitude(point.x() / size * 360.0 - 180.0);
    return coordinate;
}

TileKey tileForCoordinate(const LocationCoordinate2D& coordinate, int zoom) {
    const int clampedZoom = std::clamp(zoom, 0, kMaxZoom);
    const QPointF point = pointForCoordinate(coordinate, clampedZoom);
    // Points on the south or east edge land one tile past the last and are clamped back: at zoom
    // 1, y = 512 gives row 2, kept at 1.
    const int last = (1 << clampedZoom) - 1;
    return TileKey{clampedZoom, std::clamp(static_cast<int>(point.x() / kTileSize), 0, last),
                   std::clamp(static_cast<int>(point.y() / kTileSize), 0, last)};
}

}  // namespace platform::webmercator
