/*
 * Plane helpers for handles and polygons: the distance between points, the polar angle of a
 * vector, rotation of a point about a centre (built from those two), and an even-odd
 * point-in-polygon test that counts the edges crossed by a ray from the point toward larger x.
 */
#include "shell/image/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

float distanceBetweenPoint(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

// atan alone covers only -pi/2 to pi/2, so a vector pointing left gets pi added. For example,
// (0,0) to (-1,-1) gives atan(1) = pi/4, plus pi = 5pi/4.
float PolarPosition(float x1, float y1, float x2, float y2) {
    if (x2 == x1) {
        return y2 > y1 ? std::numbers::pi_v<float> / 2 : -std::numbers::pi_v<float> / 2;
    }
    double angle = std::atan(static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1));
    if (x2 < x1) {
        angle += std::numbers::pi;
    }
    return static_cast<float>(angle);
}

QPointF getRotatedPoint(const QPointF& centre, const QPointF& point, float angle) {
    const auto cx = static_cast<float>(centre.x());
    const auto cy = static_cast<float>(centre.y());
    const auto px = static_cast<float>(point.x());
    const auto py = static_cast<float>(point.y());
    const float distance = distanceBetweenPoint(cx, cy, px, py);
    // Rotation keeps the distance and adds `angle` to the polar angle. For a point straight above
    // or below the centre, PolarPosition's vertical case avoids dividing by zero.
    const float turned = PolarPosition(cx, cy, px, py) + angle;
    return {cx + distance * std::cos(turned), cy + distance * std::sin(turned)};
}

int InsidePolygon(const QPointF* points, int count, float x, float y) {
    if (points == nullptr || count <= 0) {
        return 0;
    }
    int crossings = 0;
    QPointF p1 = points[0];
    // i runs up to count inclusive, so the last edge joins the final point back to points[0].
    for (int i = 1; i <= count; ++i) {
        const QPointF p2 = points[i % count];
        const auto y1 = static_cast<float>(p1.y());
        const auto y2 = static_cast<float>(p2.y());
        const auto x1 = static_cast<float>(p1.x());
        const auto x2 = static_cast<float>(p2.x());
        // Horizontal edges are skipped, and so are edges wholly left of x. The test y > min and y
        // <= max counts a vertex shared by two edges once.
        if (y > std::min(y1, y2) && y <= std::max(y1, y2) && x <= std::max(x1, x2) && y1 != y2) {
            if (x1 == x2) {
                ++crossings;
            } else {
                // The edge's x at height y. For example, edge (0,0)-(2,4) at y = 2 gives
                // (2-0)*(2-0)/(4-0)+0 = 1.
                const float crossingX = (y - y1) * (x2 - x1) / (y2 - y1) + x1;
                if (x <= crossingX) {
                    ++crossings;
                }
            }
        }
        p1 = p2;
    }
    // An odd number of crossings means inside.
    return crossings & 1;
}
