/*
 * Records the first button press on one action sheet and ends its wait.
 */
#include "shell/widgets/ModalAlertSheetDelegate.h"

#include "platform/core/NestedWait.h"
#include "platform/ui/TextField.h"

ModalAlertSheetDelegate::ModalAlertSheetDelegate(platform::NestedWait* runLoop, QObject* parent)
    : QObject(parent), m_currentLoop(runLoop) {}

void ModalAlertSheetDelegate::actionSheetClickedButtonAtIndex(platform::ActionSheet* actionSheet,
                                                              int buttonIndex) {
    // Only the first press counts, so the wait is finished once.
    if (m_answered) {
        return;
    }
    // A null sheet still records the index, just without text.
    if (actionSheet) {
        if (auto* field =
                qobject_cast<platform::TextField*>(actionSheet->viewWithTag(kTextFieldTag))) {
            m_text = field->text();
        }
    }
    m_index = std::uint32_t(buttonIndex);
    m_answered = true;
    if (m_currentLoop) {
        m_currentLoop->finish();
    }
}
