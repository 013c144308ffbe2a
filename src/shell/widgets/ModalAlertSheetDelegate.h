// ModalAlertSheetDelegate: the listener of one blocking action sheet (see ModalAlertSheet). When a
// button is pressed it keeps the button's index (and the text of a subview tagged 9998, which no
// sheet of this application carries) and ends the wait it was made with, so an answer only ever
// releases the caller that asked it. Made per question and released when the asking call returns.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/ui/ActionSheet.h"

namespace platform {
class NestedWait;
}

class ModalAlertSheetDelegate : public QObject, public platform::ActionSheetDelegate {
    Q_OBJECT
public:
    static constexpr int kTextFieldTag = 9998;
    // The index when no button was pressed: the sheet could not be shown or went unanswered.
    static constexpr std::uint32_t kNoButton = UINT32_MAX;

    // Records the wait to end on the answer; it must outlive this listener.
    explicit ModalAlertSheetDelegate(platform::NestedWait* runLoop, QObject* parent = nullptr);

    platform::NestedWait* currentLoop() const { return m_currentLoop; }
    std::uint32_t index() const { return m_index; }
    const std::optional<QString>& text() const { return m_text; }
    bool isAnswered() const { return m_answered; }

    void actionSheetClickedButtonAtIndex(platform::ActionSheet* actionSheet,
                                         int buttonIndex) override;

private:
    platform::NestedWait* m_currentLoop;
    std::uint32_t m_index = kNoButton;
    std::optional<QString> m_text;
    bool m_answered = false;
};
