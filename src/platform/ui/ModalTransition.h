// ModalTransition: the animations of modal presentation (cover-vertical slides up from the
// bottom, flip-horizontal turns the screen about its vertical axis, cross-dissolve fades).
//
// The flip is drawn as a horizontal scale through zero: the covered view folds to a line, then
// the incoming one unfolds. Views keep their model geometry after the animation ended (the
// outgoing view gets its frame, transform and alpha back once `done` ran).
#pragma once

#include <functional>

#include "platform/ui/ViewController.h"

namespace platform {

class View;

class ModalTransition {
public:
    static constexpr double kCoverVerticalSeconds = 0.4;
    static constexpr double kFlipSeconds = 0.6;
    static constexpr double kCrossDissolveSeconds = 0.4;

    using Style = ViewController::ModalTransitionStyle;

    // Brings `incoming` (in its final place, above `covered`) on screen. `covered` may be null.
    // Without animation `done` runs before this returns.
    static void present(Style style, View* covered, View* incoming, bool animated,
                        std::function<void()> done);
    // Takes `outgoing` off screen, showing `uncovered` (in its final place, below `outgoing`;
    // may be null).
    static void dismiss(Style style, View* outgoing, View* uncovered, bool animated,
                        std::function<void()> done);
};

}  // namespace platform
