/*
 * Checks the crop frame's touch handling and geometry on a 300 x 400 canvas. A table of drags is
 * replayed through touchBegan, each touchMoved and touchEnded, and the frame that results is
 * checked for its width, height, screen centre and angle text, and for being back in kIdle.
 * Separate tests check which region or turn handle a touch-down picks, that choosing a ratio keeps
 * the frame's area, centre and turn, that a side drag on a turned frame follows the frame's own
 * axis, and that the size text counts picture pixels rather than screen points.
 */
#include "factory/tools/FacCutImageViewFrame.h"

#include <QLineF>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// A canvas of 300 x 400 points; the frame opens at 150 x 200 about the screen point (150, 200),
// its sides at x 75 and 225, y 100 (top) and 300 (bottom).
const QSizeF kCanvas(300, 400);
// The picture fills the canvas, so it bounds the moves: in MoveHeldInsidePicture the finger goes
// to x 500 but the centre stops at x 300, the picture's right edge.
const QRectF kPictureOnScreen(0, 0, 300, 400);

struct Drag {
    const char* name;
    // Left empty, the frame stays free; 0 gives the locked-square cases.
    std::optional<int> proportion;  // chosen before the drag
    std::vector<QPointF> points;    // touch-down, then each move (screen points)
    QSizeF size;                    // w x h after the drag
    QPointF centre;                 // on screen
    const char* angle;              // the angle text
};

// Turn handle 3 is centred 36 points beyond the middle of the right side.
constexpr QPointF kRightHandle(225 + 36, 200);

// Worked examples. In RightSideOut the left side stays at 75 while the right goes to 245, so the
// width is 170 and the centre is 160. In FastRightSideInStopsAt72 the width stops at 72 and the
// left side stays at 75, so the centre is 75 + 36 = 111. The square opens with sides 173.205 (the
// square root of 150 x 200), so its sides lie 86.6025 from the centre; 20 points outward gives
// 193.205, with the centre moving 10 along each axis.
const Drag kDrags[] = {
    {"Move", {}, {{150, 200}, {160, 210}, {170, 230}}, {150, 200}, {170, 230}, "0"},
    {"MoveHeldInsidePicture", {}, {{150, 200}, {500, 200}}, {150, 200}, {300, 200}, "0"},
    {"RightSideOut", {}, {{225, 200}, {245, 200}}, {170, 200}, {160, 200}, "0"},
    {"LeftSideIn", {}, {{75, 200}, {95, 200}}, {130, 200}, {160, 200}, "0"},
    {"BottomSideOut", {}, {{150, 300}, {150, 320}}, {150, 220}, {150, 210}, "0"},
    {"TopSideIn", {}, {{150, 100}, {150, 130}}, {150, 170}, {150, 215}, "0"},
    {"BottomRightCorner", {}, {{225, 300}, {245, 320}}, {170, 220}, {160, 210}, "0"},
    {"BottomLeftCorner", {}, {{75, 300}, {65, 310}}, {160, 210}, {145, 205}, "0"},
    {"TopRightCorner", {}, {{225, 100}, {235, 90}}, {160, 210}, {155, 195}, "0"},
    {"TopLeftCorner", {}, {{75, 100}, {55, 80}}, {170, 220}, {140, 190}, "0"},
    // A fast inward drag stops the side at 72 points within the same move.
    {"FastRightSideInStopsAt72", {}, {{225, 200}, {125, 200}}, {72, 200}, {111, 200}, "0"},
    {"RightSideAcrossTheLeftStopsAt72", {}, {{225, 200}, {0, 200}}, {72, 200}, {111, 200}, "0"},
    {"BottomSideAcrossTheTopStopsAt72", {}, {{150, 300}, {150, 0}}, {150, 72}, {150, 136}, "0"},
    {"TopLeftCornerAcrossStopsAt72", {}, {{75, 100}, {400, 500}}, {72, 72}, {189, 264}, "0"},
    {"InwardThenOutward", {}, {{225, 200}, {125, 200}, {145, 200}}, {92, 200}, {121, 200}, "0"},
    {"TurnQuarterCounterClockwise", {}, {kRightHandle, {150, 100}}, {150, 200}, {150, 200}, "90"},
    {"TurnQuarterClockwise", {}, {kRightHandle, {150, 300}}, {150, 200}, {150, 200}, "270"},
    {"LockedSquareRightSideOutGrowsTheBottom",
     0,
     {{150 + 86.6025, 200}, {150 + 106.6025, 200}},
     {193.205, 193.205},
     {160, 210},
     "0"},
    {"LockedSquareBottomSideOutMovesTheRight",
     0,
     {{150, 200 + 86.6025}, {150, 200 + 106.6025}},
     {193.205, 193.205},
     {160, 210},
     "0"},
    {"OutsideEverythingChangesNothing", {}, {{5, 5}, {60, 60}}, {150, 200}, {150, 200}, "0"},
};

class FacCutImageViewFrameDragTest : public ::testing::TestWithParam<Drag> {};

