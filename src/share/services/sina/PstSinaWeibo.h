// PstSinaWeibo: posts a status, or a status with a picture (and optionally a position), to the
// Sina microblog, and follows the maker's account. It never opens a web page: the user types the
// service's user name and password into the login form, and one signed request authorises the
// request token with them before the usual access and verify steps. The two values are used for
// that one request only: never stored, never logged, and never sent to a plain-http address
// other than this machine's own (a test service).
//
// Keys, hosts and the maker's account are settings of the build (platform::BuildSetting). Every
// picture post flips the user default "Pst_Weibo_Send_Tag", so two picture posts in a row never
// carry the same text. Main thread only.
#pragma once

#include <QUrl>

#include <optional>

#include "share/services/PstOAuthSharer.h"
#include "share/transport/PstOAuthFetcher.h"

class PstSinaWeibo : public PstOAuthSharer {
    Q_OBJECT
public:
    static constexpr qint64 kPictureLimitBytes = 5242880;
    // A picture status this long or shorter gets the "." of every other post.
    static constexpr int kTaggedStatusLimit = 139;
    // The longest service text a refused status shows.
    static constexpr int kErrorTextLimit = 200;

    explicit PstSinaWeibo(QObject* parent = nullptr);

    // Points the sharer at this API host and names the service's web address of the login form.
    void setHosts(const QUrl& apiHost, const QString& webAddress);
    QString oauthVerifier() const { return m_oauthVerifier; }

    QString sharerTitle() const override;
    bool canShareText() const override { return true; }
    bool canShareImage() const override { return true; }
    bool shareRequiresInternetConnection() const override { return true; }
    bool canFollow() const override { return true; }
    QString FollowingUserName() const override;
    bool haveUserInfo() const override { return true; }
    bool haveFriends() const override { return true; }
    QString authorizationFormCaption() const override;

    void promptAuthorization() override;
    void authorizationFormValidate(PstFormController* form) override;
    void tokenAuthorize() override;
    void tokenAccessModifyRequest(PstOAuthRequest& request) override;
    void requestUserFriendsModifyRequest(PstOAuthRequest& request) override;
    bool validateItem() override;
    bool send() override;
    void logout() override;
    void follow() override;
    void unfollow() override;

    void sendStatus();
    void sendImage();

    // The token key and verifier of a succeeded authorise answer (JSON "oauth_token",
    // "oauth_verifier"); nullopt without a verifier. A pure function of the answer's bytes.
    struct Authorization {
        QString token;
        QString verifier;
    };
    [[nodiscard]] static std::optional<Authorization> authorizeAnswer(const QByteArray& body);
    // What a refused status shows: the JSON "error" text, else a short plain text as it stands;
    // never markup or a long page (empty then). Cut at kErrorTextLimit characters.
    [[nodiscard]] static QString statusErrorText(const QByteArray& body);
    // Whether the password may go to `apiHost`: https, or plain http to this machine only.
    [[nodiscard]] static bool isSafeSignInAddress(const QUrl& apiHost);

protected:
    void hostChanged() override;
    void tokenAccessTicketDidFail(const PstOAuthTicket& ticket, const QString& error) override;

private:
    void tokenAuthorizeTicketDidFail(const PstOAuthTicket& ticket, const QString& error);
    void signInDidFail(const PstOAuthTicket& ticket, const QString& error,
                       const QString& withoutError);
    void postFollow(const QString& path);

    QString m_oauthVerifier;
    QString m_webAddress;
    PstOAuthFetcher m_sendFetcher;
    PstOAuthFetcher m_followFetcher;
};
