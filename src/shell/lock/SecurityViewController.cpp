/*
 * Runs the password steps on one screen as a state machine in m_passStatus, driven by the pad's
 * callbacks. start records the mode and first step and lays the first pad; each accepted entry
 * then either ends the screen through the delegate or slides a fresh pad in from the right and
 * moves to the next step. A wrong entry raises an alert whose tag tells
 * alertViewClickedButtonAtIndex whether to clear the pad or rebuild the new-password step. After
 * delegate calls that may destroy this controller, a QPointer check comes before this object is
 * touched again.
 */
#include "shell/lock/SecurityViewController.h"

#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "shell/lock/PasswordInputView.h"

using namespace platform;

namespace {

// The screen's own view, behind the pads.
constexpr QRectF kViewFrame(0, 0, 320, 480);
const QColor kViewBackground(0x1e, 0x22, 0x28);
// How far a pad travels when the next one slides in.
constexpr qreal kSlideDistance = 320;

// These titles are localisation keys; makePad passes them through localizedString.
const QString kEnterOldPasswordTitle = QStringLiteral("Enter Old Password");
const QString kSetNewPasswordTitle = QStringLiteral("Set New Password");
const QString kReenterPasswordTitle = QStringLiteral("Re-enter Your Password");

}  // namespace

SecurityViewController::SecurityViewController(QObject* parent) : ViewController(parent) {}

void SecurityViewController::loadView() {
    auto* view = new View(kViewFrame);
    view->setBackgroundColor(kViewBackground);
    view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // A pad waiting to slide in stays out of sight.
    view->setClipsToBounds(true);
    setView(view);
}

void SecurityViewController::showToVerifyPass() {
    start(SecurityPassStatus::VerifyPass, kEnterOldPasswordTitle);
}

void SecurityViewController::showToModifyPass() {
    start(SecurityPassStatus::ModifyPass, kEnterOldPasswordTitle);
}

void SecurityViewController::showToNewPass() {
    start(SecurityPassStatus::NewPass, kSetNewPasswordTitle);
}

// The intent stays fixed for the cancel report, while the status advances with each step;
// showToModifyPass, for example, starts both at ModifyPass.
void SecurityViewController::start(SecurityPassStatus intent, const QString& titleKey) {
    m_passIntent = intent;
    m_passStatus = intent;
    PasswordInputView* pad = makePad(titleKey);
    view()->addSubview(pad);
    m_inputView = pad;
}

PasswordInputView* SecurityViewController::makePad(const QString& titleKey) {
    auto* pad = new PasswordInputView();
    // As tall as the screen, so the number pad stays in sight under the status bar.
    pad->setFrame(QRectF(QPointF(0, 0), QSizeF(pad->bounds().width(), view()->bounds().height())));
    pad->initWithTitle(localizedString(titleKey));
    // The pad does not retain this controller, so its callbacks stop once the controller is gone.
    pad->setDelegate(this);
    pad->setBarStyle(BarStyle::Black);
    return pad;
}

PasswordInputView* SecurityViewController::inputView() const {
    return m_inputView.data();
}

PasswordInputView* SecurityViewController::reinputView() const {
    return m_reinputView.data();
}

PasswordInputView* SecurityViewController::currentInputView() const {
    // Before any slide this is the first pad; after one, it is the pad that slid in last.
    return m_reinputView ? m_reinputView.data() : m_inputView.data();
}

void SecurityViewController::passwordInputed(const QString& password) {
    SecurityViewControllerDelegate* delegate = m_delegate.get();
    switch (m_passStatus) {
        case SecurityPassStatus::VerifyPass:
            // A missing delegate counts as a wrong entry; tag 0 makes the alert's OK only clear
            // the pad.
            if (!delegate || !delegate->currentPassMatches(password)) {
                showPassError(0);
                return;
            }
            closeSelf();
            delegate->doEnteredPassWithController(password, this);
            return;
        case SecurityPassStatus::ModifyPass:
            if (!delegate || !delegate->currentPassMatches(password)) {
                showPassError(0);
                return;
            }
            // Only the pad changes here; the first code is kept at the NewPass step that follows.
            slideInPad(kSetNewPasswordTitle);
            m_passStatus = SecurityPassStatus::NewPass;
            return;
        case SecurityPassStatus::NewPass:
            m_firstCode = password;
            slideInPad(kReenterPasswordTitle);
            m_passStatus = SecurityPassStatus::ConfirmPass;
            return;
        case SecurityPassStatus::ConfirmPass:
            // Compared exactly, so both entries must be the same four digits.
            if (password != m_firstCode) {
                showPassError(kConfirmErrorAlertTag);
                return;
            }
            if (delegate) {
                // The delegate may release or close this screen, so the QPointer shows whether
                // this object still exists before closeSelf uses it.
                const QPointer<SecurityViewController> self(this);
                delegate->doEnteredPassWithController(password, this);
                if (!self) {
                    return;
                }
            }
            closeSelf();
            return;
    }
}

