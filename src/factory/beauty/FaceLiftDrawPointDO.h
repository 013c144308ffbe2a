// FaceLiftDrawPointDO: one finger step of the face-lift tool's stroke record, in the preview's
// pixels: where the finger was, where it is now and the push radius it pushed with. A separator
// (both points (-1, -1), radius -1) closes each stroke at the finger's lift.
#pragma once

#include "factory/beauty/WarpKernels.h"

struct FaceLiftDrawPointDO {
    WarpPoint lastImagePoint;
    WarpPoint currentImagePoint;
    float linewidth = 0;

    static constexpr WarpPoint kNoPoint{-1, -1};

    static FaceLiftDrawPointDO separator() { return {kNoPoint, kNoPoint, -1}; }
    bool isSeparator() const {
        return lastImagePoint == kNoPoint && currentImagePoint == kNoPoint && linewidth < 0;
    }
    friend bool operator==(const FaceLiftDrawPointDO&, const FaceLiftDrawPointDO&) = default;
};
