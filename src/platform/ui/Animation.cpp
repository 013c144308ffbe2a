/*
 * Records view property changes made inside an animate block and plays them back as
 * QVariantAnimations, one AnimationTransaction per committed block, whose completion runs when its
 * last animation ends. animate pushes an OpenBlock, runs the change block so View's setters reach
 * capture, then pops the block and either applies the target values directly or builds a
 * transaction. The running map keys each animation by view and property, so a newer capture or a
 * direct set (cancel) interrupts the older animation, and that transaction's completion then gets
 * false. The transactions list lets finishAll and runningCount reach every live transaction.
 */
#include "platform/ui/Animation.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QTransform>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

#include "platform/ui/View.h"

namespace platform {
namespace {

// One captured change; the QPointer lets a view destroyed before the block commits be skipped.
// property holds a View::Property as an int.
struct PendingChange {
    QPointer<View> view;
    int property = 0;
    QVariant from;
    QVariant to;
};

// The parameters of one animate call while its change block runs; blocks form a stack, so a nested
// animate captures into its own block and commits separately.
struct OpenBlock {
    double duration = 0;
    double delay = 0;
    Animation::Curve curve = Animation::Curve::EaseInOut;
    QList<PendingChange> changes;
};

// capture always writes into the last entry, the innermost open block.
QList<OpenBlock>& openBlocks() {
    static QList<OpenBlock> blocks;
    return blocks;
}

// When set, animate applies values at once, and setInstant also finishes the animations already
// running.
bool g_instant = false;

// Interpolates an affine transform through scale, rotation and translation so that a rotation
// turns instead of shrinking through the middle.
QVariant interpolateTransform(const QTransform& from, const QTransform& to, qreal progress) {
    // split reads a scale-rotate-translate transform back into parts: sx is the length of the
    // first row, sy = det / sx keeps the sign of a mirror, and a zero sx falls back to the second
    // row. Example: a 90° rotation has m11 = 0 and m12 = 1, so sx = 1, angle = atan2(1, 0) = π/2,
    // det = 1 and sy = 1.
    struct Parts {
        qreal sx, sy, angle, dx, dy;
    };
    auto split = [](const QTransform& t) {
        const qreal sx = std::hypot(t.m11(), t.m12());
        const qreal det = t.m11() * t.m22() - t.m12() * t.m21();
        const qreal sy = sx > 0 ? det / sx : std::hypot(t.m21(), t.m22());
        return Parts{sx, sy, std::atan2(t.m12(), t.m11()), t.dx(), t.dy()};
    };
    const Parts a = split(from);
    const Parts b = split(to);
    // Takes the shorter way round: going from 170° to -170° gives -340°, which wraps to +20°.
    qreal turn = b.angle - a.angle;
    if (turn > std::numbers::pi) {
        turn -= 2 * std::numbers::pi;
    } else if (turn < -std::numbers::pi) {
        turn += 2 * std::numbers::pi;
    }
    auto mix = [progress](qreal x, qreal y) { return x + (y - x) * progress; };
    // The point is scaled first, then rotated, then moved, the same order that split assumes when
    // it reads m11 and m12.
    QTransform result;
    result.translate(mix(a.dx, b.dx), mix(a.dy, b.dy));
    result.rotateRadians(a.angle + turn * progress);
    result.scale(mix(a.sx, b.sx), mix(a.sy, b.sy));
    return result;
}

// EaseInOut breaks out of the switch and shares the final return with any value not listed.
QEasingCurve easingFor(Animation::Curve curve) {
    switch (curve) {
        case Animation::Curve::EaseIn:
            return QEasingCurve::InCubic;
        case Animation::Curve::EaseOut:
            return QEasingCurve::OutCubic;
        case Animation::Curve::Linear:
            return QEasingCurve::Linear;
        case Animation::Curve::EaseInOut:
            break;
    }
    return QEasingCurve::InOutCubic;
}

}  // namespace

class AnimationTransaction;
namespace {
using RunningKey = QPair<const View*, int>;
// Holds at most one animation per view and property; add overwrites the entry, and ended removes
// it only if it still points to that animation.
QHash<RunningKey, QVariantAnimation*>& running() {
    static QHash<RunningKey, QVariantAnimation*> map;
    return map;
}
// Each transaction adds itself in its constructor and removes itself in its destructor, and also
// in ended before its completion runs.
QList<AnimationTransaction*>& transactions() {
    static QList<AnimationTransaction*> list;
    return list;
}

}  // namespace

// One committed animation block: its property animations and its completion.
class AnimationTransaction : public QObject {
public:
    explicit AnimationTransaction(Animation::Completion completion)
        : m_completion(std::move(completion)) {
        transactions().append(this);
    }
    ~AnimationTransaction() override { transactions().removeOne(this); }

