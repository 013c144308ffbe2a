// ScrollAnimator: runs one scroll animation at a time for a scroll view: a step function called
// with the eased progress (0 to 1) every frame, then a closing call. A new run or stop() ends the
// running one without its closing call. With Animation::isInstant() the step jumps to 1 at once
// and the closing call comes on the next pass of the event loop, as block-animation completions
// do.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QVariantAnimation;

namespace platform {

class ScrollAnimator : public QObject {
    Q_OBJECT
public:
    explicit ScrollAnimator(QObject* parent = nullptr) : QObject(parent) {}
    ~ScrollAnimator() override;

    void run(double seconds, const std::function<void(qreal progress)>& step,
             std::function<void()> done);
    void stop();
    bool isRunning() const { return m_running; }

private:
    QPointer<QVariantAnimation> m_animation;
    int m_generation = 0;
    bool m_running = false;
};

}  // namespace platform
