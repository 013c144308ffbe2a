/*
 * Runs a single eased 0-to-1 animation that feeds a step callback and then calls a completion.
 * Each stop(), including the one that starts every run, bumps a generation counter. A completion
 * compares the generation it captured with the current one, so completions of stopped or replaced
 * runs return without doing anything.
 */
#include "platform/ui/ScrollAnimator.h"

#include <QEasingCurve>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>

#include "platform/ui/Animation.h"

namespace platform {

ScrollAnimator::~ScrollAnimator() {
    stop();
}

void ScrollAnimator::run(double seconds, const std::function<void(qreal)>& step,
                         std::function<void()> done) {
    stop();
    m_running = true;
    // Captured here and checked again when finish runs; any later stop() changes m_generation.
    const int generation = m_generation;
    auto finish = [this, generation, done = std::move(done)] {
        if (generation != m_generation) {
            return;  // stopped or replaced meanwhile
        }
        m_running = false;
        m_animation = nullptr;
        if (done) {
            done();
        }
    };
    // With instant animations or a non-positive duration, the step gets its end value at once and
    // finish is queued on the event loop, not called inline.
    if (Animation::isInstant() || seconds <= 0) {
        step(1.0);
        QTimer::singleShot(0, this, finish);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The duration in milliseconds is at least 1, so a tiny positive duration still animates; e.g.
    // 0.0004 s rounds to 0 and becomes 1.
    animation->setDuration(std::max(1, int(std::lround(seconds * 1000))));
    // Decelerating motion: fast at first, easing into the end.
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [step](const QVariant& value) { step(value.toReal()); });
    connect(animation, &QVariantAnimation::finished, this, finish);
    m_animation = animation;
    // The animation deletes itself once it stops, and the QPointer in m_animation then reads null.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ScrollAnimator::stop() {
    // Invalidates any pending finish, including one already queued by the instant path.
    ++m_generation;
    m_running = false;
    if (m_animation) {
        m_animation->stop();
    }
    m_animation = nullptr;
}

}  // namespace platform
