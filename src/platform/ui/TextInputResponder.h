// TextInputResponder: what TextField and TextView share as the keyboard's first responder.
// Editing begins and ends through Keyboard after the input's delegate agreed; the input gets the
// scene focus while it edits and reads the desktop keys then. The input answers the delegate's
// questions and does its own part after each change (moving the cursor, telling the delegate).
// An input that takes the caret is shown: the nearest scroll view holding it scrolls it clear of
// the keyboard and of what lies in front of that scroll view (a navigation bar, a keyboard bar).
#pragma once

#include "platform/ui/Keyboard.h"

class QKeyEvent;

namespace platform {

struct TextEditKey;

class TextInputResponder : public Keyboard::Responder {
public:
    bool isEditing() const { return m_editing; }
    bool becomeFirstResponder();
    bool resignFirstResponder() { return resignFocus(false); }
    bool isFirstResponder() const { return Keyboard::shared().isFirstResponder(this); }

    // Whether the input takes editing at all (enabled, editable); asked before the delegate.
    virtual bool canBeginEditing() const = 0;

    // Keyboard::Responder
    bool resignFocus(bool force) override;

protected:
    // The delegate's answers; it may delete the input while it is asked.
    virtual bool shouldBeginEditing() = 0;
    virtual bool shouldEndEditing() = 0;
    // Editing began (the input has the focus) or ended (it gave it up).
    virtual void didBeginEditing() = 0;
    virtual void didEndEditing() = 0;
    virtual void handleKey(const TextEditKey& key) = 0;

    // For keyPressEvent: an editing key while editing goes to handleKey; anything else is ignored.
    void handleKeyPress(QKeyEvent* event);

private:
    bool m_editing = false;
};

}  // namespace platform
