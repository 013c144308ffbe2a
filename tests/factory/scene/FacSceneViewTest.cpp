#include "factory/scene/FacSceneView.h"

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "support/PlatformTest.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// The scene canvas inside its holder, with a photo, fed touches the way the platform does:
// fingers on the screen (the holder's coordinates) given in the canvas's own, turning,
// coordinates.
class SceneCanvas {
public:
    SceneCanvas() {
        holder.addSubview(canvas);
        auto* photo = new platform::ImageView(QRectF(60, 100, 200, 200));
        canvas->setTapSubview(photo);
        canvas->addSubview(photo);
    }

    TapTouchList touches(const QPointF& a, const QPointF& b, int tapCount = 1) const {
        return {TapTouch{1, canvas->convertPointFromView(a, &holder), {}, tapCount},
                TapTouch{2, canvas->convertPointFromView(b, &holder), {}, tapCount}};
    }
    void down(const QPointF& a, const QPointF& b, int tapCount = 1) {
        canvas->gesture().touchesBegan(touches(a, b, tapCount));
    }
    void move(const QPointF& a, const QPointF& b, int tapCount = 1) {
        canvas->gesture().touchesMoved(touches(a, b, tapCount));
    }
    double shownTurn() const {
        const QTransform t = canvas->viewTransform();
        return std::atan2(t.m12(), t.m11());
    }
    QRectF photoFrame() const { return canvas->tapSubview()->frame(); }

    platform::View holder{QRectF(0, 0, 320, 480)};
    FacSceneView* canvas = new FacSceneView(QRectF(0, 0, 320, 480));
};

// Two fingers 160 points apart about (160, 240), the line from the second to the first at
// `degrees` on the screen.
std::pair<QPointF, QPointF> fingersAt(double degrees) {
    const QPointF centre(160, 240);
    const QPointF half(80 * std::cos(degrees * kDegree), 80 * std::sin(degrees * kDegree));
    return {centre + half, centre - half};
}

struct TurnCase {
    std::string name;
    double fromDegrees;
    double toDegrees;
    double turnDegrees;  // the fingers' turn on the screen
};

void PrintTo(const TurnCase& c, std::ostream* out) {
    *out << c.name;
}

class FacSceneViewTurnTest : public testsupport::PlatformTest,
                             public ::testing::WithParamInterface<TurnCase> {};

// The canvas turns with the fingers in small steps, through the vertical and through the half
// turn where the angle's sign changes, and never flips a half turn.
TEST_P(FacSceneViewTurnTest, TurnsWithTheFingers) {
    const TurnCase& c = GetParam();
    SceneCanvas scene;
    auto [a, b] = fingersAt(c.fromDegrees);
    scene.down(a, b);
    scene.move(a, b);  // the gesture's start
    constexpr int kSteps = 8;
    double last = 0;
    for (int i = 1; i <= kSteps; ++i) {
        std::tie(a, b) = fingersAt(c.fromDegrees + (c.toDegrees - c.fromDegrees) * i / kSteps);
        scene.move(a, b);
        const double now = scene.canvas->currentAng();
        EXPECT_LT(std::abs(now - last), 10 * kDegree) << "step " << i;
        last = now;
    }
    EXPECT_NEAR(scene.canvas->currentAng(), c.turnDegrees * kDegree, 1e-3);
    EXPECT_NEAR(scene.shownTurn(), c.turnDegrees * kDegree, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(AroundTheVertical, FacSceneViewTurnTest,
                         ::testing::Values(TurnCase{"ClockwisePastTheVertical", 80, 100, 20},
                                           TurnCase{"AnticlockwisePastTheVertical", 100, 80, -20},
                                           TurnCase{"FromTheVertical", 90, 95, 5},
                                           TurnCase{"OntoTheVertical", 85, 90, 5},
                                           TurnCase{"FromTheOtherVertical", -90, -85, 5},
                                           TurnCase{"PastTheOtherVertical", -95, -85, 10},
                                           TurnCase{"PastTheHalfTurn", 170, 190, 20},
                                           TurnCase{"BackPastTheHalfTurn", -170, -190, -20}),
                         [](const ::testing::TestParamInfo<TurnCase>& info) {
                             return info.param.name;
                         });

using FacSceneViewTest = testsupport::PlatformTest;

// Fingers at one point give no distance and no line: nothing moves, turns or scales, and the
// gesture starts once they part.
TEST_F(FacSceneViewTest, TwoTouchesAtOnePointMoveNothing) {
    SceneCanvas scene;
    const QRectF before = scene.photoFrame();
    const QPointF point(150, 220);
    scene.down(point, point);
    scene.move(point, point);
    scene.move(point, point);
    EXPECT_EQ(scene.photoFrame(), before);
    EXPECT_EQ(scene.canvas->currentAng(), 0);
    EXPECT_TRUE(scene.canvas->viewTransform().isIdentity());

    // Parting starts the gesture; meeting again on a later move changes nothing either.
    scene.move(QPointF(100, 220), QPointF(200, 220));
    scene.move(point, point);
    EXPECT_EQ(scene.photoFrame(), before);
    EXPECT_TRUE(std::isfinite(scene.canvas->currentAng()));
    EXPECT_EQ(scene.canvas->currentAng(), 0);
}

// A two-finger gesture made of repeated taps changes nothing.
TEST_F(FacSceneViewTest, RepeatedTapsMoveNothing) {
    SceneCanvas scene;
    const QRectF before = scene.photoFrame();
    scene.down(QPointF(100, 200), QPointF(200, 200), 2);
    scene.move(QPointF(100, 200), QPointF(200, 200), 2);
    scene.move(QPointF(50, 150), QPointF(250, 300), 2);
    EXPECT_EQ(scene.photoFrame(), before);
    EXPECT_EQ(scene.canvas->currentAng(), 0);
}

// Spreading the fingers scales the photo about their midpoint and moves it with the midpoint.
TEST_F(FacSceneViewTest, PinchScalesAboutTheMidpoint) {
    SceneCanvas scene;
    scene.down(QPointF(110, 200), QPointF(210, 200));
    scene.move(QPointF(110, 200), QPointF(210, 200));
    scene.move(QPointF(60, 210), QPointF(260, 210));
    // Twice the distance about (160, 200), then the midpoint moved 10 points down.
    EXPECT_EQ(scene.photoFrame(), QRectF(-40, 10, 400, 400));
    EXPECT_NEAR(scene.canvas->currentAng(), 0, 1e-6);
}

// The first move of a single finger only sets the anchor; later moves translate the photo.
TEST_F(FacSceneViewTest, OneFingerMovesFromItsSecondMove) {
    SceneCanvas scene;
    FacSceneView* canvas = scene.canvas;
    canvas->gesture().touchesBegan({TapTouch{1, QPointF(100, 100), {}, 1}});
    canvas->gesture().touchesMoved({TapTouch{1, QPointF(120, 100), {}, 1}});
    EXPECT_EQ(scene.photoFrame(), QRectF(60, 100, 200, 200));
    canvas->gesture().touchesMoved({TapTouch{1, QPointF(130, 90), {}, 1}});
    EXPECT_EQ(scene.photoFrame(), QRectF(70, 90, 200, 200));
}

}  // namespace
