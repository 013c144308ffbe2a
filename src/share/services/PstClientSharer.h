// PstClientSharer: the common design of the sharers that reach their service through its client
// library (PstFacebook, PstRenren). The client is made at the first isAuthorized and signs the
// user in on the service's page; the user's id and name are then asked for, and only once they
// came is the session kept: the access token in the secret store (platform::SecretStore) under the
// sharer's token name, its expiration date in the user defaults. A token that an older version
// left in the user defaults is moved into the secret store and removed there. A session whose
// date has passed counts as signed out. The subclass names the client's requests and reads their
// answers. At most one request of each kind is held; a new one replaces it unanswered.
// Main thread only.
#pragma once

#include <QPointer>

#include <optional>

#include "share/services/PstSharer.h"
#include "share/services/RequestDelegate.h"
#include "share/services/SocialClient.h"

class PstClientSharer : public PstSharer, public RequestDelegate {
    Q_OBJECT
public:
    explicit PstClientSharer(QObject* parent = nullptr);
    ~PstClientSharer() override;

    bool canShareImage() const override { return true; }
    bool requiresAuthentication() const override { return true; }
    bool shareRequiresInternetConnection() const override { return true; }
    bool haveUserInfo() const override { return true; }
    bool haveFriends() const override { return true; }
    bool skipWithAuthorizingFailed() const override { return true; }

    bool isAuthorized() override;
    void authorizationFormShow() override;
    bool send() override;
    bool validateItem() override;
    void logout() override;
    void requestUserInfo();
    void requestUserFriends() override;
    // The client holds a token and an expiration date that lies ahead.
    bool isConnected() const;
    // Sets the stored session on the client; whether it is signed in with it.
    bool resume();

    SocialClient* client() const { return m_client; }
    SocialRequest* userInfoRequest() const { return m_userInfoRequest; }
    SocialRequest* uploadImgRequest() const { return m_uploadImgRequest; }
    SocialRequest* appFriendsRequest() const { return m_appFriendsRequest; }

    void requestDidLoad(SocialRequest* request, const QVariant& result) override;
    void requestDidFailWithError(SocialRequest* request, const QString& error) override;

protected:
    // --- What differs between the services ---
    virtual SocialClient* makeClient() = 0;
    virtual void authorizeClient() = 0;
    virtual void logoutClient() = 0;
    // Names of the stored token and of its expiration date.
    virtual QString accessTokenName() const = 0;
    virtual QString expirationDateName() const = 0;
    virtual SocialRequest* startUserInfoRequest() = 0;
    virtual std::optional<PstUser> userFromAnswer(const QVariant& answer) const = 0;
    virtual SocialRequest* startUploadRequest() = 0;
    // nullptr: the service takes no text.
    virtual SocialRequest* startTextRequest() { return nullptr; }
    // Whether an item of this kind must have a title.
    virtual bool titleRequired(PstShareType type) const = 0;
    virtual SocialRequest* startFriendsRequest() = 0;

    // The user of a service's user record: its `idKey` value as text and its "name"; nullopt
    // without an id.
    [[nodiscard]] static std::optional<PstUser> userFromRecord(const QVariantMap& record,
                                                               const QString& idKey);

    // --- The client's session callbacks ---
    void clientDidLogin();
    void clientDidNotLogin(bool cancelled);

private:
    // Keeps the client's session; false (nothing kept, the client's session dropped) when the
    // secret store does not take the token.
    [[nodiscard]] bool storeSession();
    void removeStoredSession();
    // Holds `request` in `field`, stopping and dropping the one held before.
    static void hold(QPointer<SocialRequest>& field, SocialRequest* request);

    QPointer<SocialClient> m_client;
    QPointer<SocialRequest> m_userInfoRequest;
    QPointer<SocialRequest> m_uploadImgRequest;
    QPointer<SocialRequest> m_appFriendsRequest;
};
