// PublicKeyboardTabBarDelegate: what a PublicKeyboardTabBar tells and asks its owner. Every
// operation is optional.
#pragma once

#include <QtGlobal>
#include <optional>

class PublicKeyboardTabBarDelegate {
public:
    virtual ~PublicKeyboardTabBarDelegate() = default;

    // Told before the bar slides up, and before it slides down.
    virtual void keyboardTabbarWillShow() {}
    virtual void keyboardTabbarWillDismiss() {}
    // Where the keyboard's bottom edge lies, in the bar's superview; none means 480 (the bottom of
    // the screen).
    virtual std::optional<qreal> showPoistionY() { return std::nullopt; }
};
