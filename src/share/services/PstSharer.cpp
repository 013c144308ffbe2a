/*
 * Holds the base sharer logic. share() checks authorisation, shows a share form when the item's
 * kind asks for fields, and then sends. Sign-in shows a login form whose values go into the secret
 * store under the sharer's id. Switches live in user defaults under "<sharerId>_<name>", and the
 * signed-in user lives in a file under documents. Every event goes through delegateFor, which
 * picks the share delegate when it answers that event and otherwise the sharer's own handlers
 * (indicator and alerts). m_pendingForm and m_sendingForm tie a sign-in's answers to the form that
 * sent it, and endSignIn releases them.
 */
#include "share/services/PstSharer.h"

#include <QFile>
#include <QImageReader>

#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/NetworkReachability.h"
#include "platform/services/SecretStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationBar.h"
#include "share/services/Pst.h"
#include "share/services/PstSignInNotKept.h"
#include "share/services/PstUserFile.h"
#include "shell/widgets/PstActivityIndicator.h"

using namespace platform;

namespace {

// Kept as a message key; it is localised where it is used.
const QString kNotAuthenticated = QStringLiteral("Could not authenticate you. Please relogin.");
const QString kStoreUnavailable =
    QStringLiteral("No secret store answers on this desktop, so the sign-in was not kept.");

QString message(const QString& text) {
    return localizedString(text);
}

QString message(const QString& format, const QString& value) {
    return localizedString(format).replace(QStringLiteral("%@"), value);
}

// The format's %1 becomes the sharer id, so "%1_active" for sharer "X" reads the key "X_active".
bool flag(const QString& format, const QString& sharerId) {
    return UserDefaults::standard().boolForKey(format.arg(sharerId));
}

void setFlag(const QString& format, const QString& sharerId, bool on) {
    UserDefaults::standard().setBoolForKey(on, format.arg(sharerId));
}

void showAlert(const QString& title, const QString& text) {
    // An alert with no delegate and only a Close button; it is shown and not held.
    auto* alert = new AlertView(title, text, nullptr, message(QStringLiteral("Close")), {});
    alert->show();
}

}  // namespace

PstSharer::PstSharer(QObject* parent) : NavigationController(parent) {}

PstSharer* PstSharer::sharerWithClassName(const QString& className) {
    return ClassRegistry::create<PstSharer>(className);
}

QString PstSharer::sharerId() const {
    // The id is the class name from the meta-object; it keys the store entries, the defaults and
    // the user file, so renaming the class leaves them behind.
    return QString::fromLatin1(metaObject()->className());
}

bool PstSharer::canShareType(PstShareType type) const {
    switch (type) {
        case PstShareType::URL:
            return canShareURL();
        case PstShareType::Text:
            return canShareText();
        case PstShareType::Image:
            return canShareImage();
        case PstShareType::File:
            return canShareFile();
        case PstShareType::Undefined:
            // Undefined, like any kind without a case, cannot be shared.
            break;
    }
    return false;
}

QList<PstFormField> PstSharer::authorizationFormFields() const {
    // These keys are the ones that isAuthorized checks and logout removes in the base sharer.
    return {{QStringLiteral("Username"), QStringLiteral("username"), PstFormField::Type::Text, {}},
            {QStringLiteral("Password"),
             QStringLiteral("password"),
             PstFormField::Type::SecureText,
             {}}};
}

// --- Switches ---

bool PstSharer::canShare(const QString& sharerId) {
    return flag(QStringLiteral("%1_canShare"), sharerId);
}
void PstSharer::setCanShare(const QString& sharerId, bool canShare) {
    setFlag(QStringLiteral("%1_canShare"), sharerId, canShare);
}
bool PstSharer::isFollow(const QString& sharerId) {
    return flag(QStringLiteral("%1_isFollow"), sharerId);
}
bool PstSharer::active(const QString& sharerId) {
    return flag(QStringLiteral("%1_active"), sharerId);
}
void PstSharer::setActive(const QString& sharerId, bool active) {
    setFlag(QStringLiteral("%1_active"), sharerId, active);
}
bool PstSharer::canVisible(const QString& sharerId) {
    return flag(QStringLiteral("%1_canVisable"), sharerId);
}
void PstSharer::setCanVisible(const QString& sharerId, bool visible) {
    setFlag(QStringLiteral("%1_canVisable"), sharerId, visible);
}

