// PJAnimation: the collage's ready-made animations. Each call returns a new animation to add to
// a view (PJLayerAnimation::addAnimationForKey): the canvas's pop-over, shake and push, the
// export popover's pop-over and zoom-out, and the control bar's zoom-in and zoom-out. Scales are
// uniform, offsets in points.
#pragma once

#include <memory>

#include "jigsaw/canvas/PJLayerAnimation.h"

class PJAnimation {
public:
    PJAnimation() = delete;

    // Grows from nothing past full size, shrinks back a little and settles, 0.6 s.
    [[nodiscard]] static std::shared_ptr<PJLayerAnimation> popoverAnimation();
    // Grows from nothing to full size, 0.15 s.
    [[nodiscard]] static std::shared_ptr<PJLayerAnimation> zoomInAnimation();
    // Shrinks to nothing in 0.15 s and stays so until removed.
    [[nodiscard]] static std::shared_ptr<PJLayerAnimation> zoomOutAnimation();
    // Four quick jolts up and to the sides, 0.4 s.
    [[nodiscard]] static std::shared_ptr<PJLayerAnimation> shakeAnimation();
    // 100 points to the left and back, 0.2 s each way.
    [[nodiscard]] static std::shared_ptr<PJLayerAnimation> pushAnimation();
};
