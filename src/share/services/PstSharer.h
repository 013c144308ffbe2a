// PstSharer: the base of every sharer, one object per social service. It takes one share item,
// makes sure the user is signed in to the service, shows a form where the service wants one,
// sends the item and reports every step to its share delegate, or, for events the delegate does
// not answer, to its own handlers (progress display, alerts). It is a navigation controller so
// that it can push its own forms and be presented over the root screen.
//
// The class hooks of a service (title, accepted kinds, login fields, follow) are virtual const
// members; sharerId() is the class name unless a sharer says otherwise, and keys the user-defaults
// switches, the signed-in user file Documents/UserInfo/<sharerId>.plist and the sharer's entries
// in the secret store (platform::SecretStore). Every share ends in exactly one outcome event
// (finished, failed or cancelled) from the sharer.
//
// A sign-in through the login form sends the form once: from its Login until the sign-in's
// outcome event (authorizDidFinish, authorizDidCancel, authorizDidFailWithError or
// authorizDidFailWithErrorShown) the form takes no keys or taps. Those events end the form's
// sending, so every way a sign-in ends must report one of them. The one exception is the form's
// Cancel (its bar button, or Escape) while it sends: that gives up the request under way
// (cancelSignInRequest, so no answer to it acts), hides the activity display and leaves the form
// for another try; the outcome comes when the form signs in or is closed. Main thread only.
#pragma once

#include <QList>
#include <QUrl>

#include <optional>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/NavigationController.h"
#include "share/services/PstFormController.h"
#include "share/services/PstShareItem.h"
#include "share/services/PstSharerDelegate.h"
#include "share/services/PstUser.h"

class PstSharer : public platform::NavigationController, public PstSharerDelegate {
    Q_OBJECT
public:
    enum class PendingAction { None = 0, Share = 1, RefreshToken = 2 };

    explicit PstSharer(QObject* parent = nullptr);

    // A new sharer of the class registered under that name (platform::ClassRegistry), owned by
    // the caller; nullptr, logged as "Not available yet: <name>", while there is none.
    [[nodiscard]] static PstSharer* sharerWithClassName(const QString& className);

    // --- Class hooks (the base's answers) ---
    virtual QString sharerTitle() const { return {}; }
    virtual QString sharerId() const;
    virtual bool canShareURL() const { return false; }
    virtual bool canShareText() const { return false; }
    virtual bool canShareImage() const { return false; }
    virtual bool canShareFile() const { return false; }
    bool canShareType(PstShareType type) const;
    virtual bool canShareOffline() const { return false; }
    virtual bool shareRequiresInternetConnection() const { return false; }
    virtual bool requiresAuthentication() const { return false; }
    virtual bool skipWithAuthorizingFailed() const { return true; }
    virtual QList<PstFormField> authorizationFormFields() const;
    virtual QString authorizationFormCaption() const { return {}; }
    virtual bool canFollow() const { return false; }
    // The maker's account name on the service; only followable sharers have one.
    virtual QString FollowingUserName() const { return {}; }
    virtual bool haveUserInfo() const { return false; }
    virtual bool haveFriends() const { return false; }
    // The service's base address (a setting); the connectivity test asks about its host.
    virtual QUrl serviceBaseURL() const { return m_host; }
    // Points the sharer at this host (scheme, host and port; the paths are the service's own).
    void setHost(const QUrl& host);

    // --- Per-sharer switches in user defaults ---
    static bool canShare(const QString& sharerId);
    static void setCanShare(const QString& sharerId, bool canShare);
    static bool isFollow(const QString& sharerId);
    static bool active(const QString& sharerId);
    static void setActive(const QString& sharerId, bool active);
    static bool canVisible(const QString& sharerId);
    static void setCanVisible(const QString& sharerId, bool visible);
    bool canShare() const { return canShare(sharerId()); }
    void setCanShare(bool canShare) { setCanShare(sharerId(), canShare); }
    bool isFollow() const { return isFollow(sharerId()); }

    // --- State ---
    PstSharerDelegate* shareDelegate() const { return m_shareDelegate.get(); }
    void setShareDelegate(PstSharerDelegate* delegate) { m_shareDelegate.reset(delegate); }
    const PstShareItem& item() const { return m_item; }
    PstShareItem& item() { return m_item; }
    void setItem(const PstShareItem& item) { m_item = item; }
    QString lastError() const { return m_lastError; }
    void setLastError(const QString& error) { m_lastError = error; }
    bool quiet() const { return m_quiet; }
    void setQuiet(bool quiet) { m_quiet = quiet; }
    PendingAction pendingAction() const { return m_pendingAction; }
    void setPendingAction(PendingAction action) { m_pendingAction = action; }
    // The login form shown for the sign-in under way; null once Cancel closed it (the sign-in was
    // given up, and an answer still on its way finishes nothing).
    PstFormController* pendingForm() const { return m_pendingForm; }
    // The form whose values the sign-in under way sends: from Login until the sign-in's outcome
    // or Cancel. An answer to a request made for another form (one closed since, or an earlier
    // sending of it) finishes nothing.
    PstFormController* sendingForm() const { return m_sendingForm; }