// --- The share ---

void PstSharer::failNotAuthorized() {
    if (skipWithAuthorizingFailed()) {
        // This path fails without a relogin, so the own handler shows the alert and does not
        // prompt.
        sendDidFailWithErrorShouldRelogin(kNotAuthenticated, false);
    } else {
        promptAuthorization();
        // The pending share is set after the prompt. The authorizDidStart that the prompt reports
        // calls tryPendingAction, and with the share already set it would fire at once; set
        // afterwards, the share waits for the tryPendingAction after sign-in.
        m_pendingAction = PendingAction::Share;
    }
}

void PstSharer::share() {
    if (!isAuthorized()) {
        failNotAuthorized();
        return;
    }
    // The share form or send only follows a positive authorisation check.
    show();
}

void PstSharer::show() {
    const QList<PstFormField> fields = shareFormFieldsForType(m_item.shareType);
    // Kinds without share fields send at once; the result is dropped because tryToSend reports its
    // own failures.
    if (fields.isEmpty()) {
        (void)tryToSend();
        return;
    }
    auto* form =
        new PstFormController(QString(), message(QStringLiteral("Send to %@"), sharerTitle()),
                              fields, m_item.URL.toString());
    form->setValidateStep([this](PstFormController* f) { shareFormValidate(f); });
    form->setSaveStep([this](PstFormController* f) { shareFormSave(f); });
    form->setCancelStep([this](PstFormController*) {
        Pst::currentHelper().hideCurrentViewController(true);
        sendDidCancel();
    });
    presentForm(form);
}

void PstSharer::setHost(const QUrl& host) {
    m_host = host;
    hostChanged();
}

bool PstSharer::isOnline() const {
    const QUrl base = serviceBaseURL();
    // An empty service host is probed as "localhost".
    const QString host = base.host().isEmpty() ? QStringLiteral("localhost") : base.host();
    return NetworkReachability::currentReachabilityStatus(host) !=
           NetworkReachability::Status::NotReachable;
}

bool PstSharer::tryToSend() {
    // The online check applies only to sharers that say they need the network.
    if (shareRequiresInternetConnection() && !isOnline()) {
        // No offline queue is kept: a share made offline fails and stops the job.
        sendDidFailWithErrorShouldReloginShouldStop(
            message(QStringLiteral("You must be online in order to share with %@"), sharerTitle()),
            false, true);
        return false;
    }
    return send();
}

bool PstSharer::validateItem() {
    switch (m_item.shareType) {
        case PstShareType::URL:
            return !m_item.URL.isEmpty();
        case PstShareType::Text:
            return !m_item.text.isEmpty();
        case PstShareType::File:
            return !m_item.data.isEmpty();
        case PstShareType::Image:
            // Only an image sets m_lastError. It loads lazily from imagePath with its orientation
            // applied and is cached in m_item.image, so later checks skip the read.
            if (m_item.image.isNull() && !m_item.imagePath.isEmpty()) {
                QImageReader reader(m_item.imagePath);
                reader.setAutoTransform(true);
                m_item.image = reader.read();
            }
            if (m_item.image.isNull()) {
                m_lastError = message(QStringLiteral("Failed to find the image you want to share"));
                return false;
            }
            return true;
        case PstShareType::Undefined:
            break;
    }
    return false;
}

