// Animation: the phone framework's block animations of view properties.
//
// Inside `animate`'s change block, geometry, alpha and background-colour setters of a View change
// the model value at once (getters answer the final value) while the drawn state follows over the
// duration. The completion runs on the main thread once every animated property arrived (true),
// or was replaced by a newer change (false). With no animated change it runs on the next pass of
// the event loop.
//
// `setInstant(true)` (tests) makes every animation finish at once; `finishAll` ends the running
// ones now. Not reproduced: repeat counts, auto-reverse, spring curves, layer animations.
#pragma once

#include <functional>

#include <QVariant>

namespace platform {

class View;

class Animation {
public:
    enum class Curve { EaseInOut, EaseIn, EaseOut, Linear };
    using Completion = std::function<void(bool finished)>;

    static void animate(double durationSeconds, const std::function<void()>& changes,
                        Completion completion = {}, Curve curve = Curve::EaseInOut,
                        double delaySeconds = 0.0);

    static void setInstant(bool instant);
    static bool isInstant();
    // Ends every running or delayed animation now; completions run before this returns.
    static void finishAll();
    static int runningCount();

private:
    friend class View;
    // Called by View when a model value changes; returns true when the change was taken into
    // the open animation block (the view must then not apply it to the drawn state itself).
    static bool capture(View* view, int property, const QVariant& from, const QVariant& to);
    // Stops a running animation of that property (a direct set overrides it).
    static void cancel(View* view, int property);
};

}  // namespace platform
