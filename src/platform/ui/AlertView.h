// AlertView: stands in for the phone framework's alert view, a blue box with a title, a message
// and buttons shown over a dimmed screen.
//
// `show` puts a dimming layer and the box on top of the key window's view (above everything,
// status bar included), centred. Button indexes: the cancel button is 0 when there is one, then
// the other titles in order, then added buttons. Two buttons sit side by side (cancel on the left);
// one or more than two are stacked, the cancel button at the bottom. A tap on a button tells the
// delegate clicked, then will-dismiss, then did-dismiss once the box is gone.
//
// Ownership: an alert shown without a QObject parent deletes itself after its did-dismiss (as the
// phone releases a shown alert); give it a parent to keep it. The delegate is not retained; one
// that is a QObject is forgotten when it is destroyed.
// The text-input styles put a text field (bullets for the secure one) under the message; it takes
// the keyboard while the alert shows, and the box then sits above the keyboard.
// Keys: while the alert shows, none reaches the screen beneath; Return presses the default button
// (the first one besides the cancel button, else the cancel button) and Escape the cancel button
// when there is one, each as a tap does.
// Not reproduced: queueing of several alerts (a later one simply lies on top), the cancel the
// system sends when the application leaves (alertViewCancel is never called here), the
// login-and-password style.
#pragma once

#include <QPointer>
#include <QStringList>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/ButtonBoxView.h"

namespace platform {

class AlertView;
class TextField;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) {}
    virtual void alertViewCancel(AlertView* alertView) {}
    virtual void willPresentAlertView(AlertView* alertView) {}
    virtual void didPresentAlertView(AlertView* alertView) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView* alertView, int buttonIndex) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView* alertView, int buttonIndex) {}
};

class AlertView : public ButtonBoxView {
    Q_OBJECT
public:
    enum class Style { Default, SecureTextInput, PlainTextInput };
    static constexpr qreal kWidth = 284;
    static constexpr qreal kButtonHeight = 43;
    static constexpr double kShowSeconds = 0.2;
    static constexpr double kDismissSeconds = 0.2;

    AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
              const QString& cancelButtonTitle, const QStringList& otherButtonTitles,
              QObject* parent = nullptr);

    QString message() const { return m_message; }
    void setMessage(const QString& message);
    AlertViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlertViewDelegate* delegate) { m_delegate.reset(delegate); }
    int firstOtherButtonIndex() const { return firstButtonIndexBesides(-1); }

    Style alertViewStyle() const { return m_style; }
    void setAlertViewStyle(Style style);
    // The text field of the text-input styles (index 0), else nullptr.
    TextField* textFieldAtIndex(int index) const;

    void show();

    void drawRect(QPainter& painter, const QRectF& rect) override;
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
    QPointF restingCenter() const;

    QString m_message;
    DelegatePointer<AlertViewDelegate> m_delegate;
    Style m_style = Style::Default;
    QPointer<TextField> m_textField;
};

}  // namespace platform