bool PstSharer::isAuthorized() {
    if (!requiresAuthentication()) {
        // Sharers without authentication always count as signed in. Otherwise an empty field list
        // means false, every field key must be in the store, and the user info must resume.
        return true;
    }
    const QList<PstFormField> fields = authorizationFormFields();
    if (fields.isEmpty()) {
        return false;
    }
    for (const PstFormField& field : fields) {
        if (!getAuthValueForKey(field.key)) {
            return false;
        }
    }
    return resumeUserInfo();
}

void PstSharer::authorize() {
    if (!isAuthorized()) {
        promptAuthorization();
    }
}

void PstSharer::promptAuthorization() {
    // When offline, only an alert shows: no form appears and no start is reported.
    if (shareRequiresInternetConnection() && !isOnline()) {
        auto* alert = new AlertView(
            message(QStringLiteral("Offline")),
            message(QStringLiteral("You must be online to login to %@"), sharerTitle()), nullptr,
            message(QStringLiteral("Close")), {});
        alert->show();
        return;
    }
    authorizationFormShow();
}

void PstSharer::authorizationFormShow() {
    auto* form =
        new PstFormController(message(QStringLiteral("Login")), message(QStringLiteral("Login")),
                              authorizationFormFields(), authorizationFormCaption());
    form->setSelectsFirstField(true);
    // beginSending runs before validate, so a second tap or Return cannot start another sign-in.
    // m_sendingForm lets displaySignInActivity and the OAuth steps recognise this form's request.
    form->setValidateStep([this](PstFormController* f) {
        // One sign-in at a time: the form waits for its answer (authorizationFormAnswered).
        f->beginSending();
        m_sendingForm = f;
        authorizationFormValidate(f);
    });
    form->setSaveStep([this](PstFormController* f) { authorizationFormSave(f); });
    form->setCancelStep([this](PstFormController* f) {
        // While the form sends, Cancel only gives the request up and leaves the form up for
        // another try; otherwise it closes the form.
        if (f->isSending()) {
            giveUpSignIn(f);
            return;
        }
        Pst::currentHelper().hideCurrentViewController(true);
        authorizDidCancel();
        // The sign-in was given up: an answer still on its way finds no form to finish.
        m_pendingForm = nullptr;
        m_sendingForm = nullptr;
    });
    presentForm(form);
    // The start is reported after the form is presented; it also runs tryPendingAction.
    authorizDidStart();
}

void PstSharer::giveUpSignIn(PstFormController* form) {
    // First the form goes from the sign-in, so that whatever the request still tells finds no
    // form to finish; then the request itself goes.
    if (m_sendingForm == form) {
        m_sendingForm = nullptr;
    }
    cancelSignInRequest();
    if (PstActivityIndicator* indicator = PstActivityIndicator::existingIndicator()) {
        indicator->hide();
    }
    form->endSending();
}

void PstSharer::displaySignInActivity(const QString& message) {
    PstActivityIndicator* indicator = PstActivityIndicator::currentIndicator();
    PstFormController* form = m_sendingForm;
    NavigationController* navigation = form ? form->navigationController() : nullptr;
    // The leaving-open display keeps the navigation bar (and its Cancel) usable. It applies only
    // while a sending form sits on a navigation stack; otherwise the plain display is used.
    if (navigation && form->isSending()) {
        indicator->displayActivityLeavingOpen(message, navigation->navigationBar());
    } else {
        indicator->displayActivity(message);
    }
}

void PstSharer::authorizationFormSave(PstFormController* form) {
    (void)keepSignInOfForm(form);
}

bool PstSharer::keepSignInOfForm(PstFormController* form) {
    for (const PstFormField& field : form->fields()) {
        // Each value is written and read back. At the first failure every field's key is removed,
        // including keys not yet written, and then the failure is reported through
        // pstSignInNotKept.
        if (!keepAuthValueForKey(form->valueForKey(field.key), field.key)) {
            // Nothing half-kept: a sign-in is all its values or none.
            for (const PstFormField& stored : form->fields()) {
                removeAuthValueForKey(stored.key);
            }
            pstSignInNotKept(*this);
            return false;
        }
    }
    return true;
}

