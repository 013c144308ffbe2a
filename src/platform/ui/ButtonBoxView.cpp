/*
 * Base for alert-like boxes: it keeps the title, button titles and cancel index, lets the subclass
 * build labels and buttons through rebuild, and runs showing and dismissing over a dimming layer.
 * present puts the layer and then the box on the window's view, and animateIn fades the layer in
 * before calling didPresent. A tap goes through buttonTapped to clickedButton and then
 * dismissWithClickedButtonIndexAnimated, which calls willDismiss, animates out and ends in
 * finishDismissal and didDismiss. m_visible and m_dismissing stop re-entry, and a QPointer check
 * follows each subclass callback because the delegate may delete the box.
 */
#include "platform/ui/ButtonBoxView.h"

#include "platform/core/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace platform {

ButtonBoxView::ButtonBoxView(const QRectF& frame, const QString& title, QObject* parent)
    : View(frame, parent), m_title(title) {
    // Set from construction, so the box blocks keys from its first showing.
    setKeyLayer(true);
}

ButtonBoxView::~ButtonBoxView() {
    // The layer is a subview of the window's view, not of the box, so the box has to take it away
    // itself.
    if (m_dim) {
        m_dim->removeFromSuperview();
        m_dim->deleteLater();
    }
    removeFromSuperview();
}

void ButtonBoxView::setTitle(const QString& title) {
    m_title = title;
    rebuild();
}

int ButtonBoxView::addButtonWithTitle(const QString& title) {
    m_buttonTitles.append(title);
    rebuild();
    // The new button's index: the third button added returns 2.
    return int(m_buttonTitles.size()) - 1;
}

void ButtonBoxView::setCancelButtonIndex(int index) {
    // -1 passes and means no cancel button.
    if (!acceptsButtonIndex(index, "cancel")) {
        return;
    }
    m_cancelIndex = index;
    rebuild();
}

void ButtonBoxView::setButtonTitles(const QStringList& titles, int cancelIndex) {
    m_buttonTitles = titles;
    m_cancelIndex = cancelIndex;
}

bool ButtonBoxView::acceptsButtonIndex(int index, const char* which) const {
    // With 3 buttons, -1 to 2 are accepted and 3 is rejected.
    if (index >= -1 && index < m_buttonTitles.size()) {
        return true;
    }
    const QString kind =
        QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1);
    log(QStringLiteral("%1: %2 button index %3 is out of range")
            .arg(kind, QLatin1String(which))
            .arg(index));
    return false;
}

// With 3 buttons, cancel 0 and skipped 1, this returns 2.
int ButtonBoxView::firstButtonIndexBesides(int skipped) const {
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        if (i != m_cancelIndex && i != skipped) {
            return i;
        }
    }
    return -1;
}

// With 3 buttons and cancel 1 the order is 0, 2, 1.
QList<int> ButtonBoxView::stackOrder() const {
    QList<int> order;
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        if (i != m_cancelIndex) {
            order.append(i);
        }
    }
    if (m_cancelIndex >= 0) {
        order.append(m_cancelIndex);
    }
    return order;
}

void ButtonBoxView::clearParts() {
    // QPointer skips parts already deleted elsewhere.
    for (const QPointer<View>& part : std::as_const(m_parts)) {
        if (part) {
            part->removeFromSuperview();
            // Deleted later, because rebuild can run from a delegate inside a tap, while that
            // button's action is still on the stack.
            part->deleteLater();
        }
    }
    m_parts.clear();
}

qreal ButtonBoxView::addLabel(const QString& text, const QFont& font, const QColor& color,
                              const QColor& shadowColor, const QPointF& topLeft, qreal width) {
    // Starts with an empty frame, because the height is known only once the font, wrapping and
    // text are set.
    auto* label = new Label(QRectF(), this);
    label->setBackgroundColor(QColor());
    label->setFont(font);
    label->setTextColor(color);
    label->setShadowColor(shadowColor);
    label->setShadowOffset(QPointF(0, -1));
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setText(text);
    const qreal height = label->sizeThatFits(QSizeF(width, 0)).height();
    label->setFrame(QRectF(topLeft, QSizeF(width, height)));
    addSubview(label);
    m_parts.append(label);
    return height;
}