    // The animation is a child of the transaction, which transactionOf relies on. Each value step
    // is pushed to the view's drawn state, guarded by the QPointer. Registering in running lets a
    // later capture or cancel of the same property find this animation.
    void add(const PendingChange& change, int durationMs, const QEasingCurve& easing) {
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(change.from);
        animation->setEndValue(change.to);
        animation->setDuration(durationMs);
        animation->setEasingCurve(easing);
        QPointer<View> view = change.view;
        const int property = change.property;
        connect(animation, &QVariantAnimation::valueChanged, this,
                [view, property](const QVariant& value) {
                    if (view) {
                        view->setShown(static_cast<View::Property>(property), value);
                    }
                });
        connect(animation, &QVariantAnimation::finished, this,
                [this, animation] { ended(animation, true); });
        const RunningKey key{change.view.data(), property};
        m_keys.insert(animation, key);
        running().insert(key, animation);
        m_animations.append(animation);
    }

    // A positive delay holds every animation of the block behind one single-shot timer; zero or a
    // negative delay starts them at once.
    void start(int delayMs) {
        if (delayMs > 0) {
            m_delay = new QTimer(this);
            m_delay->setSingleShot(true);
            connect(m_delay, &QTimer::timeout, this, [this] { startNow(); });
            m_delay->start(delayMs);
        } else {
            startNow();
        }
    }

    // Starts delayed animations first, so that jumping to the end time makes them finish. The loop
    // walks a copy because finishing calls ended, which removes entries from m_animations while
    // the loop runs.
    void finishNow() {
        if (m_delay && m_delay->isActive()) {
            m_delay->stop();
            startNow();
        }
        const auto animations = m_animations;
        for (QVariantAnimation* animation : animations) {
            if (m_animations.contains(animation)) {
                animation->setCurrentTime(animation->duration());
            }
        }
    }

    // A newer change of the same property took over.
    void interrupt(QVariantAnimation* animation) {
        animation->stop();
        ended(animation, false);
    }

    int count() const { return int(m_animations.size()); }

private:
    void startNow() {
        for (QVariantAnimation* animation : m_animations) {
            animation->start();
        }
    }

    // A false removeOne means this animation already ended, so a second finish or an interrupt is
    // ignored. One interrupted animation makes the completion report false.
    void ended(QVariantAnimation* animation, bool finished) {
        if (!m_animations.removeOne(animation)) {
            return;
        }
        const RunningKey key = m_keys.take(animation);
        if (running().value(key) == animation) {
            running().remove(key);
        }
        m_allFinished = m_allFinished && finished;
        animation->deleteLater();
        // The transaction leaves the list before its completion runs, so a completion that calls
        // finishAll or runningCount no longer sees it. deleteLater is used because this code is
        // still running inside the animation's own signal handler.
        if (m_animations.isEmpty()) {
            auto completion = std::move(m_completion);
            const bool allFinished = m_allFinished;
            deleteLater();
            transactions().removeOne(this);
            if (completion) {
                completion(allFinished);
            }
        }
    }

