#include "platform/ui/TextInputResponder.h"

#include <QKeyEvent>

#include <algorithm>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TextEditKey.h"
#include "platform/ui/View.h"

namespace platform {
namespace {

bool isDrawn(const View* view) {
    return !view->isHidden() && view->alpha() >= 0.01;
}

// Scrolls the nearest scroll view holding `input` so that the input lies clear of what is drawn
// in front of that scroll view (a navigation bar, a keyboard bar) and of the keyboard.
void reveal(View* input) {
    ScrollView* scroll = nullptr;
    for (View* up = input->superview(); up && !scroll; up = up->superview()) {
        scroll = qobject_cast<ScrollView*>(up);
    }
    if (!scroll) {
        return;
    }
    const QRectF field = input->convertRectToView(input->bounds(), nullptr);
    const QRectF shown = scroll->convertRectToView(scroll->bounds(), nullptr);
    QList<QRectF> covers{Keyboard::shownFrame()};
    for (View* view = scroll; view->superview(); view = view->superview()) {
        const QList<View*>& siblings = view->superview()->subviews();
        for (qsizetype i = siblings.indexOf(view) + 1; i < siblings.size(); ++i) {
            if (isDrawn(siblings[i])) {
                covers.append(siblings[i]->convertRectToView(siblings[i]->bounds(), nullptr));
            }
        }
    }
    // The clear band of the scroll view over the field's width: what covers its top edge pushes
    // the top down, what covers its bottom edge pulls the bottom up (a keyboard bar on the
    // keyboard covers the bottom once the keyboard did).
    qreal top = shown.top();
    qreal bottom = shown.bottom();
    for (bool moved = true; moved && top < bottom;) {
        moved = false;
        for (const QRectF& cover : std::as_const(covers)) {
            if (cover.right() <= field.left() || cover.left() >= field.right() ||
                cover.bottom() <= top || cover.top() >= bottom) {
                continue;
            }
            if (cover.top() <= top) {
                top = cover.bottom();
                moved = true;
            } else if (cover.bottom() >= bottom) {
                bottom = cover.top();
                moved = true;
            }
        }
    }
    if (top >= bottom) {
        return;
    }
    qreal dy = 0;
    if (field.top() < top) {
        dy = field.top() - top;
    } else if (field.bottom() > bottom) {
        dy = std::min(field.bottom() - bottom, field.top() - top);
    }
    if (dy == 0) {
        return;
    }
    // Within the content, as far as it goes.
    const QPointF wanted = scroll->contentOffset() + QPointF(0, dy);
    const qreal lowest = -scroll->contentInset().top();
    const qreal highest = scroll->contentSize().height() + scroll->contentInset().bottom() -
                          scroll->bounds().height();
    scroll->setContentOffsetAnimated(
        QPointF(wanted.x(), std::clamp(wanted.y(), lowest, std::max(lowest, highest))), true);
}

}  // namespace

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
    if (!Keyboard::shared().takeFocus(this, [this] {
            m_editing = true;
            responderView()->setFocus(Qt::OtherFocusReason);
            didBeginEditing();
        })) {
        return false;
    }
    // Wherever the caret is given (a tap, Tab, Return, the code), the field is shown.
    if (self && isFirstResponder()) {
        reveal(self);
    }
    return true;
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