void ButtonBoxView::addButton(int buttonIndex, AlertButton::Look look, const QRectF& frame) {
    // Reads the title when built, so a changed title needs a rebuild.
    auto* button = new AlertButton(m_buttonTitles[buttonIndex], buttonIndex, look, this);
    button->setFrame(frame);
    button->addTarget(
        this, [this, buttonIndex] { buttonTapped(buttonIndex); }, ControlEvent::TouchUpInside);
    addSubview(button);
    m_parts.append(button);
}

bool ButtonBoxView::present(Window* window, const QColor& dimColor) {
    QPointer<ButtonBoxView> self(this);
    // The subclass's delegate may delete the box here.
    willPresent();
    if (!self) {
        return false;
    }
    View* root = window->windowView();
    // Covers the whole screen, so taps beside the box land on the layer.
    auto* dim = new View(window->screenBounds());
    dim->setBackgroundColor(dimColor);
    root->addSubview(dim);
    m_dim = dim;
    // A parentless box lives with its dimming layer and goes with it.
    if (!QObject::parent()) {
        m_releaseWhenDismissed = true;
    }
    if (m_releaseWhenDismissed) {
        // The box becomes a child of the layer, so deleting the layer in finishDismissal deletes
        // the box too.
        setParent(dim);
    }
    // Added after the layer, so it lies on top of it.
    root->addSubview(this);
    m_visible = true;
    m_dismissing = false;
    return true;
}

void ButtonBoxView::animateIn(const Motion& motion) {
    // Held by QPointer so the animation blocks do nothing to a layer deleted meanwhile.
    QPointer<View> dim = m_dim;
    if (dim) {
        dim->setAlpha(0);
    }
    QPointer<ButtonBoxView> self(this);
    Animation::animate(
        motion.seconds,
        [changes = motion.changes, dim] {
            changes();
            if (dim) {
                dim->setAlpha(1);
            }
        },
        [self](bool) {
            // Skips didPresent when a dismissal began during the fade-in.
            if (self && self->m_visible && !self->m_dismissing) {
                self->didPresent();
            }
        },
        motion.curve);
}

void ButtonBoxView::buttonTapped(int buttonIndex) {
    // A second tap during the fade-out is ignored.
    if (!m_visible || m_dismissing) {
        return;
    }
    QPointer<ButtonBoxView> self(this);
    // The delegate may delete the box here.
    clickedButton(buttonIndex);
    if (!self) {
        return;
    }
    dismissWithClickedButtonIndexAnimated(buttonIndex, true);
}

void ButtonBoxView::dismissWithClickedButtonIndexAnimated(int buttonIndex, bool animated) {
    if (!m_visible || m_dismissing) {
        return;
    }
    // Set before willDismiss, so a call back into this from the delegate returns early.
    m_dismissing = true;
    QPointer<ButtonBoxView> self(this);
    willDismiss(buttonIndex);
    if (!self) {
        return;
    }
    if (!animated) {
        finishDismissal(buttonIndex);
        return;
    }
    const Motion motion = dismissal();
    QPointer<View> dim = m_dim;
    Animation::animate(
        motion.seconds,
        [changes = motion.changes, dim] {
            changes();
            if (dim) {
                dim->setAlpha(0);
            }
        },
        [self, buttonIndex](bool) {
            // The box may be deleted while the animation runs.
            if (self) {
                self->finishDismissal(buttonIndex);
            }
        },
        motion.curve);
}

void ButtonBoxView::finishDismissal(int buttonIndex) {
    removeFromSuperview();
    View* dim = m_dim.data();
    // Cleared before didDismiss, so a delegate that presents the box again gets a new layer, and
    // the box moves off the old one before that layer is deleted.
    m_dim = nullptr;
    if (dim) {
        dim->removeFromSuperview();
    }
    // Cleared before didDismiss so the delegate may show the box again from there.
    m_visible = false;
    m_dismissing = false;
    didDismiss(buttonIndex);
    // Deleting the layer later takes a parentless box along (unless it was shown again).
    if (dim) {
        // Deleted only after didDismiss, because a parentless box is this layer's child and must
        // survive the callback.
        dim->deleteLater();
    }
}

}  // namespace platform