    Animation::Completion m_completion;
    QList<QVariantAnimation*> m_animations;
    QHash<QVariantAnimation*, RunningKey> m_keys;
    QTimer* m_delay = nullptr;
    bool m_allFinished = true;
};

namespace {

// Valid only because add parents each animation to its transaction.
AnimationTransaction* transactionOf(QVariantAnimation* animation) {
    return static_cast<AnimationTransaction*>(animation->parent());
}

void registerInterpolators() {
    // The static initializer registers the QTransform interpolator once for the whole program.
    static const bool done = [] {
        qRegisterAnimationInterpolator<QTransform>(interpolateTransform);
        return true;
    }();
    (void)done;
}

}  // namespace

void Animation::animate(double durationSeconds, const std::function<void()>& changes,
                        Completion completion, Curve curve, double delaySeconds) {
    registerInterpolators();
    // The block is pushed before changes() runs, so View setters called there capture into it.
    openBlocks().append(OpenBlock{durationSeconds, delaySeconds, curve, {}});
    if (changes) {
        changes();
    }
    OpenBlock block = openBlocks().takeLast();
    // Animates only when not instant, with a positive duration and at least one change; otherwise
    // the values are applied directly and the completion gets true on the next pass of the event
    // loop.
    const bool animated = !g_instant && block.duration > 0 && !block.changes.isEmpty();
    if (!animated) {
        for (const PendingChange& change : block.changes) {
            if (change.view) {
                change.view->setShown(static_cast<View::Property>(change.property), change.to);
            }
        }
        if (completion) {
            QTimer::singleShot(0, [completion] { completion(true); });
        }
        return;
    }
    auto* transaction = new AnimationTransaction(std::move(completion));
    // Rounded to milliseconds and at least 1: 0.0004 s rounds to 0 and becomes 1 ms, and 0.2 s
    // becomes 200 ms.
    const int durationMs = std::max(1, int(std::lround(block.duration * 1000)));
    const QEasingCurve easing = easingFor(block.curve);
    for (const PendingChange& change : block.changes) {
        if (change.view) {
            transaction->add(change, durationMs, easing);
        }
    }
    transaction->start(int(std::lround(block.delay * 1000)));
}

bool Animation::capture(View* view, int property, const QVariant& from, const QVariant& to) {
    if (openBlocks().isEmpty()) {
        return false;
    }
    // A running animation of the same property stops first, so its own completion gets false.
    cancel(view, property);
    QList<PendingChange>& changes = openBlocks().last().changes;
    // A second change of the same property in one block keeps the first from value and replaces
    // only to: setting x from 0 to 10 and then to 20 animates 0 to 20.
    for (PendingChange& change : changes) {
        if (change.view == view && change.property == property) {
            change.to = to;
            return true;
        }
    }
    changes.append(PendingChange{view, property, from, to});
    return true;
}

void Animation::cancel(View* view, int property) {
    QVariantAnimation* animation = running().value(RunningKey{view, property});
    if (animation) {
        transactionOf(animation)->interrupt(animation);
    }
}

void Animation::setInstant(bool instant) {
    g_instant = instant;
    if (instant) {
        finishAll();
    }
}

bool Animation::isInstant() {
    return g_instant;
}

// Walks a copy, guarded by QPointers, because completions run inside finishNow and may delete
// transactions; the contains check skips any that already ended.
void Animation::finishAll() {
    const auto list = transactions();
    QList<QPointer<AnimationTransaction>> guarded;
    for (AnimationTransaction* transaction : list) {
        guarded.append(transaction);
    }
    for (const QPointer<AnimationTransaction>& transaction : guarded) {
        if (transaction && transactions().contains(transaction.data())) {
            transaction->finishNow();
        }
    }
}

// Counts the animations not yet ended, including those still waiting for their delay.
int Animation::runningCount() {
    int count = 0;
    for (AnimationTransaction* transaction : transactions()) {
        count += transaction->count();
    }
    return count;
}

}  // namespace platform
