// Plane geometry of handles and polygons, in single-precision points.
#pragma once

#include <QPointF>

[[nodiscard]] float distanceBetweenPoint(float x1, float y1, float x2, float y2);

// The angle in radians of the vector from point 1 to point 2, between -pi/2 and 3pi/2. A vertical
// vector (x2 == x1) gives pi/2 when y2 > y1, else -pi/2 (also for two equal points).
[[nodiscard]] float PolarPosition(float x1, float y1, float x2, float y2);

// `point` rotated about `centre` by `angle` radians.
[[nodiscard]] QPointF getRotatedPoint(const QPointF& centre, const QPointF& point, float angle);

// 1 when (x, y) is inside the polygon of `count` points by the even-odd rule, else 0 (also for a
// polygon without points). A point on a lower edge is outside, on an upper edge inside.
[[nodiscard]] int InsidePolygon(const QPointF* points, int count, float x, float y);
