/*
 * Turns a platform alert into a blocking call. askAndWait builds the alert with a listener and a
 * NestedWait that live on its stack, shows the alert, and runs the nested wait until the listener
 * records a press or the alert is destroyed. Each public operation only chooses the title,
 * message, cancel title and button list, then reads the index or text from the returned Answer.
 * The text query adds its field through the afterShow hook, once show() has sized the alert. The
 * move above the keyboard is put on a timer tied to the listener.
 */
#include "shell/widgets/ModalAlert.h"

#include <QPointer>
#include <QTimer>
#include <functional>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NestedWait.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "shell/widgets/ModalAlertDelegate.h"

namespace {

// The text query.
constexpr qreal kFieldWidth = 260;
// The field is 260 by 30 and sits 10 above the alert's middle.
constexpr qreal kFieldHeight = 30;
constexpr qreal kFieldRaise = 10;
constexpr int kMoveDelayMs = 700;

// The defaults mean "unanswered", so each early `return {}` yields kNoButton and no text.
struct Answer {
    std::uint32_t index = ModalAlertDelegate::kNoButton;
    std::optional<QString> text;
};

using AfterShow = std::function<void(platform::AlertView*, ModalAlertDelegate*)>;

// Shows the alert and waits for its answer. `afterShow` runs once the alert has its size.
Answer askAndWait(const QString& title, const QString& message, const QString& cancelTitle,
                  const QStringList& buttons, const AfterShow& afterShow = {}) {
    // The wait is declared before the listener, so it is destroyed after it, as the listener's
    // constructor requires.
    platform::NestedWait wait;
    ModalAlertDelegate listener(&wait);
    // A QPointer reads as null if the alert is deleted elsewhere, for example with its window,
    // instead of dangling.
    QPointer<platform::AlertView> alert =
        new platform::AlertView(title, message, &listener, cancelTitle, buttons);
    // An alert with no buttons could never end the wait, so it is deleted unshown and the call
    // returns unanswered.
    if (alert->numberOfButtons() == 0) {
        platform::log(QStringLiteral("ModalAlert: \"%1\" has no button to answer with").arg(title));
        delete alert.data();
        return {};
    }
    alert->show();
    if (!alert->isVisible()) {
        // The alert logged why; an unshown question cannot be answered.
        delete alert.data();
        return {};
    }
    // An alert taken away with its window leaves no button to press: stop waiting.
    QObject::connect(alert.data(), &QObject::destroyed, &listener, [&wait] { wait.finish(); });
    // This runs after show(), so bounds() already gives the alert's real size.
    if (afterShow) {
        afterShow(alert.data(), &listener);
    }
    // Returns when the listener calls finish() on a press or the destroyed-handler does.
    wait.wait();
    if (!listener.isAnswered()) {
        platform::log(QStringLiteral("ModalAlert: \"%1\" went without an answer").arg(title));
    }
    // If the alert was destroyed unanswered, the listener still holds kNoButton and no text.
    return {listener.index(), listener.text()};
}

// Looks the key up in the localised strings of the bundle.
QString text(const char* key) {
    return platform::localizedString(QString::fromLatin1(key));
}

}  // namespace

std::uint32_t ModalAlert::askWithCancelWithButtons(const QString& title, const QString& cancelTitle,
                                                   const QStringList& buttons) {
    // A null message gives a title-only alert.
    return askAndWait(title, QString(), cancelTitle, buttons).index;
}

std::uint32_t ModalAlert::askQuestionWithCancelWithButtons(const QString& title,
                                                           const QString& question,
                                                           const QString& cancelTitle,
                                                           const QStringList& buttons) {
    return askAndWait(title, question, cancelTitle, buttons).index;
}

bool ModalAlert::confirm(const QString& message) {
    // Cancel is 0 and OK is 1, so both kNoButton and Cancel read as false.
    return askAndWait(message, QString(), text("MODAL_ALERT_CANCEL_BTN"),
                      {text("MODAL_ALERT_OK_BTN")})
               .index == 1;
}

bool ModalAlert::ask(const QString& message) {
    // With no cancel title, Yes is 0 and No is 1; kNoButton is not 0, so an unanswered question
    // reads as "no".
    return askAndWait(message, QString(), QString(),
                      {text("MODAL_ALERT_YES_BTN"), text("MODAL_ALERT_NO_BTN")})
               .index == 0;
}

// OK is passed as the cancel title with no further buttons, so it is the single button, index 0.
void ModalAlert::say(const QString& message) {
    (void)askAndWait(message, QString(), text("MODAL_ALERT_OK_BTN"), {});
}

std::optional<QString> ModalAlert::textQueryWithPromptButton1Button2(const QString& title,
                                                                     const QString& prompt,
                                                                     const QString& button1,
                                                                     const QString& button2) {
    // Runs inside askAndWait, after show(), with the sized alert and its listener.
    auto addField = [&prompt](platform::AlertView* alert, ModalAlertDelegate* listener) {
        auto* field = new platform::TextField(QRectF(0, 0, kFieldWidth, kFieldHeight), alert);
        field->setBorderStyle(platform::TextBorderStyle::RoundedRect);
        field->setTag(ModalAlertDelegate::kTextFieldTag);
        field->setPlaceholder(prompt);
        field->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
        field->setKeyboardType(platform::KeyboardType::ASCIICapable);
        field->setContentVerticalAlignment(platform::ContentVerticalAlignment::Center);
        const QRectF box = alert->bounds();
        // This centres the field horizontally, 10 above the middle; for alert bounds of 284 by 140
        // the centre is (142, 60).
        field->setCenter(QPointF(box.width() / 2, box.height() / 2 - kFieldRaise));
        alert->addSubview(field);
        // Later, so the keyboard does not cover the alert while it pops in.
        QPointer<platform::AlertView> shown(alert);
        // The listener is the timer's context, so the move is dropped if askAndWait has returned
        // within 700 ms. `shown` guards against a deleted alert, and isAnswered skips the move
        // after a press.
        QTimer::singleShot(kMoveDelayMs, listener, [listener, shown] {
            if (shown && !listener->isAnswered()) {
                listener->moveAlert(shown);
            }
        });
    };
    // The message is one line break: room for the field.
    const Answer answer =
        askAndWait(title, QStringLiteral("\n"), button1, QStringList{button2}, addField);
    // 0 is button1, the cancel button, and kNoButton means no press; both give no text.
    if (answer.index == 0 || answer.index == ModalAlertDelegate::kNoButton) {
        return std::nullopt;
    }
    // This may still be empty when no tagged text field was found at the press.
    return answer.text;
}

std::optional<QString> ModalAlert::askWithTextPrompt(const QString& title, const QString& prompt) {
    // Cancel becomes button1 (index 0) and OK becomes button2 (index 1).
    return textQueryWithPromptButton1Button2(title, prompt, text("MODAL_ALERT_CANCEL_BTN"),
                                             text("MODAL_ALERT_OK_BTN"));
}
