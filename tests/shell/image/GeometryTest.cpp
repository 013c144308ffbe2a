/*
 * Checks the plane geometry helpers: the angle of one point as seen from another, turning a point
 * about a centre, the distance between two points, and the even-odd point-in-polygon test. Each
 * test walks a table or a short list of cases and tags each row with SCOPED_TRACE, so a failure
 * names its input.
 */
#include "shell/image/Geometry.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(GeometryTest, PolarPositionCoversEveryQuadrantAndTheVerticals) {
    // The expected angles lie in [-π/2, 3π/2): a point below and to the left, such as (-1, -1),
    // gives 5π/4 and not -3π/4, while straight below gives -π/2.
    const struct {
        float x2, y2, expected;
    } cases[] = {
        {1, 0, 0},
        {1, 1, kPi / 4},
        {-1, 0, kPi},
        {-1, -1, 5 * kPi / 4},
        {-1, 1, 3 * kPi / 4},
        {0, 1, kPi / 2},
        {0, -1, -kPi / 2},
        {0, 0, -kPi / 2},  // equal points count as "not above"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x2 << ", " << c.y2);
        EXPECT_NEAR(PolarPosition(0, 0, c.x2, c.y2), c.expected, 1e-6);
    }
}

TEST(GeometryTest, RotatedPointTurnsAboutTheCentre) {
    // Turning (1, 0) by a positive quarter turn about the origin lands on (0, 1), so a positive
    // angle turns from +x toward +y.
    const QPointF quarter = getRotatedPoint({0, 0}, {1, 0}, kPi / 2);
    EXPECT_NEAR(quarter.x(), 0, 1e-6);
    EXPECT_NEAR(quarter.y(), 1, 1e-6);

    // (13, 14) is (3, 4) from the centre (10, 10); a half turn makes the offset (-3, -4), giving
    // (7, 6), and the offset's length 5 is what distanceBetweenPoint must return.
    const QPointF half = getRotatedPoint({10, 10}, {13, 14}, kPi);
    EXPECT_NEAR(half.x(), 7, 1e-5);
    EXPECT_NEAR(half.y(), 6, 1e-5);
    EXPECT_FLOAT_EQ(distanceBetweenPoint(10, 10, 13, 14), 5);
}

TEST(GeometryTest, InsidePolygonUsesTheEvenOddRuleWithHalfOpenEdges) {
    const QPointF square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A concave "U": the notch between x 3..7 above y 4 is outside.
    const QPointF u[] = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 4}, {3, 4}, {3, 10}, {0, 10}};
    // On the square, (5, 0) on the bottom edge counts as outside but (5, 10) on the top edge
    // counts as inside. In the U, (5, 8) sits in the notch and is outside, while (5, 2) below it
    // and (1, 8), (9, 8) in the arms are inside.
    const struct {
        const QPointF* points;
        int count;
        float x, y;
        int expected;
    } cases[] = {
        {square, 4, 5, 5, 1},  {square, 4, 5, 0, 0}, {square, 4, 5, 10, 1}, {square, 4, 11, 5, 0},
        {square, 4, -1, 5, 0}, {u, 8, 5, 8, 0},      {u, 8, 5, 2, 1},       {u, 8, 1, 8, 1},
        {u, 8, 9, 8, 1},       {square, 0, 5, 5, 0},  // no points at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " of " << c.count);
        // InsidePolygon answers 1 or 0, and a count of zero gives 0 whatever the point.
        EXPECT_EQ(InsidePolygon(c.points, c.count, c.x, c.y), c.expected);
    }
}

}  // namespace
