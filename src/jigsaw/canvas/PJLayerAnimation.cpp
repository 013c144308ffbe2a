/*
 * Runs PJLayerAnimation objects on views. Each added animation becomes a LayerAnimator, a child
 * QObject of the view named after its key, so lookup, replacement and removal search the view's
 * direct children by name. A QVariantAnimation drives eased seconds from 0 to totalDuration, and
 * each value goes through scaleAt or offsetAt to the view's scale or position. The delegate hears
 * false when an animator is stopped before its end and true when it runs to the end; a finished
 * animator with removedOnCompletion off stays, holding the final state, until removed or replaced.
 */
#include "jigsaw/canvas/PJLayerAnimation.h"

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

namespace {

// Runs one animation on one view; a child of the view, named after the key.
class LayerAnimator : public QObject {
public:
    LayerAnimator(platform::View* view, std::shared_ptr<PJLayerAnimation> animation,
                  const QString& key)
        : QObject(view), m_view(view), m_animation(std::move(animation)) {
        setObjectName(objectNameFor(key));
    }

    static QString objectNameFor(const QString& key) {
        return QStringLiteral("PJLayerAnimation:") + key;
    }

    const std::shared_ptr<PJLayerAnimation>& animation() const { return m_animation; }
    bool isFinished() const { return m_finished; }

    void start() {
        const double total = m_animation->totalDuration();
        // Instant mode or a zero length finishes on the next event-loop pass, so the new
        // animation's finish is never reported inside addAnimationForKey.
        if (platform::Animation::isInstant() || total <= 0) {
            QTimer::singleShot(0, this, [this] { finish(); });
            return;
        }
        m_driver = new QVariantAnimation(this);
        m_driver->setStartValue(0.0);
        m_driver->setEndValue(total);
        // The driver's value is seconds into the animation, eased as a whole; its run time is that
        // total in whole milliseconds, truncated.
        m_driver->setDuration(int(total * 1000));
        m_driver->setEasingCurve(m_animation->timing);
        connect(m_driver, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { apply(value.toDouble()); });
        connect(m_driver, &QVariantAnimation::finished, this, [this] { finish(); });
        // Shows the first frame at once instead of waiting for the driver's first tick.
        apply(0);
        m_driver->start();
    }

    // Stops without finishing (replaced or removed): the view goes back to its model state.
    void stop() {
        if (m_driver) {
            m_driver->stop();
        }
        reset();
        // An animator already finished and kept is only reset, not reported a second time.
        if (!m_finished) {
            m_finished = true;
            notify(false);
        }
    }

    void reset() {
        if (!m_view) {
            return;
        }
        if (m_animation->keyPath == PJLayerAnimation::KeyPath::Transform) {
            // Sets scale 1 or position (0, 0) outright, not whatever value the view had before the
            // animation.
            m_view->setScale(1);
        } else {
            m_view->setPos(0, 0);
        }
    }

private:
    void apply(double seconds) {
        if (!m_view) {
            return;
        }
        if (m_animation->keyPath == PJLayerAnimation::KeyPath::Transform) {
            // Scaling about the bounds' centre makes the view grow and shrink in place.
            m_view->setTransformOriginPoint(m_view->bounds().center());
            m_view->setScale(m_animation->scaleAt(seconds));
        } else {
            m_view->setPos(m_animation->offsetAt(seconds));
        }
    }

    void finish() {
        // Guards against a second finish, for example after stop has run.
        if (m_finished) {
            return;
        }
        apply(m_animation->totalDuration());
        m_finished = true;
        // The delegate call may run any code; the local shared_ptr keeps the animation alive and
        // self tells whether the animator still exists afterwards.
        const std::shared_ptr<PJLayerAnimation> keep = m_animation;
        QPointer<LayerAnimator> self(this);
        if (keep->removedOnCompletion) {
            reset();
        }
        notify(true);
        if (self && keep->removedOnCompletion) {
            deleteLater();
        }
    }