QList<PstFormField> PstSharer::shareFormFieldsForType(PstShareType type) const {
    // Only URL shares ask for input: a title prefilled with the item's title.
    if (type == PstShareType::URL) {
        return {{QStringLiteral("Title"), QStringLiteral("title"), PstFormField::Type::Text,
                 m_item.title}};
    }
    return {};
}

void PstSharer::shareFormValidate(PstFormController* form) {
    // The base validate does no checks and goes straight to save.
    form->saveForm();
}

void PstSharer::shareFormSave(PstFormController* form) {
    for (const PstFormField& field : form->fields()) {
        const QString value = form->valueForKey(field.key);
        // The title, text and tags keys go to the item's own fields; any other key goes into
        // customValues.
        if (field.key == QLatin1String("title")) {
            m_item.title = value;
        } else if (field.key == QLatin1String("text")) {
            m_item.text = value;
        } else if (field.key == QLatin1String("tags")) {
            m_item.tags = value;
        } else {
            m_item.setCustomValueForKey(value, field.key);
        }
    }
    // The form is hidden before sending. If authorisation lapsed meanwhile, failNotAuthorized
    // takes over instead of sending.
    Pst::currentHelper().hideCurrentViewController(true);
    if (isAuthorized()) {
        (void)tryToSend();
    } else {
        failNotAuthorized();
    }
}

std::optional<QString> PstSharer::getAuthValueForKey(const QString& key) const {
    // Entries are keyed by the key and the sharer id together, so two sharers' "password" entries
    // are separate.
    return SecretStore::shared().value(key, sharerId());
}

bool PstSharer::setAuthValueForKey(const QString& value, const QString& key) const {
    return SecretStore::shared().setValue(key, sharerId(), value);
}

bool PstSharer::keepAuthValueForKey(const QString& value, const QString& key) const {
    // A store that answers yes and keeps nothing signs nobody in either.
    return setAuthValueForKey(value, key) && getAuthValueForKey(key) == value;
}

void PstSharer::removeAuthValueForKey(const QString& key) const {
    (void)SecretStore::shared().removeValue(key, sharerId());
}

void PstSharer::presentForm(PstFormController* form) {
    // The form is remembered so that endSignIn can end its sending whatever the outcome.
    m_pendingForm = form;
    Pst::currentHelper().showViewController(form);
}

// --- The signed-in user ---

QString PstSharer::userInfoFilePath() const {
    // For sharer "X" the file is "<documents>/UserInfo/X.plist".
    return QStringLiteral("%1/UserInfo/%2.plist").arg(Sandbox::documentsPath(), sharerId());
}

std::optional<PstUser> PstSharer::getUser() {
    // Without user info the answer is nullopt and no file is read; otherwise the user is loaded on
    // first use.
    if (!haveUserInfo()) {
        return std::nullopt;
    }
    if (!m_user) {
        (void)resumeUserInfo();
    }
    return m_user;
}

bool PstSharer::resumeUserInfo() {
    // Sharers without user info, and sharers with a user already loaded, count as resumed. A user
    // read with an empty id is kept but reports false.
    if (!haveUserInfo() || m_user) {
        return true;
    }
    std::optional<PstUser> user = PstUserFile::read(userInfoFilePath());
    if (!user) {
        return false;
    }
    m_user = std::move(user);
    return !m_user->userID().isEmpty();
}

void PstSharer::userInfoSave() {
    if (haveUserInfo() && m_user) {
        (void)PstUserFile::write(userInfoFilePath(), *m_user);
    }
}

void PstSharer::userInfoClean() {
    if (haveUserInfo()) {
        // The user in memory and its file go together.
        m_user.reset();
        QFile::remove(userInfoFilePath());
    }
}

