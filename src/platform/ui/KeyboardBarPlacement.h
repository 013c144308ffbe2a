// KeyboardBarPlacement: where a keyboard bar lies, whatever view holds it. A bar rests on the
// keyboard's top edge while the keyboard shows and is parked below the screen while it is away;
// both places come from the keyboard's frame in the window (Keyboard), given as a frame y in the
// coordinates of the bar's superview, never from that superview's own height or place. Every
// keyboard bar is placed by these rules.
#pragma once

#include <QtGlobal>

namespace platform {

class View;

class KeyboardBarPlacement {
public:
    KeyboardBarPlacement() = delete;

    // The top of a bar `barHeight` high resting on the top edge of the keyboard whose bottom edge
    // lies at window y `keyboardBottom` (the screen's bottom by default), in `superview`'s
    // coordinates (window points when it is null).
    static qreal topOnKeyboard(const View* superview, qreal barHeight);
    static qreal topOnKeyboard(const View* superview, qreal barHeight, qreal keyboardBottom);
    // The top of a bar parked below the screen, where the keyboard slides to when it hides.
    static qreal topBelowScreen(const View* superview);
};

}  // namespace platform
