/*
 * Builds each ready-made animation as a fresh PJLayerAnimation whose steps are keyframes in
 * seconds: scale steps for KeyPath::Transform, offset steps for KeyPath::Position. Once a later
 * step in the list begins, it takes over from the earlier ones.
 */
#include "jigsaw/canvas/PJAnimation.h"

namespace {

// The smallest scale used, so growing from and shrinking to nothing use a tiny non-zero scale
// rather than zero.
constexpr qreal kNothing = 0.001;

using Step = PJLayerAnimation::Step;

Step scaleStep(double begin, double duration, qreal from, qreal to) {
    Step step;
    step.beginTime = begin;
    step.duration = duration;
    step.fromScale = from;
    step.toScale = to;
    return step;
}

// Leaves fromOffset at the Step default; with autoreverses the step goes out and back, taking
// twice its duration.
Step moveStep(double begin, double duration, QPointF by, bool autoreverses) {
    Step step;
    step.beginTime = begin;
    step.duration = duration;
    step.toOffset = by;
    step.autoreverses = autoreverses;
    return step;
}

}  // namespace

std::shared_ptr<PJLayerAnimation> PJAnimation::popoverAnimation() {
    auto animation = std::make_shared<PJLayerAnimation>();
    animation->keyPath = PJLayerAnimation::KeyPath::Transform;
    // Three back-to-back 0.2 s steps, 0.001 to 1.2 to 0.85 to 1; the easing curve spans the whole
    // 0.6 s, not each step.
    animation->steps = {scaleStep(0, 0.2, kNothing, 1.2), scaleStep(0.2, 0.2, 1.2, 0.85),
                        scaleStep(0.4, 0.2, 0.85, 1)};
    animation->duration = 0.6;
    animation->timing = QEasingCurve::InOutQuad;
    return animation;
}

std::shared_ptr<PJLayerAnimation> PJAnimation::zoomInAnimation() {
    auto animation = std::make_shared<PJLayerAnimation>();
    animation->keyPath = PJLayerAnimation::KeyPath::Transform;
    animation->steps = {scaleStep(0, 0.15, kNothing, 1)};
    animation->duration = 0.15;
    return animation;
}

std::shared_ptr<PJLayerAnimation> PJAnimation::zoomOutAnimation() {
    auto animation = std::make_shared<PJLayerAnimation>();
    animation->keyPath = PJLayerAnimation::KeyPath::Transform;
    animation->steps = {scaleStep(0, 0.15, 1, kNothing)};
    animation->duration = 0.15;
    // Keeps the view shrunk after the end; it returns to scale 1 only when the animation is
    // removed or replaced.
    animation->removedOnCompletion = false;
    return animation;
}

std::shared_ptr<PJLayerAnimation> PJAnimation::shakeAnimation() {
    auto animation = std::make_shared<PJLayerAnimation>();
    animation->keyPath = PJLayerAnimation::KeyPath::Position;
    // Each jolt takes 0.05 s out and 0.05 s back, and a new one begins every 0.1 s, so the four
    // fill 0.4 s exactly.
    animation->steps = {moveStep(0, 0.05, {-10, -10}, true), moveStep(0.1, 0.05, {10, -10}, true),
                        moveStep(0.2, 0.05, {-10, -10}, true),
                        moveStep(0.3, 0.05, {10, -10}, true)};
    animation->duration = 0.4;
    return animation;
}

std::shared_ptr<PJLayerAnimation> PJAnimation::pushAnimation() {
    auto animation = std::make_shared<PJLayerAnimation>();
    animation->keyPath = PJLayerAnimation::KeyPath::Position;
    animation->steps = {moveStep(0, 0.2, {-100, 0}, true)};
    // 0.2 s out plus 0.2 s back.
    animation->duration = 0.4;
    animation->timing = QEasingCurve::InOutQuad;
    return animation;
}
