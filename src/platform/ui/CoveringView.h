// CoveringView: the one way a view that covers part of a screen and takes answers (a panel, a
// sheet, a menu, a popover) holds the keys while it shows. Held, the view is a key layer
// (KeyRouter): while it shows no key reaches the screen behind it, not even a letter for a text
// field there that still has the caret, and Escape closes it as its own close or cancel button
// does; Return presses its default button where it has one. Hiding the view (or a view above it)
// hands the keys back to the screen behind.
//
//     CoveringView::hold(panel, [this] { hidePanel(); });
//
// A view that goes out of sight by moving behind a bar or fading out, rather than by hiding, says
// when it holds the keys with setHolding.
//
// Every covering view outside the platform is held through here, so none answers keys in a way of
// its own. The platform's alert views and action sheets (ButtonBoxView) answer keys themselves;
// presented screens and the sheets of the sheet presenter become the screen in front as key
// layers, and a sheet that takes answers is held through here as well. Main thread only.
#pragma once

#include <functional>

namespace platform {

class View;

class CoveringView {
public:
    // Makes `view` hold the keys while it shows; `close` runs on Escape and `enter`, when given,
    // on Return. Either may delete the view. Calling it again replaces the answers.
    static void hold(View* view, std::function<void()> close, std::function<void()> enter = {});
    // For a view given to hold(): whether it holds the keys now (it does from hold() on); false
    // while it lies out of sight without being hidden (lowered behind a bar, faded out).
    static void setHolding(View* view, bool holding);
    // Whether `view` holds the keys through hold().
    static bool isHeld(const View* view);
};

}  // namespace platform