void PstSharer::logout() {
    // The base logout removes every login field's store entry; the OAuth sharer replaces this with
    // its token cleanup.
    for (const PstFormField& field : authorizationFormFields()) {
        removeAuthValueForKey(field.key);
    }
    sharerDidLogout();
}

void PstSharer::follow() {
    if (canFollow()) {
        // Follow sets the flag, and unfollow removes the key, which then reads as false.
        setFlag(QStringLiteral("%1_isFollow"), sharerId(), true);
    }
}

void PstSharer::unfollow() {
    pretendUnfollow();
}

void PstSharer::pretendUnfollow() {
    if (canFollow()) {
        UserDefaults::standard().removeObjectForKey(QStringLiteral("%1_isFollow").arg(sharerId()));
    }
}

void PstSharer::tryPendingAction() {
    // Only a pending share is acted on. It is cleared before share(), so a share that fails
    // authorisation again runs the prompt's tryPendingAction with nothing pending and sets the
    // share anew afterwards, without looping.
    if (m_pendingAction == PendingAction::Share) {
        m_pendingAction = PendingAction::None;
        share();
    }
}

// --- Events ---

PstSharerDelegate* PstSharer::delegateFor(PstSharerEvent event) {
    PstSharerDelegate* delegate = m_shareDelegate.get();
    // A delegate that is the sharer itself is not taken, and the sharer is the fallback, so every
    // event reaches some handler.
    if (delegate && delegate != this && delegate->answersSharerEvent(event)) {
        return delegate;
    }
    return this;
}

void PstSharer::sendDidStart() {
    delegateFor(PstSharerEvent::StartedSending)->sharerStartedSending(this);
}

void PstSharer::sendDidFinish() {
    delegateFor(PstSharerEvent::FinishedSending)->sharerFinishedSending(this);
}

void PstSharer::sendDidCancel() {
    delegateFor(PstSharerEvent::CancelledSending)->sharerCancelledSending(this);
}

void PstSharer::sendDidFailWithError(const QString& error) {
    sendDidFailWithErrorShouldReloginShouldStop(error, false, false);
}

void PstSharer::sendDidFailWithErrorShouldRelogin(const QString& error, bool shouldRelogin) {
    sendDidFailWithErrorShouldReloginShouldStop(error, shouldRelogin, false);
}

void PstSharer::sendDidFailWithErrorShouldReloginShouldStop(const QString& error,
                                                            bool shouldRelogin, bool shouldStop) {
    // lastError is set before the report, because the own handler shows m_lastError rather than
    // the passed text.
    m_lastError = error;
    delegateFor(PstSharerEvent::FailedSending)
        ->sharerFailedWithErrorShouldReloginShouldStop(this, error, shouldRelogin, shouldStop);
}

void PstSharer::sendDidFailShouldRelogin() {
    // With relogin set, the own handler shows the alert and then reopens the login prompt.
    sendDidFailWithErrorShouldReloginShouldStop(message(kNotAuthenticated), true, false);
}

void PstSharer::authorizDidStart() {
    delegateFor(PstSharerEvent::StartedAuthorizing)->sharerStartedAuthorizing(this);
    tryPendingAction();
}

void PstSharer::endSignIn() {
    // The last shown form becomes usable again whatever the outcome, and clearing m_sendingForm
    // makes late answers find no form.
    if (m_pendingForm) {
        m_pendingForm->endSending();
    }
    m_sendingForm = nullptr;
}

void PstSharer::authorizDidFinish() {
    endSignIn();
    delegateFor(PstSharerEvent::FinishedAuthorizing)->sharerFinishedAuthorizing(this);
}

void PstSharer::authorizDidCancel() {
    endSignIn();
    delegateFor(PstSharerEvent::CancelledAuthorizing)->sharerCancelledAuthorizing(this);
}

void PstSharer::authorizDidFailWithError(const QString& error) {
    m_lastError = error;
    endSignIn();
    delegateFor(PstSharerEvent::AuthorizeFailed)->sharerAuthorizDidFailedWithError(this, error);
}

