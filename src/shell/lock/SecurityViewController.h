// SecurityViewController: the four-digit lock screen. It verifies the password before an album
// opens behind the lock, and sets, confirms or changes it for the settings screen. It knows
// nothing of where the password is kept: the delegate checks an entry and stores what is handed
// back. Each step shows a PasswordInputView; the next step's pad slides in from the right.
//
// Steps (passStatus): VerifyPass and ModifyPass check the entry with the delegate; NewPass keeps
// the first entry; ConfirmPass compares the second entry with it. A wrong entry shows an error
// alert, whose OK clears the pad (a wrong confirmation starts the new password again).
// Main thread only.
#pragma once

#include <QPointer>
#include <QString>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "shell/lock/PasswordInputDelegate.h"
#include "shell/lock/SecurityViewControllerDelegate.h"

class PasswordInputView;

class SecurityViewController : public platform::ViewController,
                               public PasswordInputDelegate,
                               public platform::AlertViewDelegate {
    Q_OBJECT
public:
    // Marks the error alert of a failed confirmation.
    static constexpr int kConfirmErrorAlertTag = 110;
    static constexpr double kSlideSeconds = 0.5;

    explicit SecurityViewController(QObject* parent = nullptr);

    // Exactly one of these starts the screen, after creating it and before showing it.
    void showToVerifyPass();
    void showToModifyPass();
    void showToNewPass();

    // PasswordInputDelegate: the pad's callbacks.
    void passwordInputed(const QString& password) override;
    void canceledInput() override;

    // Not retained; a delegate that is a QObject is forgotten when it is destroyed.
    SecurityViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(SecurityViewControllerDelegate* delegate) { m_delegate.reset(delegate); }

    SecurityPassStatus passIntent() const { return m_passIntent; }
    SecurityPassStatus passStatus() const { return m_passStatus; }
    // The first entry of a new password, until it is confirmed.
    QString firstCode() const { return m_firstCode; }
    // The pad shown first, and the pad that slid in last (null before any slid in).
    PasswordInputView* inputView() const;
    PasswordInputView* reinputView() const;
    // The pad the user is typing on.
    PasswordInputView* currentInputView() const;

    // AlertViewDelegate: OK of the error alert.
    void alertViewClickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) override;

protected:
    void loadView() override;

private:
    void start(SecurityPassStatus intent, const QString& titleKey);
    PasswordInputView* makePad(const QString& titleKey);
    void slideInPad(const QString& titleKey);
    void showPassError(int tag);
    // Dismisses a presented screen and pops a pushed one; a screen laid over another as a plain
    // view is left to its delegate.
    void closeSelf();

    platform::DelegatePointer<SecurityViewControllerDelegate> m_delegate;
    SecurityPassStatus m_passIntent = SecurityPassStatus::VerifyPass;
    SecurityPassStatus m_passStatus = SecurityPassStatus::VerifyPass;
    QString m_firstCode;
    QPointer<PasswordInputView> m_inputView;
    QPointer<PasswordInputView> m_reinputView;
};
