// TextEditKey: what a desktop key press asks of a text input (type, delete, move the cursor,
// select, use the clipboard, Return), shared by TextField and TextView so both read keys alike.
#pragma once

#include <QString>

class QKeyEvent;

namespace platform {

struct TextEditKey {
    enum class Action {
        None,
        Insert,
        Backspace,
        DeleteForward,
        Left,
        Right,
        Up,
        Down,
        LineStart,
        LineEnd,
        SelectAll,
        Copy,
        Cut,
        Paste,
        Return,
    };

    Action action = Action::None;
    bool extendSelection = false;  // Shift held: the move widens the selection
    QString text;                  // for Insert

    static TextEditKey fromKeyEvent(const QKeyEvent& event);
};

}  // namespace platform
