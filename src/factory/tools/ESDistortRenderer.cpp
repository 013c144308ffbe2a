/*
 * Builds and draws the distort mesh. setMeshFrame fills two parallel arrays for the same 16 x 16
 * cells: texture coordinates over the picture's part of the texture, and screen positions with the
 * points near the centre pushed out or pulled in. renderFrame supplies a default centre, rebuilds
 * both arrays and draws them. The setters only store values that the next build reads.
 */
#include "factory/tools/ESDistortRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPoints = ESDistortRenderer::kGrid + 1;

}  // namespace

ESDistortRenderer::ESDistortRenderer() = default;

void ESDistortRenderer::setOffsetYoff(float xOffset, float yOffset) {
    m_xOffset = xOffset;
    m_yOffset = yOffset;
    m_hasOffset = true;
}

void ESDistortRenderer::zoomOffset(float factor) {
    m_xOffset *= factor;
    m_yOffset *= factor;
}

void ESDistortRenderer::setMeshFrame(const TextureInfo& texture, const QRectF& frame) {
    constexpr float kStep = 1.0f / kGrid;
    // Texture grid over the picture's part of the texture, row i = 0 at the picture's bottom.
    const float s = texture.s;
    const float t = texture.t;
    GLfloat* src = m_srcClips.data();
    for (int i = 0; i < kGrid; ++i) {
        for (int j = 0; j < kGrid; ++j) {
            const float left = j * kStep * s;
            const float right = (j + 1) * kStep * s;
            const float lower = (1 - i * kStep) * t;
            const float upper = (1 - (i + 1) * kStep) * t;
            const GLfloat cell[kFloatsPerCell] = {left, lower, right, lower, left,  upper,
                                                  left, upper, right, lower, right, upper};
            // Each cell's six texture points follow the same triangle order as its six screen
            // points in the loop below, so the two arrays pair up vertex by vertex.
            src = std::copy(std::begin(cell), std::end(cell), src);
        }
    }

    // Placement: the picture fills the frame, aspect kept, centred.
    const float w = static_cast<float>(frame.width());
    const float h = static_cast<float>(frame.height());
    const float pictureW = texture.pictureWidth();
    const float pictureH = texture.pictureHeight();
    // Taking the larger scale makes the picture cover the frame: a 1000 x 1000 picture in 320 x
    // 480 gives m 0.48, drawn 480 x 480, left -80, bottom 0.
    const float m = (pictureW > 0 && pictureH > 0) ? std::max(w / pictureW, h / pictureH) : 0;
    const float drawnW = pictureW * m;
    const float drawnH = pictureH * m;
    const float left = (w - drawnW) / 2;
    const float bottom = (h - drawnH) / 2;
    const float cellW = drawnW / kGrid;
    const float cellH = drawnH / kGrid;

    const float cx = m_xOffset;
    // Turns the top-based centre into GL's upward y: with h 480 and yOffset 100, cy is 380.
    const float cy = h - m_yOffset;
    const float radius = m_radius;
    const float power = m_power;
    GLfloat points[kPoints][kPoints][2];
    for (int r = 0; r < kPoints; ++r) {
        for (int k = 0; k < kPoints; ++k) {
            float x = k * cellW + left;
            float y = r * cellH + bottom;
            const float dx = cx - x;
            const float dy = cy - y;
            const float d2 = dx * dx + dy * dy;
            // The box test rejects far points cheaply, and a radius of 0 or less always fails it,
            // so nothing moves.
            if (std::fabs(dx) < radius && std::fabs(dy) < radius && d2 > 0 &&
                d2 <= radius * radius) {
                // With radius 100 and power 0.7, a point 50 right of the centre gets g 0.35 and
                // moves 17.5 further out; a negative power moves it inward instead.
                const float g = (1 - std::sqrt(d2) / radius) * power;
                x -= dx * g;
                y -= dy * g;
            }
            points[r][k][0] = x;
            points[r][k][1] = y;
        }
    }
    GLfloat* dst = m_dstClips.data();
    for (int r = 0; r < kGrid; ++r) {
        for (int k = 0; k < kGrid; ++k) {
            for (const auto& [pr, pk] :
                 {std::pair{r, k}, std::pair{r, k + 1}, std::pair{r + 1, k}, std::pair{r + 1, k},
                  std::pair{r, k + 1}, std::pair{r + 1, k + 1}}) {
                *dst++ = points[pr][pk][0];
                *dst++ = points[pr][pk][1];
            }
        }
    }
}

void ESDistortRenderer::renderFrame(const TextureInfo& texture, const QRectF& frame) {
    if (!m_hasOffset) {
        m_xOffset = static_cast<float>(frame.width()) / 2;
        m_yOffset = static_cast<float>(frame.height()) / 2;
    }
    // Without a usable texture or frame, nothing is built or drawn and m_frame keeps its old
    // value, but the default centre above is still set.
    if (texture.wide == 0 || texture.high == 0 || frame.isNull() || texture.texID == 0) {
        return;
    }
    m_frame = frame;
    setMeshFrame(texture, frame);
    Draw2DTextureTRIANGLES(m_srcClips.data(), m_dstClips.data(), 2 * kCells, texture.texID);
}