TEST_P(FacCutImageViewFrameDragTest, EndsWithTheExpectedFrame) {
    const Drag& drag = GetParam();
    FacCutImageViewFrame frame(kCanvas);
    frame.setBackGroundRect(kPictureOnScreen);
    if (drag.proportion) {
        // Applied before the touch-down, so the drag starts from the reshaped frame.
        frame.resetClipPointsWithProportion(*drag.proportion);
    }
    frame.touchBegan(drag.points.front());
    for (size_t i = 1; i < drag.points.size(); ++i) {
        frame.touchMoved(drag.points[i]);
    }
    // Each case must end with touchEnded, which the kIdle check below relies on.
    frame.touchEnded();

    // Sizes and centres are compared within 0.01 to allow for floating-point error in the square
    // root.
    EXPECT_NEAR(frame.clipFrameWidth(), drag.size.width(), 0.01);
    EXPECT_NEAR(frame.clipFrameHeight(), drag.size.height(), 0.01);
    EXPECT_NEAR(frame.screenCenter().x(), drag.centre.x(), 0.01);
    EXPECT_NEAR(frame.screenCenter().y(), drag.centre.y(), 0.01);
    EXPECT_EQ(frame.angleText(), QString::fromLatin1(drag.angle));
    EXPECT_EQ(frame.currentState(), FacCutImageViewFrame::kIdle);
}

INSTANTIATE_TEST_SUITE_P(Drags, FacCutImageViewFrameDragTest, ::testing::ValuesIn(kDrags),
                         [](const ::testing::TestParamInfo<Drag>& info) {
                             return std::string(info.param.name);
                         });

// Each case builds a fresh frame with no picture set, so only the opening geometry decides. The
// turn handles sit 36 points beyond the side middles, and (40, 60) lies clear of both the frame
// and its handles.
TEST(FacCutImageViewFrameTest, TouchStartPicksTheRegionOrTurnHandle) {
    struct Case {
        QPointF point;
        int state;
    };
    const Case cases[] = {
        {{150, 200}, FacCutImageViewFrame::kMove},
        {{150, 300}, FacCutImageViewFrame::kBottomSide},
        {{150, 100}, FacCutImageViewFrame::kTopSide},
        {{75, 200}, FacCutImageViewFrame::kLeftSide},
        {{225, 200}, FacCutImageViewFrame::kRightSide},
        {{75, 300}, FacCutImageViewFrame::kBottomLeft},
        {{225, 300}, FacCutImageViewFrame::kBottomRight},
        {{75, 100}, FacCutImageViewFrame::kTopLeft},
        {{225, 100}, FacCutImageViewFrame::kTopRight},
        {{150, 100 - 36}, FacCutImageViewFrame::kTurn},
        {{75 - 36, 200}, FacCutImageViewFrame::kTurn},
        {{40, 60}, FacCutImageViewFrame::kOutside},
    };
    for (const Case& c : cases) {
        FacCutImageViewFrame frame(kCanvas);
        frame.touchBegan(c.point);
        EXPECT_EQ(frame.currentState(), c.state) << c.point.x() << ", " << c.point.y();
    }
}

TEST(FacCutImageViewFrameTest, ChoosingARatioKeepsAreaCentreAndTurn) {
    FacCutImageViewFrame frame(QSizeF(320, 480));  // opens at 160 x 240
    frame.clipRotate(30);
    const QPointF centre = frame.centerPoint();
    // 160 x 240 is 38400 square points; at 16:9 that area gives a width of sqrt(38400 x 16 / 9) ≈
    // 261.3 and a height of about 147.0.
    frame.resetClipPointsWithProportion(6);  // 16:9
    EXPECT_NEAR(frame.clipFrameWidth(), 261.3, 0.05);
    EXPECT_NEAR(frame.clipFrameHeight(), 147.0, 0.05);
    EXPECT_NEAR(QLineF(frame.centerPoint(), centre).length(), 0, 0.01);
    // clipRotate takes degrees, while clipFrameAngle returns radians: 30 degrees is pi / 6.
    EXPECT_NEAR(frame.clipFrameAngle(), std::numbers::pi / 6, 1e-5);
    EXPECT_TRUE(frame.lockProportion());

    // Going back to free unlocks the ratio, but whproportion keeps the last 16:9 frame's ratio.
    frame.resetClipPointsWithProportion(FacCutImageViewFrame::kProportionFree);
    EXPECT_FALSE(frame.lockProportion());
    EXPECT_NEAR(frame.whproportion(), 261.3 / 147.0, 0.001);
}

TEST(FacCutImageViewFrameTest, TurnedSideDragMovesAlongTheFrameAxis) {
    FacCutImageViewFrame frame(kCanvas);
    // Moving the touch 20 points up widens the frame by 20, and its centre follows half of that,
    // from y 200 to 190.
    frame.clipRotate(90);  // the right side now faces up on screen, at y 200 - 75
    frame.touchBegan(QPointF(150, 125));
    frame.touchMoved(QPointF(150, 105));
    frame.touchEnded();
    EXPECT_NEAR(frame.clipFrameWidth(), 170, 0.01);
    EXPECT_NEAR(frame.clipFrameHeight(), 200, 0.01);
    EXPECT_NEAR(frame.screenCenter().y(), 190, 0.01);
}

TEST(FacCutImageViewFrameTest, SizeTextIsInPicturePixels) {
    FacCutImageViewFrame frame(kCanvas);
    frame.setBackGroundRect(QRectF(0, 0, 150, 100));
    frame.setBackGroundImageSize(QSizeF(600, 400));  // 4 pixels per point
    // The frame opens at 150 x 200 points, which at 4 pixels per point is 600 x 800 pixels.
    EXPECT_EQ(frame.sizeText(), QStringLiteral("600x800"));
}

}  // namespace