    void notify(bool finished) {
        const std::shared_ptr<PJLayerAnimation> keep = m_animation;
        if (PJAnimationDelegate* delegate = keep->delegate()) {
            delegate->animationDidStopFinished(keep.get(), finished);
        }
    }

    QPointer<platform::View> m_view;
    std::shared_ptr<PJLayerAnimation> m_animation;
    QVariantAnimation* m_driver = nullptr;
    bool m_finished = false;
};

LayerAnimator* animatorFor(const platform::View* view, const QString& key) {
    if (!view) {
        return nullptr;
    }
    // Direct children only, so an animator on a subview under the same key is not found.
    return view->findChild<LayerAnimator*>(LayerAnimator::objectNameFor(key),
                                           Qt::FindDirectChildrenOnly);
}

// Where a step stands at `seconds`, 0 (start) to 1 (end), or -1 before it begins.
double stepProgress(const PJLayerAnimation::Step& step, double seconds) {
    if (seconds < step.beginTime) {
        return -1;
    }
    const double local = seconds - step.beginTime;
    if (step.duration <= 0) {
        // A zero-length step jumps straight to its end, or straight back to its start when it
        // autoreverses.
        return step.autoreverses ? 0 : 1;
    }
    if (!step.autoreverses) {
        return std::min(1.0, local / step.duration);
    }
    if (local >= 2 * step.duration) {
        return 0;
    }
    // Autoreversing with duration 0.05: at local 0.025 progress is 0.5 going out, at 0.075 it is 2
    // - 1.5 = 0.5 coming back, and from 0.1 on it is 0.
    return local <= step.duration ? local / step.duration : 2 - local / step.duration;
}

}  // namespace

double PJLayerAnimation::totalDuration() const {
    // An explicit positive duration wins; otherwise it is the latest step end, autoreversing steps
    // counted twice, e.g. a 0.2 s autoreversing step at 0 reaches 0.4.
    if (duration > 0) {
        return duration;
    }
    double reach = 0;
    for (const Step& step : steps) {
        reach = std::max(reach, step.beginTime + step.duration * (step.autoreverses ? 2 : 1));
    }
    return reach;
}

qreal PJLayerAnimation::scaleAt(double seconds) const {
    qreal scale = 1;
    // Every step that has begun overwrites the value, so the last begun step in the list decides;
    // before any step begins the scale is 1.
    for (const Step& step : steps) {
        const double t = stepProgress(step, seconds);
        if (t >= 0) {
            scale = step.fromScale + (step.toScale - step.fromScale) * t;
        }
    }
    return scale;
}

QPointF PJLayerAnimation::offsetAt(double seconds) const {
    // A default QPointF is (0, 0), so there is no offset before any step begins.
    QPointF offset;
    for (const Step& step : steps) {
        const double t = stepProgress(step, seconds);
        if (t >= 0) {
            offset = step.fromOffset + (step.toOffset - step.fromOffset) * t;
        }
    }
    return offset;
}

void PJLayerAnimation::addAnimationForKey(platform::View* view,
                                          std::shared_ptr<PJLayerAnimation> animation,
                                          const QString& key) {
    if (!view || !animation) {
        return;
    }
    if (LayerAnimator* old = animatorFor(view, key)) {
        // Clearing the name first means a lookup for this key cannot find the old animator while
        // it waits for deleteLater.
        old->setObjectName(QString());
        old->stop();
        old->deleteLater();
    }
    // The animator is the view's QObject child, so it goes away with the view.
    auto* animator = new LayerAnimator(view, std::move(animation), key);
    animator->start();
}

void PJLayerAnimation::removeAnimationForKey(platform::View* view, const QString& key) {
    // A null view or an unused key does nothing.
    if (LayerAnimator* animator = animatorFor(view, key)) {
        animator->setObjectName(QString());
        animator->stop();
        animator->deleteLater();
    }
}

std::shared_ptr<PJLayerAnimation> PJLayerAnimation::animationForKey(const platform::View* view,
                                                                    const QString& key) {
    LayerAnimator* animator = animatorFor(view, key);
    // A finished animator that was kept still yields its animation here.
    return animator ? animator->animation() : nullptr;
}
