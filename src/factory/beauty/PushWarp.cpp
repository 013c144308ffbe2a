/*
 * Drives the push warp over its buffers: each accepted step warps the disc about the last point
 * from the committed picture, by the way from the open push's anchor to the finger, and a commit
 * closes the push. Replay feeds a record through the same step, with every length scaled from the
 * preview's width to the working picture's width.
 */
#include "factory/beauty/PushWarp.h"

#include <cmath>

namespace {

float distance(WarpPoint a, WarpPoint b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

WarpPoint scaled(WarpPoint point, float factor) {
    return {point.x * factor, point.y * factor};
}

}  // namespace

void PushWarp::warpImageDataNextPositionRadiance(WarpPoint last, WarpPoint current, int radius) {
    PixelRows work = m_buffers.work();
    m_buffers.touch(
        WarpKernels::pushStep(m_buffers.committed(), work, last, current, m_startPoint, radius));
}

void PushWarp::commit() {
    m_startPoint = FaceLiftDrawPointDO::kNoPoint;
    m_buffers.commit();
}

bool PushWarp::step(WarpPoint last, WarpPoint current, float radius, double stepLimit) {
    // A finger that did not move warps nothing and leaves any open push open.
    if (last == current) {
        return false;
    }
    if (distance(last, current) >= stepLimit) {
        commit();
        return false;
    }
    if (m_startPoint == FaceLiftDrawPointDO::kNoPoint) {
        m_startPoint = last;
    }
    const float travelled = distance(m_startPoint, current);
    warpImageDataNextPositionRadiance(last, current, int(radius));
    // With radius 60 the push commits once the finger is 20 pixels from the anchor, and the next
    // step anchors a new push at its own last point.
    if (travelled >= radius / 3.0) {
        commit();
    }
    return true;
}

QImage PushWarp::replay(const QImage& image, const QList<FaceLiftDrawPointDO>& record,
                        float previewWidth, const Progress& progress) {
    if (record.isEmpty() || !(previewWidth > 0) || !m_buffers.load(image)) {
        return image;
    }
    // A 1200-pixel-wide picture replayed from a 300-pixel preview gives f = 4, so the 10-pixel
    // step limit becomes 40.
    const float f = m_buffers.width() / previewWidth;
    m_startPoint = FaceLiftDrawPointDO::kNoPoint;
    const int count = int(record.size());
    for (int i = 0; i < count; ++i) {
        if (progress) {
            progress(i, count);
        }
        const FaceLiftDrawPointDO& point = record[i];
        if (point.isSeparator()) {
            commit();
            continue;
        }
        step(scaled(point.lastImagePoint, f), scaled(point.currentImagePoint, f),
             point.linewidth * f, kStepLimit * f);
    }
    return m_buffers.workImage();
}
