// ESDistortRenderer: the distort tool's warped mesh. A picture texture is drawn through a 16 x 16
// grid of cells (two triangles each) whose vertices are pushed away from a centre inside a radius
// (a positive power: the area bulges) or pulled toward it (a negative power: it pinches). The
// displacement is zero at the centre and at the rim; a power of 0 or a radius of 0 or less moves
// nothing.
//
// The picture fills the frame with its aspect kept (the overflow is cut off). Coordinates: the
// centre is given in frame points with y measured from the top; the mesh is built in GL's
// convention, y upward from the frame's bottom-left corner. When the texture was padded to
// power-of-two sides, the mesh samples only the picture's part of it.
//
// setMeshFrame is pure arithmetic; renderFrame also draws with the current GL context.
#pragma once

#include <GLES/gl.h>

#include <QPointF>
#include <QRectF>

#include <array>

#include "factory/tools/DistortGLFunctions.h"

class ESDistortRenderer {
public:
    static constexpr int kGrid = 16;
    static constexpr int kCells = kGrid * kGrid;
    static constexpr int kFloatsPerCell = 12;
    static constexpr float kDefaultRadius = 100;
    static constexpr float kDefaultPower = 0.7f;

    ESDistortRenderer();

    void setPower(float power) { m_power = power; }
    void setRadius(float radius) { m_radius = radius; }
    // The centre, in frame points with y from the top.
    void setOffsetYoff(float xOffset, float yOffset);
    void zoomRadius(float factor) { m_radius *= factor; }
    void zoomOffset(float factor);

    // Builds the mesh for a texture and a frame (only the frame's size is used).
    void setMeshFrame(const TextureInfo& texture, const QRectF& frame);
    // Centres a centre not set yet, rebuilds the mesh and draws its 512 triangles.
    void renderFrame(const TextureInfo& texture, const QRectF& frame);

    float power() const { return m_power; }
    float radius() const { return m_radius; }
    float xOffset() const { return m_xOffset; }
    float yOffset() const { return m_yOffset; }
    bool hasOffset() const { return m_hasOffset; }
    QRectF meshFrame() const { return m_frame; }
    float meshPointsCounts() const { return static_cast<float>(kCells); }
    const std::array<GLfloat, kCells * kFloatsPerCell>& srcClips() const { return m_srcClips; }
    const std::array<GLfloat, kCells * kFloatsPerCell>& dstClips() const { return m_dstClips; }

private:
    std::array<GLfloat, kCells * kFloatsPerCell> m_srcClips{};
    std::array<GLfloat, kCells * kFloatsPerCell> m_dstClips{};
    QRectF m_frame;
    float m_xOffset = -1;
    float m_yOffset = -1;
    // Whether a centre was given: a centre dragged left of or above the frame is negative too,
    // and must not snap back to the middle.
    bool m_hasOffset = false;
    float m_radius = kDefaultRadius;
    float m_power = kDefaultPower;
};
