/*
 * Builds the bar's background strip and close button, then lets the keyboard's will-show and
 * will-hide notices call show and dismiss. Each of those tells the delegate first and then slides
 * the frame to a new top through moveToY, over the keyboard's own animation duration. m_up keeps
 * repeated shows from moving the bar again. responder() hands out the input only while its view
 * still exists, so cancel does nothing once that view is gone.
 */
#include "shell/widgets/PublicKeyboardTabBar.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardBarPlacement.h"
#include "shell/theme/PublicStyleManager.h"

namespace {

// The bar is 40 tall, so this strip covers y 33 to 40, its bottom 7 points, across the full 320
// width.
const QRectF kBackgroundFrame(0, 33, 320, 7);
// The button spans the bar's whole height, from x 10 to x 63.
const QRectF kCancelButtonFrame(10, 0, 53, 40);

}  // namespace

PublicKeyboardTabBar::PublicKeyboardTabBar(const QRectF& frame, QObject* parent)
    : View(frame, parent) {
    PublicStyleManager& styles = PublicStyleManager::sharedPublicStyleManager();
    m_background = new platform::ImageView(kBackgroundFrame, this);
    m_background->setImage(styles.getStyledImage(QStringLiteral("PubKeyBoard/fa_ct_bg")));
    addSubview(m_background);

    m_cancelButton = new platform::Button(platform::ButtonType::Custom, kCancelButtonFrame, this);
    m_cancelButton->setBackgroundImageForState(
        styles.getStyledImage(QStringLiteral("PubKeyBoard/fa_ct_btn")),
        platform::ControlState::Normal);
    m_cancelButton->setImageForState(styles.getStyledImage(QStringLiteral("PubKeyBoard/fa_wx")),
                                     platform::ControlState::Normal);
    m_cancelButton->addTarget(
        this, [this] { cancel(); }, platform::ControlEvent::TouchUpInside);
    addSubview(m_cancelButton);

    // The observers go with the bar.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, platform::Keyboard::kWillShowNotification,
                       [this](const platform::Notification&) { show(); });
    center.addObserver(this, platform::Keyboard::kWillHideNotification,
                       [this](const platform::Notification&) { dismiss(); });
}

platform::TextInputResponder* PublicKeyboardTabBar::responder() const {
    // m_responder is a raw pointer. The QPointer to its view turns null when that view is
    // destroyed, so a destroyed input reads as nullptr here.
    return m_responderView ? m_responder : nullptr;
}

void PublicKeyboardTabBar::setResponder(platform::TextInputResponder* responder) {
    m_responder = responder;
    // The view is captured at set time; passing null clears both fields.
    m_responderView = responder ? responder->responderView() : nullptr;
}

void PublicKeyboardTabBar::show() {
    // A bar of no window has no keyboard to sit on.
    if (!window() || m_up) {
        return;  // or already up: focus only moved to another field
    }
    // A delegate callback may delete the bar. The guard lets each step return before any member is
    // touched.
    QPointer<PublicKeyboardTabBar> self(this);
    std::optional<qreal> keyboardBottom;
    if (PublicKeyboardTabBarDelegate* owner = delegate()) {
        owner->keyboardTabbarWillShow();
        if (!self) {
            return;
        }
    }
    // The delegate is read again because the first callback may have replaced or cleared it.
    if (PublicKeyboardTabBarDelegate* owner = delegate()) {
        keyboardBottom = owner->showPoistionY();
        if (!self) {
            return;
        }
    }
    // The keyboard's edge is the window's, wherever the bar's superview lies (under a navigation
    // bar, in a list).
    m_up = true;
    // A delegate answer is passed on as the keyboard's bottom edge; without one, the placement's
    // own overload is used.
    moveToY(keyboardBottom
                ? platform::KeyboardBarPlacement::topOnKeyboard(superview(), frame().height(),
                                                                *keyboardBottom)
                : platform::KeyboardBarPlacement::topOnKeyboard(superview(), frame().height()));
}

// Unlike show, this checks neither window nor m_up, so every will-hide notice moves the bar below
// the screen, even when it is already there.
void PublicKeyboardTabBar::dismiss() {
    QPointer<PublicKeyboardTabBar> self(this);
    if (PublicKeyboardTabBarDelegate* owner = delegate()) {
        owner->keyboardTabbarWillDismiss();
        if (!self) {
            return;
        }
    }
    m_up = false;
    moveToY(platform::KeyboardBarPlacement::topBelowScreen(superview()));
}

void PublicKeyboardTabBar::cancel() {
    // With no responder set, or with its view destroyed, a tap does nothing.
    if (platform::TextInputResponder* input = responder()) {
        input->resignFirstResponder();
    }
}

// Only the top changes; x, width and height keep their current values.
void PublicKeyboardTabBar::moveToY(qreal y) {
    QRectF target = frame();
    target.moveTop(y);
    platform::Animation::animate(platform::Keyboard::kAnimationDuration,
                                 [this, target] { setFrame(target); });
}
