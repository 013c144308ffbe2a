/*
 * Turns one Qt key press into a TextEditKey. Platform shortcuts for select-all and the clipboard
 * are matched first, then the named editing and movement keys, and last any printable text becomes
 * an Insert. Anything else stays None, which handleKey ignores.
 */
#include "platform/ui/TextEditKey.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <algorithm>

namespace platform {

TextEditKey TextEditKey::fromKeyEvent(const QKeyEvent& event) {
    using Action = TextEditKey::Action;
    TextEditKey key;
    // Read for every key, but TextField::handleKey uses it only for cursor moves.
    key.extendSelection = event.modifiers().testFlag(Qt::ShiftModifier);
    if (event.matches(QKeySequence::SelectAll)) {
        key.action = Action::SelectAll;
    } else if (event.matches(QKeySequence::Copy)) {
        key.action = Action::Copy;
    } else if (event.matches(QKeySequence::Cut)) {
        key.action = Action::Cut;
    } else if (event.matches(QKeySequence::Paste)) {
        key.action = Action::Paste;
    }
    // A matched shortcut wins over the key code and the typed text, so select-all never inserts a
    // letter.
    if (key.action != Action::None) {
        return key;
    }
    switch (event.key()) {
        case Qt::Key_Backspace:
            key.action = Action::Backspace;
            return key;
        case Qt::Key_Delete:
            key.action = Action::DeleteForward;
            return key;
        case Qt::Key_Left:
            key.action = Action::Left;
            return key;
        case Qt::Key_Right:
            key.action = Action::Right;
            return key;
        case Qt::Key_Up:
            key.action = Action::Up;
            return key;
        case Qt::Key_Down:
            key.action = Action::Down;
            return key;
        case Qt::Key_Home:
            key.action = Action::LineStart;
            return key;
        case Qt::Key_End:
            key.action = Action::LineEnd;
            return key;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key.action = Action::Return;
            return key;
        default:
            break;
    }
    // Typed characters; control characters (Tab, Escape, shortcuts) type nothing.
    const QString text = event.text();
    // A character outside the basic plane arrives as two surrogate halves, and neither half counts
    // as printable on its own. They are let through so such characters can be typed.
    const bool printable = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isPrint() || c.isSurrogate();
    });
    // Ctrl with an unmatched key, such as Ctrl+B, can still carry a letter in text(); it is
    // refused so shortcuts never type.
    if (printable && !event.modifiers().testFlag(Qt::ControlModifier)) {
        key.action = Action::Insert;
        key.text = text;
    }
    return key;
}

}  // namespace platform
