#include "platform/ui/TextInputResponder.h"

#include <QKeyEvent>

#include "platform/ui/TextEditKey.h"
#include "platform/ui/View.h"

namespace platform {

bool TextInputResponder::becomeFirstResponder() {
    if (isFirstResponder()) {
        return true;
    }
    if (!canBeginEditing()) {
        return false;
    }
    QPointer<View> self(responderView());
    if (!shouldBeginEditing() || !self) {
        return false;
    }
    return Keyboard::shared().takeFocus(this, [this] {
        m_editing = true;
        responderView()->setFocus(Qt::OtherFocusReason);
        didBeginEditing();
    });
}

bool TextInputResponder::resignFocus(bool force) {
    if (!m_editing) {
        Keyboard::shared().releaseFocus(this);
        return true;
    }
    QPointer<View> self(responderView());
    if (!force && !shouldEndEditing()) {
        return false;
    }
    if (!self) {
        return true;
    }
    m_editing = false;
    responderView()->clearFocus();
    didEndEditing();
    if (self) {
        Keyboard::shared().releaseFocus(this);
    }
    return true;
}

void TextInputResponder::handleKeyPress(QKeyEvent* event) {
    const TextEditKey key = TextEditKey::fromKeyEvent(*event);
    if (!m_editing || key.action == TextEditKey::Action::None) {
        event->ignore();
        return;
    }
    event->accept();
    handleKey(key);
}

}  // namespace platform
