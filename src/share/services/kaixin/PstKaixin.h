// PstKaixin: posts a record to Kaixin: a text, or a picture with its title saved to the user's
// album on the service. It signs in with OAuth and Kaixin's own additions (a scope on the request
// token, a verifier on the access token, GET for both); its records go out as one multipart body
// carrying the OAuth fields, the text fields and the picture (KXMutableURLRequest). It can page
// through the user's friends. Keys and host are settings of the build (platform::BuildSetting).
// Main thread only.
#pragma once

#include <QStringList>
#include <QUrl>

#include <optional>

#include "share/services/PstOAuthSharer.h"
#include "share/transport/PstOAuthFetcher.h"

class PstKaixin : public PstOAuthSharer {
    Q_OBJECT
public:
    static constexpr const char* kScope =
        "basic user_uid user_name friends_uid friends_name create_records";
    static constexpr const char* kFriendsPageSize = "50";
    // A listing that never ends is cut off as a failure after this many pages.
    static constexpr unsigned kMaxFriendsPages = 400;

    explicit PstKaixin(QObject* parent = nullptr);

    QString sharerTitle() const override;
    bool canShareText() const override { return true; }
    bool canShareImage() const override { return true; }
    bool shareRequiresInternetConnection() const override { return true; }
    bool haveUserInfo() const override { return true; }
    bool haveFriends() const override { return true; }

    QUrl tokenAuthorizePageURL() const override;
    void tokenRequestModifyRequest(PstOAuthRequest& request) override;
    void tokenAccessModifyRequest(PstOAuthRequest& request) override;
    std::optional<PstUser> verifiedUser(const QByteArray& body) const override {
        return userFromKaixinAnswer(body);
    }
    bool validateItem() override;
    bool send() override;
    void requestUserFriends() override;

    void sendImage();
    unsigned friendsStartIndex() const { return m_uFriendsStartIndex; }
    QStringList friendsArray() const { return m_friendsArray.value_or(QStringList()); }
    void setFriendsArray(const QStringList& friends) { m_friendsArray = friends; }

    // The user of a verify answer: "uid" (its text form) and "name"; nullopt without a "uid".
    // A pure function of the answer's bytes.
    [[nodiscard]] static std::optional<PstUser> userFromKaixinAnswer(const QByteArray& body);
    struct FriendsPage {
        QStringList uids;
        bool last = false;  // "next" reads as -1
    };
    // One friends page: the "uid" of every entry of "users"; nullopt when the answer is no JSON
    // object. A pure function of the answer's bytes.
    [[nodiscard]] static std::optional<FriendsPage> friendsPage(const QByteArray& body);

protected:
    void hostChanged() override;

private:
    void friendsDidFail();

    unsigned m_uFriendsStartIndex = 0;
    std::optional<QStringList> m_friendsArray;
    PstOAuthFetcher m_sendFetcher;
    PstOAuthFetcher m_friendsFetcher;
};
