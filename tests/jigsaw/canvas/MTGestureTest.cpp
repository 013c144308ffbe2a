/*
 * Checks transformForTouchTracks, which turns finger tracks into one transform acting about a
 * given centre, against gestures worked by hand. Each case gives the scale and clockwise turn it
 * expects, and whether both counting fingers must end up where they are now. The last test checks
 * that the numbers come back at float precision.
 */
#include "jigsaw/canvas/MTGesture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct GestureCase {
    const char* name;
    std::vector<MTTouchTrack> tracks;
    QPointF center;
    double scale;        // expected uniform scale
    double degrees;      // expected turn, clockwise on screen
    bool keepsFirstTwo;  // both counting fingers stay on their content points
};

// Lets gtest name a failing case by its name field.
void PrintTo(const GestureCase& c, std::ostream* out) {
    *out << c.name;
}

using T = MTTouchTrack;

class GestureTest : public ::testing::TestWithParam<GestureCase> {};

// The transform acts about center, so the point is taken relative to the centre, mapped, then
// moved back.
QPointF carried(const QTransform& t, const QPointF& p, const QPointF& center) {
    return t.map(p - center) + center;
}

TEST_P(GestureTest, CarriesTheFingersContentAlong) {
    const GestureCase& g = GetParam();
    const QTransform t = transformForTouchTracks(g.tracks, g.center);
    // Together these checks allow only a turn plus a uniform scale: m11 equal to m22 and m12
    // opposite to m21 rule out stretch, shear and mirroring.
    EXPECT_NEAR(std::hypot(t.m11(), t.m12()), g.scale, 1e-5);
    EXPECT_NEAR(std::atan2(t.m12(), t.m11()) * 180 / M_PI, g.degrees, 1e-4);
    EXPECT_DOUBLE_EQ(t.m11(), t.m22());
    EXPECT_DOUBLE_EQ(t.m12(), -t.m21());
    // Only the first two fingers drive the gesture. With none, as in NoFinger, no finger is
    // checked, and with one only that finger is.
    const std::size_t counted = g.keepsFirstTwo ? std::min<std::size_t>(2, g.tracks.size()) : 1;
    for (std::size_t i = 0; i < counted; ++i) {
        const QPointF at = carried(t, g.tracks[i].start, g.center);
        EXPECT_NEAR(at.x(), g.tracks[i].current.x(), 1e-3) << "finger " << i;
        EXPECT_NEAR(at.y(), g.tracks[i].current.y(), 1e-3) << "finger " << i;
    }
}

// TurnPinchAndMove traced: the gap between the fingers goes from (10, 0) to (0, 20), twice as long
// and a quarter turn clockwise. About (5, 5) the first finger's (-5, -5) becomes (10, -10), so a
// shift of (-5, 15) is needed to reach (10, 10). In CoincidentFingersOnlyMove the fingers start a
// fraction of a point apart, where no scale or turn can be taken, so the result only moves with
// the first finger.
INSTANTIATE_TEST_SUITE_P(
    Gestures, GestureTest,
    ::testing::Values(
        GestureCase{"NoFinger", {}, {50, 50}, 1, 0, true},
        GestureCase{"OneFingerDrag", {T{{10, 10}, {35, -5}}}, {120, 180}, 1, 0, true},
        GestureCase{"PinchToTwice",
                    {T{{90, 100}, {80, 100}}, T{{110, 100}, {120, 100}}},
                    {100, 100},
                    2,
                    0,
                    true},
        GestureCase{"PinchOffCentre",
                    {T{{10, 20}, {0, 10}}, T{{30, 40}, {40, 50}}},
                    {100, 200},
                    2,
                    0,
                    true},
        GestureCase{"QuarterTurn",
                    {T{{100, 50}, {150, 100}}, T{{100, 150}, {50, 100}}},
                    {100, 100},
                    1,
                    90,
                    true},
        GestureCase{
            "TurnPinchAndMove", {T{{0, 0}, {10, 10}}, T{{10, 0}, {10, 30}}}, {5, 5}, 2, 90, true},
        GestureCase{"CoincidentFingersOnlyMove",
                    {T{{40, 40}, {50, 45}}, T{{40.2, 40.1}, {90, 90}}},
                    {0, 0},
                    1,
                    0,
                    false},
        GestureCase{"ThirdFingerIgnored",
                    {T{{90, 100}, {80, 100}}, T{{110, 100}, {120, 100}}, T{{0, 0}, {300, -40}}},
                    {100, 100},
                    2,
                    0,
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// 0.1 and 0.2 are not exact in float, so equality with double(0.1f) shows the offset went through
// float.
TEST(MTGestureTest, ResultIsRoundedToFloats) {
    const std::vector<MTTouchTrack> tracks{MTTouchTrack{{0, 0}, {0.1, 0.2}}};
    const QTransform t = transformForTouchTracks(tracks, {});
    EXPECT_EQ(t.dx(), double(0.1f));
    EXPECT_EQ(t.dy(), double(0.2f));
}

}  // namespace
