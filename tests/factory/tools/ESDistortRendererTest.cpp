#include "factory/tools/ESDistortRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kPoints = ESDistortRenderer::kGrid + 1;

// The undistorted position of vertex (row r from the bottom, column k).
QPointF gridPoint(const QRectF& frame, float pictureW, float pictureH, int r, int k) {
    const qreal m = std::max(frame.width() / pictureW, frame.height() / pictureH);
    const qreal left = (frame.width() - pictureW * m) / 2;
    const qreal bottom = (frame.height() - pictureH * m) / 2;
    return {k * pictureW * m / 16 + left, r * pictureH * m / 16 + bottom};
}

// Vertex (r, k) as stored in the mesh: the first corner of cell (r, k), or for the last row and
// column the matching corner of a neighbouring cell.
QPointF meshPoint(const ESDistortRenderer& renderer, int r, int k) {
    const int row = std::min(r, 15);
    const int column = std::min(k, 15);
    // Corners in storage order: (r, k), (r, k + 1), (r + 1, k), (r + 1, k), (r, k + 1), (r+1, k+1).
    const int corner = (r > row ? 2 : 0) + (k > column ? 1 : 0);
    const int index = (row * 16 + column) * 12 + (corner == 3 ? 10 : corner * 2);
    return {renderer.dstClips()[index], renderer.dstClips()[index + 1]};
}

TextureInfo texture(int wide, int high, float s = 1, float t = 1) {
    TextureInfo info;
    info.texID = 1;
    info.wide = wide;
    info.high = high;
    info.s = s;
    info.t = t;
    return info;
}

struct WarpCase {
    const char* name;
    float power;
    float radius;
    bool moves;
};

class ESDistortRendererWarpTest : public ::testing::TestWithParam<WarpCase> {};

// A bulge pushes vertices inside the radius away from the centre, a pinch pulls them in; outside
// the radius, at the centre, with no power or with no radius, nothing moves.
TEST_P(ESDistortRendererWarpTest, MovesOnlyVerticesInsideTheRadius) {
    const WarpCase& c = GetParam();
    const QRectF frame(0, 0, 320, 240);
    ESDistortRenderer renderer;
    renderer.setPower(c.power);
    renderer.setRadius(c.radius);
    renderer.setOffsetYoff(160, 120);  // exactly on vertex (8, 8)
    renderer.setMeshFrame(texture(320, 240), frame);
    const QPointF centre(160, 120);
    int moved = 0;
    for (int r = 0; r < kPoints; ++r) {
        for (int k = 0; k < kPoints; ++k) {
            const QPointF before = gridPoint(frame, 320, 240, r, k);
            const QPointF after = meshPoint(renderer, r, k);
            const qreal d = QLineF(centre, before).length();
            if (!c.moves || d == 0 || d >= c.radius) {
                EXPECT_NEAR(after.x(), before.x(), 1e-3) << r << "," << k;
                EXPECT_NEAR(after.y(), before.y(), 1e-3) << r << "," << k;
                continue;
            }
            ++moved;
            const qreal dAfter = QLineF(centre, after).length();
            if (c.power > 0) {
                EXPECT_GT(dAfter, d) << r << "," << k;
            } else {
                EXPECT_LT(dAfter, d) << r << "," << k;
            }
        }
    }
    EXPECT_EQ(moved > 0, c.moves);
}

INSTANTIATE_TEST_SUITE_P(
    Warps, ESDistortRendererWarpTest,
    ::testing::Values(WarpCase{"Bulge", 0.7f, 100, true}, WarpCase{"StrongestPinch", -1, 100, true},
                      WarpCase{"NoPower", 0, 100, false}, WarpCase{"ZeroRadius", 1, 0, false},
                      WarpCase{"NegativeRadius", 1, -80, false}),
    [](const ::testing::TestParamInfo<WarpCase>& info) { return std::string(info.param.name); });

// Padded to power-of-two sides, the mesh still covers just the picture: texture coordinates stop
// at s and t, and the placement uses the picture's own size.
TEST(ESDistortRendererTest, APaddedTextureIsSampledOnlyWhereThePictureIs) {
    ESDistortRenderer renderer;
    renderer.setPower(0);
    const float s = 300.0f / 512;
    const float t = 200.0f / 256;
    renderer.setMeshFrame(texture(512, 256, s, t), QRectF(0, 0, 300, 200));
    float maxS = 0;
    float maxT = 0;
    for (int i = 0; i < ESDistortRenderer::kCells * 6; ++i) {
        maxS = std::max(maxS, renderer.srcClips()[i * 2]);
        maxT = std::max(maxT, renderer.srcClips()[i * 2 + 1]);
    }
    EXPECT_FLOAT_EQ(maxS, s);
    EXPECT_FLOAT_EQ(maxT, t);
    EXPECT_NEAR(meshPoint(renderer, 16, 16).x(), 300, 1e-3);
    EXPECT_NEAR(meshPoint(renderer, 16, 16).y(), 200, 1e-3);
    EXPECT_NEAR(meshPoint(renderer, 0, 0).x(), 0, 1e-3);
}

// The first draw centres a warp whose centre was never set; a centre dragged past the left or top
// edge (negative) stays where it was put.
TEST(ESDistortRendererTest, OnlyAnUnsetCentreIsCentred) {
    const QRectF frame(0, 0, 300, 200);
    ESDistortRenderer fresh;
    fresh.renderFrame(TextureInfo{}, frame);
    EXPECT_EQ(fresh.xOffset(), 150);
    EXPECT_EQ(fresh.yOffset(), 100);
    ESDistortRenderer dragged;
    dragged.setOffsetYoff(-10, -20);
    dragged.renderFrame(TextureInfo{}, frame);
    EXPECT_EQ(dragged.xOffset(), -10);
    EXPECT_EQ(dragged.yOffset(), -20);
}

}  // namespace
