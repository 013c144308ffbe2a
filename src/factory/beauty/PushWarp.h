// PushWarp: the push warp over one picture: its buffers and the push in progress. One finger step
// from the last to the current point pushes the content under the finger along with it; a push
// opens at its first step (its anchor is that step's last point) and every later step re-warps
// the committed picture with the whole way from the anchor to the finger. The push closes (a
// commit) once the finger is a third of the radius away from the anchor, at a step of the step
// limit or more (which warps nothing), and at the finger's lift.
//
// The face-lift canvas steps live on the preview with a limit of 10 pixels; the replay runs the
// same steps on the working rendition with every length, the limit included, scaled by the ratio
// of the widths, so it makes the same decisions.
//
//     PushWarp warp;
//     warp.buffers().load(preview);
//     warp.step(last, current, 50, PushWarp::kStepLimit);
//     warp.commit();  // the finger lifted
//
// Main thread only.
#pragma once

#include <QImage>
#include <QList>

#include <functional>

#include "factory/beauty/FaceLiftDrawPointDO.h"
#include "factory/beauty/WarpBuffers.h"
#include "factory/beauty/WarpKernels.h"

class PushWarp {
public:
    // A finger step this long (in preview pixels) or longer warps nothing.
    static constexpr double kStepLimit = 10.0;
    // Told before each record of a replay: its index and the record's length.
    using Progress = std::function<void(int index, int count)>;

    WarpBuffers& buffers() { return m_buffers; }
    const WarpBuffers& buffers() const { return m_buffers; }
    // The anchor of the open push; FaceLiftDrawPointDO::kNoPoint when none is open.
    WarpPoint startPoint() const { return m_startPoint; }

    // One finger step. Returns true when it warped the work buffer.
    bool step(WarpPoint last, WarpPoint current, float radius, double stepLimit);
    // One warp of the disc about `last` with the open push's anchor (warpImageData).
    void warpImageDataNextPositionRadiance(WarpPoint last, WarpPoint current, int radius);
    // Closes the open push: the work buffer becomes the committed picture.
    void commit();

    // Loads `image` and replays `record`, made on a picture `previewWidth` pixels wide, on it;
    // returns the pushed picture, or `image` itself when the record is empty or nothing can be
    // loaded.
    QImage replay(const QImage& image, const QList<FaceLiftDrawPointDO>& record, float previewWidth,
                  const Progress& progress = {});

private:
    WarpBuffers m_buffers;
    WarpPoint m_startPoint = FaceLiftDrawPointDO::kNoPoint;
};
