// PublicKeyboardTabBar: the thin bar that rides on top of the keyboard in forms, with one button
// that closes the keyboard.
//
// Owners make it at (0, 480, 320, 40), just below the screen. It follows the keyboard's will-show
// and will-hide notices by itself: up to rest on the keyboard's top edge (the window's, whatever
// its superview), and back down off the screen, telling its delegate before each move; a bar in
// no window stays where it is. A show while the bar is up (focus moving between
// two fields) leaves it where it is. The screen is always portrait here.
#pragma once

#include <QPointer>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/TextInputResponder.h"
#include "platform/ui/View.h"
#include "shell/widgets/PublicKeyboardTabBarDelegate.h"

namespace platform {
class Button;
class ImageView;
}  // namespace platform

class PublicKeyboardTabBar : public platform::View {
    Q_OBJECT
public:
    explicit PublicKeyboardTabBar(const QRectF& frame, QObject* parent = nullptr);

    // The text field or text view whose keyboard the button closes; owners set it whenever a
    // field starts editing. Forgotten when that input is destroyed.
    platform::TextInputResponder* responder() const;
    void setResponder(platform::TextInputResponder* responder);
    // Not retained.
    PublicKeyboardTabBarDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PublicKeyboardTabBarDelegate* delegate) { m_delegate.reset(delegate); }

    // Keyboard will show: slides up onto the keyboard when the bar is off the screen.
    void show();
    // Keyboard will hide: slides down off the screen.
    void dismiss();
    // The button: the responder gives up the keyboard, whose hiding brings the bar down.
    void cancel();

    platform::Button* cancelButton() const { return m_cancelButton; }

private:
    void moveToY(qreal y);

    platform::TextInputResponder* m_responder = nullptr;
    QPointer<platform::View> m_responderView;  // tells when m_responder is gone
    platform::DelegatePointer<PublicKeyboardTabBarDelegate> m_delegate;
    platform::ImageView* m_background = nullptr;
    platform::Button* m_cancelButton = nullptr;
    // Up on the keyboard: its superview may lie anywhere, so its frame cannot tell.
    bool m_up = false;
};
