// PasswordCheck: what album screens ask of the application before they show an album — lay the
// lock screen over a screen when the password is due. The application delegate answers it; album
// screens find it through the running application, so they need not know the delegate's class.
#pragma once

namespace platform {
class ViewController;
}

class PasswordCheck {
public:
    virtual ~PasswordCheck() = default;

    // Lays the lock screen over controller's view (the window's when nullptr) when it is due;
    // true when the lock screen was shown, false when nothing was done.
    virtual bool passwordCheck(platform::ViewController* controller) = 0;

    // The running application's delegate as a PasswordCheck, or nullptr when it has none.
    [[nodiscard]] static PasswordCheck* fromApplication();
};
