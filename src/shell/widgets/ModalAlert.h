// ModalAlert: blocking questions. Each call shows an alert and returns only once a button was
// pressed, with the pressed index, a yes-or-no or the typed text, so the caller reads straight on.
// Meanwhile the call runs a nested event loop: timers, touches and other screens' work go on,
// and the caller must not assume that nothing else ran.
//
// Index order: the cancel button is 0 when it is given, the further titles follow in order (from
// 0 without a cancel title). Each question ends only its own wait, so nested questions return in
// the order of their callers. A question that cannot be shown (no key window, no buttons) or
// whose alert is destroyed unanswered returns at once with ModalAlertDelegate::kNoButton, which
// reads as "no", "cancelled" and no text (logged). Titles are already localised; the formatting
// operations take the finished text (format with QString::arg first). Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class ModalAlert {
public:
    ModalAlert() = delete;

    // A null or empty cancel title means no cancel button.
    [[nodiscard]] static std::uint32_t askWithCancelWithButtons(const QString& title,
                                                                const QString& cancelTitle,
                                                                const QStringList& buttons);
    [[nodiscard]] static std::uint32_t askQuestionWithCancelWithButtons(const QString& title,
                                                                        const QString& question,
                                                                        const QString& cancelTitle,
                                                                        const QStringList& buttons);
    // Cancel (0) and OK (1); true for OK. The text is the title; there is no message.
    [[nodiscard]] static bool confirm(const QString& text);
    // Yes (0) and No (1), no cancel button; true for Yes.
    [[nodiscard]] static bool ask(const QString& text);
    // OK only, as the cancel button; returns once it was pressed.
    static void say(const QString& text);
    // A text field under the title; button1 is the cancel button (0), button2 is 1. The field's
    // text when button 1 was pressed, no value for button 0.
    [[nodiscard]] static std::optional<QString> textQueryWithPromptButton1Button2(
        const QString& title, const QString& prompt, const QString& button1,
        const QString& button2);
    // The text query with Cancel and OK.
    [[nodiscard]] static std::optional<QString> askWithTextPrompt(const QString& title,
                                                                  const QString& prompt);
};
