// WarpBuffers: the two pictures of a warp canvas: the committed picture, which warp steps read,
// and the work buffer they write into. A commit makes the work buffer the new committed picture;
// between commits every step re-warps from the same committed picture. Only the pixels steps
// wrote since the last commit are copied, so a commit costs the stroke's area, not the picture's.
//
// Both are premultiplied 4-byte pixels at the picture's whole-point size (see WarpKernels).
// Main thread only (the canvases own one each).
#pragma once

#include <QImage>
#include <QRect>

#include "factory/effects/PixelRows.h"

class WarpBuffers {
public:
    // Both pictures become the image's pixels; false, and the buffers are kept as they were, for
    // a null or empty image.
    bool load(const QImage& image);
    void clear();
    bool isEmpty() const { return m_committed.isNull(); }

    // The picture's size in pixels.
    float width() const { return float(m_committed.width()); }
    float height() const { return float(m_committed.height()); }

    ConstPixelRows committed() const;
    PixelRows work();
    // Notes that a step wrote `rect` of the work buffer.
    void touch(const QRect& rect) { m_touched |= rect; }
    void commit();
    // A new picture holding a copy of the work buffer.
    QImage workImage() const;

private:
    QImage m_committed;
    QImage m_work;
    QRect m_touched;
};
