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
// Not reproduced: the tablet's popover form, actionSheetCancel from the system (never called).
#pragma once

#include <QPointer>
#include <QStringList>

#include "platform/DelegatePointer.h"
#include "platform/View.h"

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

class ActionSheet : public View {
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
    ~ActionSheet() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    ActionSheetDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ActionSheetDelegate* delegate) { m_delegate.reset(delegate); }
    Style actionSheetStyle() const { return m_style; }
    void setActionSheetStyle(Style style);

    int addButtonWithTitle(const QString& title);
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    QString buttonTitleAtIndex(int index) const { return m_buttonTitles.value(index); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(int index);
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    void setDestructiveButtonIndex(int index);
    int firstOtherButtonIndex() const;

    // True from `showInView` until the sheet is gone. (Hides QGraphicsItem::isVisible on purpose.)
    bool isVisible() const { return m_visible; }
    // Slides up along the bottom edge of `view` (of the key window's view when null).
    void showInView(View* view);
    void dismissWithClickedButtonIndexAnimated(int buttonIndex, bool animated);

    View* dimmingView() const { return m_dim.data(); }

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void rebuild();
    void buttonTapped(int index);
    void finishDismissal(int buttonIndex);
    bool isBlack() const;

    QString m_title;
    DelegatePointer<ActionSheetDelegate> m_delegate;
    Style m_style = Style::Automatic;
    QStringList m_buttonTitles;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    bool m_visible = false;
    bool m_dismissing = false;
    bool m_releaseWhenDismissed = false;
    QPointer<View> m_dim;
    QList<QPointer<View>> m_parts;
};

}  // namespace platform
