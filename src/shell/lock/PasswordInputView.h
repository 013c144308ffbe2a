// PasswordInputView: the lock screen's four-digit pad. A title bar with Cancel, four boxes that
// show the entry as dots, and a hidden text field that really receives the keys. Only digits are
// taken; the fourth digit hands the entry to the delegate.
//
// The desktop draws no on-screen keyboard, so the pad draws the number pad itself where the
// phone's would sit; its keys type into the hidden field as the desktop keyboard does.
// Main thread only.
#pragma once

#include <QList>
#include <QPointer>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/BarDrawing.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/View.h"
#include "shell/lock/PasswordInputDelegate.h"

namespace platform {
class Button;
class NavigationBar;
class NavigationItem;
class TextField;
}  // namespace platform

class PasswordInputView : public platform::View, public platform::TextFieldDelegate {
    Q_OBJECT
public:
    static constexpr int kCodeLength = 4;
    static constexpr qreal kBarHeight = 44;

    // Titled with the localised "Enter Password" until initWithTitle.
    explicit PasswordInputView(QObject* parent = nullptr);

    void initWithTitle(const QString& title);
    QString title() const;

    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    PasswordInputDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PasswordInputDelegate* delegate) { m_delegate.reset(delegate); }

    // Empties the entry and the boxes and gives the keyboard back to the hidden field.
    void clear();

    platform::BarStyle barStyle() const;
    void setBarStyle(platform::BarStyle style);
    bool barHidden() const;
    // Hiding the bar moves the boxes up by the bar's height; showing it moves them back down.
    void setBarHidden(bool hidden);

    platform::NavigationBar* navigationBar() const { return m_navigationBar; }
    platform::NavigationItem* navigationItem() const { return m_navigationItem; }
    platform::TextField* firstCode() const { return m_codes[0]; }
    platform::TextField* secondCode() const { return m_codes[1]; }
    platform::TextField* thridCode() const { return m_codes[2]; }
    platform::TextField* fourthCode() const { return m_codes[3]; }
    platform::TextField* hiddenTextfield() const { return m_hiddenTextfield; }
    // The drawn number pad: digits 1 to 9, then 0, then delete.
    QList<platform::Button*> keypadButtons() const { return m_keys; }

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void didMoveToWindow() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

    // TextFieldDelegate: the hidden field takes digits only.
    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::TextField* textField,
                                                                 platform::TextRange range,
                                                                 const QString& string) override;

private:
    void buildCodeBoxes();
    void buildKeypad();
    // The hidden field's text changed: cut it to four, fill the boxes, report four digits.
    void entryChanged();
    void showEntry(const QString& text);
    // A drawn key was tapped: the hidden field gets the key press a keyboard would send.
    void sendKey(int key, const QString& text);
    void focusEntry();

    platform::DelegatePointer<PasswordInputDelegate> m_delegate;
    platform::NavigationBar* m_navigationBar = nullptr;
    platform::NavigationItem* m_navigationItem = nullptr;
    platform::TextField* m_codes[kCodeLength] = {};
    platform::TextField* m_hiddenTextfield = nullptr;
    QList<platform::Button*> m_keys;
    bool m_barHidden = false;
};
