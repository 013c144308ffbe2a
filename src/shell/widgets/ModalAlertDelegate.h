// ModalAlertDelegate: the listener of one blocking alert (see ModalAlert). When a button is
// pressed it keeps the button's index and a copy of the alert's text field (the subview tagged
// 9999), closes the keyboard the field opened, and ends the wait it was made with. Each question
// has its own listener and wait, so an answer only ever releases the caller that asked it.
// Made per question and released when the asking call returns.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/ui/AlertView.h"

namespace platform {
class NestedWait;
}

class ModalAlertDelegate : public QObject, public platform::AlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kTextFieldTag = 9999;
    // The index when no button was pressed: the alert could not be shown or went unanswered.
    static constexpr std::uint32_t kNoButton = UINT32_MAX;

    // Records the wait to end on the answer; it must outlive this listener.
    explicit ModalAlertDelegate(platform::NestedWait* runLoop, QObject* parent = nullptr);

    platform::NestedWait* currentLoop() const { return m_currentLoop; }
    std::uint32_t index() const { return m_index; }
    // The field's text at the press; no value when the alert has no such field.
    const std::optional<QString>& text() const { return m_text; }
    bool isAnswered() const { return m_answered; }

    void alertViewClickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) override;

    // Moves the text query above the keyboard (animated) and gives its field the keyboard.
    void moveAlert(platform::AlertView* alertView);
    // This platform does not turn the screen: always false.
    static bool isLandscape() { return false; }

private:
    platform::NestedWait* m_currentLoop;
    std::uint32_t m_index = kNoButton;
    std::optional<QString> m_text;
    bool m_answered = false;
};
