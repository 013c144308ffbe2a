// PJLayerAnimation: the collage's layer animations, which play over a view's drawn state and
// leave its model values (frame, transform) alone, as the phone's layer animations do.
//
// An animation changes one key path, "transform" (a uniform scale about the view's centre) or
// "position" (an offset from the view's place), through a group of timed steps; a step holds its
// end value after it ends, and an autoreversing step plays back to its start. Added to a view
// under a key (replacing what ran under that key: its delegate hears finished = false), it plays
// once; when it ends its delegate hears finished = true, and the view goes back to its model
// state, unless the animation stays on the view after finishing (then removeAnimationForKey puts
// the view back). With platform::Animation's instant switch on, an animation ends on the next
// pass of the event loop. Main thread only.
#pragma once

#include <QEasingCurve>
#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

#include "platform/core/DelegatePointer.h"

namespace platform {
class View;
}
class PJLayerAnimation;

class PJAnimationDelegate {
public:
    virtual ~PJAnimationDelegate() = default;
    virtual void animationDidStopFinished(PJLayerAnimation* animation, bool finished) = 0;
};

class PJLayerAnimation {
public:
    enum class KeyPath { Transform, Position };
    struct Step {
        double beginTime = 0;  // seconds from the group's start
        double duration = 0;   // seconds one way
        qreal fromScale = 1;   // for "transform"
        qreal toScale = 1;
        QPointF fromOffset;  // for "position"
        QPointF toOffset;
        bool autoreverses = false;
    };

    KeyPath keyPath = KeyPath::Transform;
    std::vector<Step> steps;
    double duration = 0;  // the group's length; the steps' own reach when 0
    QEasingCurve::Type timing = QEasingCurve::Linear;
    bool removedOnCompletion = true;

    QString name() const { return m_name; }  // the value under the animation's "name" key
    void setName(const QString& name) { m_name = name; }
    PJAnimationDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PJAnimationDelegate* delegate) { m_delegate.reset(delegate); }

    // The group's length in seconds.
    double totalDuration() const;
    // The scale and offset at `seconds` from the start (after timing is applied).
    qreal scaleAt(double seconds) const;
    QPointF offsetAt(double seconds) const;

    static void addAnimationForKey(platform::View* view,
                                   std::shared_ptr<PJLayerAnimation> animation, const QString& key);
    static void removeAnimationForKey(platform::View* view, const QString& key);
    static std::shared_ptr<PJLayerAnimation> animationForKey(const platform::View* view,
                                                             const QString& key);

private:
    QString m_name;
    platform::DelegatePointer<PJAnimationDelegate> m_delegate;
};
