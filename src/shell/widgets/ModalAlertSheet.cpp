/*
 * Blocking action sheets. askAndWait serves both operations: it takes a `make` callable that
 * builds the ActionSheet around the listener, rejects a sheet with no buttons, applies the black
 * opaque style, shows it in the view and runs the nested wait until a press or destruction. The
 * two operations differ only in how the sheet is built, and so in how its buttons are numbered.
 */
#include "shell/widgets/ModalAlertSheet.h"

#include <QPointer>

#include "platform/core/Log.h"
#include "platform/core/NestedWait.h"
#include "platform/ui/ActionSheet.h"
#include "shell/widgets/ModalAlertSheetDelegate.h"

namespace {

using platform::ActionSheet;

// Shows the sheet made by `make` (given its listener) in `view` and waits for its answer.
template <typename Make>
std::uint32_t askAndWait(const QString& title, platform::View* view, Make make) {
    // Declared before the listener, so the wait outlives it.
    platform::NestedWait wait;
    ModalAlertSheetDelegate listener(&wait);
    // `make` returns a new sheet; the QPointer turns to null if the sheet is destroyed elsewhere.
    QPointer<ActionSheet> sheet = make(&listener);
    if (sheet->numberOfButtons() == 0) {
        platform::log(
            QStringLiteral("ModalAlertSheet: \"%1\" has no button to answer with").arg(title));
        delete sheet.data();
        return ModalAlertSheetDelegate::kNoButton;
    }
    // The style is set before showInView.
    sheet->setActionSheetStyle(ActionSheet::Style::BlackOpaque);
    sheet->showInView(view);
    if (!sheet->isVisible()) {
        // The sheet logged why; an unshown question cannot be answered.
        delete sheet.data();
        return ModalAlertSheetDelegate::kNoButton;
    }
    // A sheet taken away with its window leaves no button to press: stop waiting.
    QObject::connect(sheet.data(), &QObject::destroyed, &listener, [&wait] { wait.finish(); });
    wait.wait();
    if (!listener.isAnswered()) {
        platform::log(QStringLiteral("ModalAlertSheet: \"%1\" went without an answer").arg(title));
    }
    // This is kNoButton when the sheet was destroyed before any press.
    return listener.index();
}

}  // namespace

std::uint32_t ModalAlertSheet::askWithButtonsCancelButtonIndexDestructiveButtonIndexWithView(
    const QString& title, const QStringList& buttons, int cancelButtonIndex,
    int destructiveButtonIndex, platform::View* view) {
    return askAndWait(title, view, [&](ModalAlertSheetDelegate* listener) {
        // The indexes refer to the title list as given; with buttons {Delete, Keep, Cancel},
        // cancel 2 and destructive 0, pressing Cancel returns 2.
        auto* sheet = new ActionSheet(title, listener, QString(), QString(), buttons);
        sheet->setCancelButtonIndex(cancelButtonIndex);
        sheet->setDestructiveButtonIndex(destructiveButtonIndex);
        return sheet;
    });
}

std::uint32_t ModalAlertSheet::askWithCancelWithDestructiveWithButtonsWithView(
    const QString& title, const QString& cancelTitle, const QString& destructiveTitle,
    const QStringList& buttons, platform::View* view) {
    return askAndWait(title, view, [&](ModalAlertSheetDelegate* listener) {
        // The cancel and destructive titles go to the constructor and the other titles are
        // appended, so with all three given, {Save} is numbered after the destructive and cancel
        // buttons.
        auto* sheet = new ActionSheet(title, listener, cancelTitle, destructiveTitle, {});
        for (const QString& button : buttons) {
            sheet->addButtonWithTitle(button);
        }
        return sheet;
    });
}
