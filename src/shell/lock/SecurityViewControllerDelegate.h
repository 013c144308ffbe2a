// What the lock screen asks of and tells the screen that opened it. Every operation is required.
// The lock screen never reads or writes the password store: it asks the opener whether an entry
// matches and hands an accepted entry back.
#pragma once

#include <QString>

class SecurityViewController;

// The lock screen's modes (passIntent) and steps (passStatus).
enum class SecurityPassStatus : int {
    NewPass = 0,      // enter a new password
    ConfirmPass = 1,  // re-enter the new password
    VerifyPass = 2,   // check the password to unlock or to switch the lock off
    ModifyPass = 3,   // check the old password before a change
};

class SecurityViewControllerDelegate {
public:
    virtual ~SecurityViewControllerDelegate() = default;
    // Whether text is the stored password. The store keeps only a salted hash, so the entry is
    // checked against it (PubSettingDO::verifyProtectPass) rather than compared with a read-back.
    virtual bool currentPassMatches(const QString& text) = 0;
    // Whether the lock is switched on (not consulted by the lock screen itself).
    virtual bool currentHasPass() = 0;
    // The entry was accepted: verified, or a new password confirmed. Storing it is the opener's.
    virtual void doEnteredPassWithController(const QString& password,
                                             SecurityViewController* controller) = 0;
    // The user tapped Cancel; passIntent is the mode the screen was opened in.
    virtual void doCancelWithController(SecurityPassStatus passIntent,
                                        SecurityViewController* controller) = 0;
};
