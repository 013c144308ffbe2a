// ActionSheet: stands in for the phone framework's action sheet, a panel of buttons that slides
// up from the bottom of a view over a dimmed screen.
//
// Button indexes, when made with the titles: the destructive button first (when given), then the
// other titles in order, then the cancel button last; added buttons follow, and the cancel and
// destructive indexes can be set afterwards. Buttons are stacked in index order with the cancel
// button set apart at the bottom. A tap tells the delegate clicked, then will-dismiss, then
// did-dismiss once the sheet is gone.
//
// Ownership: a sheet shown without a QObject parent deletes itself after its did-dismiss; give it
// a parent to keep it. The delegate is not retained; one
// that is a QObject is forgotten when it is destroyed.
// Keys: while the sheet shows, none reaches the screen beneath (see keyLayerKeyPressed).
// Not reproduced: the tablet's popover form, actionSheetCancel from the system (never called).
#pragma once

#include <QStringList>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/ButtonBoxView.h"

namespace platform {

class ActionSheet;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet* actionSheet, int buttonIndex) {}
    virtual void actionSheetCancel(ActionSheet* actionSheet) {}
    virtual void willPresentActionSheet(ActionSheet* actionSheet) {}
    virtual void didPresentActionSheet(ActionSheet* actionSheet) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet* actionSheet, int buttonIndex) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet* actionSheet, int buttonIndex) {}
};

class ActionSheet : public ButtonBoxView {
    Q_OBJECT
public:
    // The phone's numbers for the sheet styles.
    enum class Style { Automatic = -1, Default = 0, BlackTranslucent = 2, BlackOpaque = 1 };
    static constexpr qreal kButtonWidth = 280;
    static constexpr qreal kButtonHeight = 44;
    static constexpr double kSlideSeconds = 0.3;

    ActionSheet(const QString& title, ActionSheetDelegate* delegate,
                const QString& cancelButtonTitle, const QString& destructiveButtonTitle,
                const QStringList& otherButtonTitles, QObject* parent = nullptr);

    ActionSheetDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ActionSheetDelegate* delegate) { m_delegate.reset(delegate); }
    Style actionSheetStyle() const { return m_style; }
    void setActionSheetStyle(Style style);

    int destructiveButtonIndex() const { return m_destructiveIndex; }
    void setDestructiveButtonIndex(int index);
    int firstOtherButtonIndex() const { return firstButtonIndexBesides(m_destructiveIndex); }

    // Slides up along the bottom edge of `view` (of the key window's view when null).
    void showInView(View* view);

    void drawRect(QPainter& painter, const QRectF& rect) override;
    // Escape presses the cancel button as a tap does, or closes a sheet without one; a sheet has
    // no default button for Return.
    bool keyLayerKeyPressed(const QKeyEvent& event) override;

private:
    // ButtonBoxView: each step goes on to the delegate.
    void willPresent() override;
    void didPresent() override;
    void clickedButton(int buttonIndex) override;
    void willDismiss(int buttonIndex) override;
    void didDismiss(int buttonIndex) override;
    Motion dismissal() override;
    void rebuild() override;
    bool isBlack() const;

    DelegatePointer<ActionSheetDelegate> m_delegate;
    Style m_style = Style::Automatic;
    int m_destructiveIndex = -1;
};

}  // namespace platform
