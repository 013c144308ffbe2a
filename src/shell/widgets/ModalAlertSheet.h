// ModalAlertSheet: blocking questions asked with an action sheet in the black opaque style. Each
// call shows the sheet along the bottom of a view and returns the pressed button's index only
// once a button was pressed, running a nested event loop meanwhile (see ModalAlert). A sheet
// that cannot be shown (no window, no buttons) or is destroyed unanswered returns
// ModalAlertSheetDelegate::kNoButton at once (logged). Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform {
class View;
}

class ModalAlertSheet {
public:
    ModalAlertSheet() = delete;

    // Each title's index is its place in the list; the two indexes (-1 for none) mark the cancel
    // and the destructive button. A null view means the key window's view.
    [[nodiscard]] static std::uint32_t
    askWithButtonsCancelButtonIndexDestructiveButtonIndexWithView(const QString& title,
                                                                  const QStringList& buttons,
                                                                  int cancelButtonIndex,
                                                                  int destructiveButtonIndex,
                                                                  platform::View* view);
    // Numbered the sheet's way: the destructive button first (when given), then the cancel
    // button (when given), then the further titles in order.
    [[nodiscard]] static std::uint32_t askWithCancelWithDestructiveWithButtonsWithView(
        const QString& title, const QString& cancelTitle, const QString& destructiveTitle,
        const QStringList& buttons, platform::View* view);
};