    // --- The share ---
    void share();
    virtual void show();
    bool tryToSend();
    // Base: sends nothing and answers false.
    virtual bool send() { return false; }
    virtual bool validateItem();
    virtual bool isAuthorized();
    void authorize();
    virtual void promptAuthorization();
    virtual void authorizationFormShow();
    virtual void authorizationFormValidate(PstFormController* form) {}
    // Drops the request of the form's sign-in under way unanswered: none of its callbacks runs
    // afterwards. The base has none.
    virtual void cancelSignInRequest() {}
    void authorizationFormSave(PstFormController* form);
    // Keeps the form's values as the sign-in's credentials, all of them or none: false, with the
    // failure reported (pstSignInNotKept), when the secret store did not keep each value as
    // typed.
    [[nodiscard]] bool keepSignInOfForm(PstFormController* form);
    virtual QList<PstFormField> shareFormFieldsForType(PstShareType type) const;
    void shareFormValidate(PstFormController* form);
    void shareFormSave(PstFormController* form);
    std::optional<QString> getAuthValueForKey(const QString& key) const;
    // Stores a credential; false (nothing kept) when the secret store does not answer.
    [[nodiscard]] virtual bool setAuthValueForKey(const QString& value, const QString& key) const;
    void removeAuthValueForKey(const QString& key) const;
    // Stores a credential and reads it back: false when the store refused it, or said yes and
    // kept something else or nothing.
    [[nodiscard]] bool keepAuthValueForKey(const QString& value, const QString& key) const;

    // --- The signed-in user ---
    std::optional<PstUser> getUser();
    void setUser(std::optional<PstUser> user) { m_user = std::move(user); }
    bool resumeUserInfo();
    void userInfoSave();
    void userInfoClean();
    QString userInfoFilePath() const;

    virtual void logout();
    virtual void follow();
    virtual void unfollow();
    void pretendUnfollow();
    virtual void requestUserFriends() {}
    virtual void tryPendingAction();

    // --- Events ---
    void sendDidStart();
    void sendDidFinish();
    void sendDidCancel();
    void sendDidFailWithError(const QString& error);
    void sendDidFailWithErrorShouldRelogin(const QString& error, bool shouldRelogin);
    void sendDidFailWithErrorShouldReloginShouldStop(const QString& error, bool shouldRelogin,
                                                     bool shouldStop);
    void sendDidFailShouldRelogin();
    void authorizDidStart();
    void authorizDidFinish();
    void authorizDidCancel();
    void authorizDidFailWithError(const QString& error);
    // A failed sign-in the sharer has told the user of itself: the share delegate hears it when it
    // answers the event; the sharer's own handler shows nothing more.
    void authorizDidFailWithErrorShown(const QString& error);
    void sharerDidLogout();
    void requestUserFriendsFinish(const QVariant& friends);
    void requestUserFriendsDidFailWithError(const QString& error);

    // --- Own handlers (the fallback delegate) ---
    bool answersSharerEvent(PstSharerEvent event) const override { return true; }
    void sharerStartedSending(PstSharer* sharer) override;
    void sharerFinishedSending(PstSharer* sharer) override;
    void sharerFailedWithErrorShouldReloginShouldStop(PstSharer* sharer, const QString& error,
                                                      bool shouldRelogin, bool shouldStop) override;
    void sharerCancelledSending(PstSharer* sharer) override;
    void sharerCancelledAuthorizing(PstSharer* sharer) override;
    void sharerAuthorizDidFailedWithError(PstSharer* sharer, const QString& error) override;
    void sharerDidLogout(PstSharer* sharer) override;

    // Whether the connectivity test finds the service reachable.
    bool isOnline() const;

protected:
    // `path` on the service's host.
    QUrl apiURL(const QString& path) const { return m_host.resolved(QUrl(path)); }
    // Sets again whatever a sharer derives from its host (its sign-in addresses); setHost calls
    // it.
    virtual void hostChanged() {}

    // The delegate to tell: the share delegate when it answers the event, else this sharer.
    PstSharerDelegate* delegateFor(PstSharerEvent event);
    // Shows the form over the root screen with the sharing presenter.
    void presentForm(PstFormController* form);
    // The activity display while a sign-in step runs. While the login form sends, its bar stays
    // open to touches, so its Cancel can give the sign-in up.
    void displaySignInActivity(const QString& message);

private:
    void failNotAuthorized();
    // The sign-in's outcome came: the login form takes keys and taps again.
    void endSignIn();
    // Cancel while `form` sends: its sign-in is given up and the form is left for another try.
    void giveUpSignIn(PstFormController* form);

    platform::DelegatePointer<PstSharerDelegate> m_shareDelegate;
    PstShareItem m_item;
    QPointer<PstFormController> m_pendingForm;
    QPointer<PstFormController> m_sendingForm;
    QString m_lastError;
    bool m_quiet = false;
    PendingAction m_pendingAction = PendingAction::None;
    std::optional<PstUser> m_user;
    QUrl m_host;
};