void SecurityViewController::canceledInput() {
    // Guarded as in ConfirmPass, since the delegate's cancel handling may destroy this controller.
    const QPointer<SecurityViewController> self(this);
    if (auto* delegate = m_delegate.get()) {
        delegate->doCancelWithController(m_passIntent, this);
    }
    if (!self) {
        return;
    }
    // Pops when pushed, otherwise dismisses when presented; a screen laid over another view as a
    // plain view is left for the delegate to remove.
    if (auto* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    } else if (presentingViewController()) {
        dismissModalViewControllerAnimated(true);
    }
}

void SecurityViewController::slideInPad(const QString& titleKey) {
    PasswordInputView* leaving = currentInputView();
    PasswordInputView* pad = makePad(titleKey);
    // Starts one screen width to the right, hidden by the clipping view; then both pads move left
    // by 320 over kSlideSeconds, the leaving pad from x 0 to -320 and the new pad from 320 to 0.
    pad->setCenter(pad->center() + QPointF(kSlideDistance, 0));
    // Set before the animation, so currentInputView and the next entry already refer to the new
    // pad.
    m_reinputView = pad;
    view()->addSubview(pad);
    // The leaving pad is captured as a QPointer because a confirmation error can delete every pad;
    // afterwards it stays a subview, out of sight to the left.
    Animation::animate(kSlideSeconds, [leaving = QPointer<PasswordInputView>(leaving), pad] {
        if (leaving) {
            leaving->setCenter(leaving->center() - QPointF(kSlideDistance, 0));
        }
        pad->setCenter(pad->center() - QPointF(kSlideDistance, 0));
    });
}

void SecurityViewController::showPassError(int tag) {
    // This controller is the alert's delegate, so its OK reaches alertViewClickedButtonAtIndex,
    // and the tag says which error it was.
    auto* alert = new AlertView(localizedString(QStringLiteral("password error")),
                                localizedString(QStringLiteral("password error message")), this,
                                localizedString(QStringLiteral("OK")), {});
    alert->setTag(tag);
    alert->show();
}

void SecurityViewController::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) {
    Q_UNUSED(buttonIndex);
    if (alertView->tag() != kConfirmErrorAlertTag) {
        // The current pad may already be gone, hence the null check.
        if (PasswordInputView* pad = currentInputView()) {
            pad->clear();
        }
        return;
    }
    // A mismatched confirmation starts the new password again, on a fresh pad.
    const QList<View*> subviews = view()->subviews();
    for (View* subview : subviews) {
        if (auto* pad = qobject_cast<PasswordInputView*>(subview)) {
            pad->removeFromSuperview();
            // deleteLater defers deletion to the event loop, so no pad is freed while this handler
            // runs.
            pad->deleteLater();
        }
    }
    m_reinputView = nullptr;
    // The fresh pad appears in place without sliding; m_firstCode keeps the old entry until the
    // next NewPass entry replaces it, and passIntent is unchanged.
    PasswordInputView* pad = makePad(kSetNewPasswordTitle);
    view()->addSubview(pad);
    m_inputView = pad;
    m_passStatus = SecurityPassStatus::NewPass;
}

void SecurityViewController::closeSelf() {
    // Both checks run: a presented screen is dismissed, and a pushed one is popped only while it
    // is on top.
    if (presentingViewController()) {
        dismissModalViewControllerAnimated(true);
    }
    if (auto* navigation = navigationController()) {
        if (navigation->topViewController() == this) {
            navigation->popViewControllerAnimated(true);
        }
    }
}
