/*
 * Records one answer per alert. The first press copies the button index and the tagged field's
 * text, closes the field's keyboard and ends the wait. moveAlert slides the alert to a fixed
 * centre and gives the field focus.
 */
#include "shell/widgets/ModalAlertDelegate.h"

#include "platform/core/NestedWait.h"
#include "platform/ui/Animation.h"
#include "platform/ui/TextField.h"

namespace {

constexpr double kMoveSeconds = 0.25;
// isLandscape is always false, so only the portrait centre is used.
constexpr QPointF kPortraitCenter(160, 180);
constexpr QPointF kLandscapeCenter(240, 90);

// Gives null for a null alert, or when the tagged subview is not a TextField.
platform::TextField* textFieldOf(platform::View* alert, int tag) {
    return alert ? qobject_cast<platform::TextField*>(alert->viewWithTag(tag)) : nullptr;
}

}  // namespace

ModalAlertDelegate::ModalAlertDelegate(platform::NestedWait* runLoop, QObject* parent)
    : QObject(parent), m_currentLoop(runLoop) {}

void ModalAlertDelegate::alertViewClickedButtonAtIndex(platform::AlertView* alertView,
                                                       int buttonIndex) {
    // Later presses are ignored, so the first answer and the wait's single finish hold.
    if (m_answered) {
        return;
    }
    if (platform::TextField* field = textFieldOf(alertView, kTextFieldTag)) {
        m_text = field->text();
        // The alert does not know the field, so it would leave the keyboard open.
        if (field->isFirstResponder()) {
            field->resignFocus(true);
        }
    }
    m_index = std::uint32_t(buttonIndex);
    m_answered = true;
    // Without a wait, the answer is still recorded but nothing is released.
    if (m_currentLoop) {
        m_currentLoop->finish();
    }
}

void ModalAlertDelegate::moveAlert(platform::AlertView* alertView) {
    if (!alertView) {
        return;
    }
    const QPointF center = isLandscape() ? kLandscapeCenter : kPortraitCenter;
    platform::Animation::animate(
        kMoveSeconds, [alertView, center] { alertView->setCenter(center); }, {},
        platform::Animation::Curve::EaseInOut);
    // The focus request runs right after the animation is started; it does not wait for the
    // animation to end.
    if (platform::TextField* field = textFieldOf(alertView, kTextFieldTag)) {
        field->becomeFirstResponder();
    }
}