void PstSharer::authorizDidFailWithErrorShown(const QString& error) {
    m_lastError = error;
    endSignIn();
    PstSharerDelegate* delegate = delegateFor(PstSharerEvent::AuthorizeFailed);
    // Unlike authorizDidFailWithError, the sharer's own handler is not run (no indicator hide, no
    // alert); only a distinct delegate that answers the event hears of it.
    if (delegate != this) {
        delegate->sharerAuthorizDidFailedWithError(this, error);
    }
}

void PstSharer::sharerDidLogout() {
    delegateFor(PstSharerEvent::DidLogout)->sharerDidLogout(this);
}

void PstSharer::requestUserFriendsFinish(const QVariant& friends) {
    PstSharerDelegate* delegate = m_shareDelegate.get();
    // Friends events go only to a delegate that answers them; there is no own fallback, so
    // otherwise they are dropped.
    if (delegate && delegate->answersSharerEvent(PstSharerEvent::FinishedGettingFriends)) {
        delegate->sharerFinishedGettingUsersFriends(this, friends);
    }
}

void PstSharer::requestUserFriendsDidFailWithError(const QString& error) {
    PstSharerDelegate* delegate = m_shareDelegate.get();
    if (delegate && delegate->answersSharerEvent(PstSharerEvent::FriendsFailed)) {
        delegate->sharerRequestUsersFriendsFailedWithError(this, error);
    }
}

// --- Own handlers ---

void PstSharer::sharerStartedSending(PstSharer* sharer) {
    // The quiet flag suppresses the sending indicators but not the failure alert.
    if (!m_quiet) {
        PstActivityIndicator::currentIndicator()->displayActivity(
            message(QStringLiteral("Saving to %@"), sharerTitle()));
    }
}

void PstSharer::sharerFinishedSending(PstSharer* sharer) {
    if (!m_quiet) {
        PstActivityIndicator::currentIndicator()->displayCompleted(
            message(QStringLiteral("Saved!")));
    }
}

void PstSharer::sharerFailedWithErrorShouldReloginShouldStop(PstSharer* sharer,
                                                             const QString& error,
                                                             bool shouldRelogin, bool shouldStop) {
    // The alert text comes from m_lastError, which the failure report set to the same error just
    // before, or a generic message when it is empty.
    PstActivityIndicator::currentIndicator()->hide();
    showAlert(QStringLiteral("%1 %2").arg(sharerTitle(), message(QStringLiteral("Error"))),
              m_lastError.isEmpty() ? message(QStringLiteral("There was an error while sharing"))
                                    : m_lastError);
    if (shouldRelogin) {
        promptAuthorization();
    }
}

void PstSharer::sharerCancelledSending(PstSharer* sharer) {
    PstActivityIndicator::currentIndicator()->hide();
}

void PstSharer::sharerCancelledAuthorizing(PstSharer* sharer) {
    PstActivityIndicator::currentIndicator()->hide();
}

void PstSharer::sharerAuthorizDidFailedWithError(PstSharer* sharer, const QString& error) {
    PstActivityIndicator::currentIndicator()->hide();
    // Like the sending failure, the alert reads m_lastError, which authorizDidFailWithError has
    // just set.
    showAlert(message(QStringLiteral("Error")),
              m_lastError.isEmpty()
                  ? message(QStringLiteral("There was an error while authorizing"))
                  : m_lastError);
}

void PstSharer::sharerDidLogout(PstSharer* sharer) {
    PstActivityIndicator::currentIndicator()->displayCompleted(message(QStringLiteral("Logout!")));
}

void pstSignInNotKept(PstSharer& sharer) {
    // Clears the user and reports a sign-in failure with the store message; keepSignInOfForm and
    // the OAuth verify step call it when storing fails.
    sharer.setUser(std::nullopt);
    sharer.authorizDidFailWithError(message(kStoreUnavailable));
}
