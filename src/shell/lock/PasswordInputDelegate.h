// What a password pad tells its owner (the lock screen). Both operations are optional.
#pragma once

#include <QString>

class PasswordInputDelegate {
public:
    virtual ~PasswordInputDelegate() = default;
    // The four digits were entered.
    virtual void passwordInputed(const QString& password) {}
    // Cancel in the pad's title bar was tapped.
    virtual void canceledInput() {}
};
