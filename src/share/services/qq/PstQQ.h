// PstQQ: posts a status, or a status with a picture, to the Tencent microblog, follows and
// unfollows the maker's account and pages through the accounts the user follows. Every request
// is a QQMutableURLRequest (the OAuth fields in the query or the body). Keys, host, callback and
// the maker's account are settings of the build (platform::BuildSetting). Main thread only.
#pragma once

#include <QStringList>
#include <QUrl>

#include <optional>

#include "share/services/PstOAuthSharer.h"
#include "share/transport/PstOAuthFetcher.h"

class QQMutableURLRequest;

class PstQQ : public PstOAuthSharer {
    Q_OBJECT
public:
    static constexpr qint64 kPictureLimitBytes = 5242880;
    static constexpr int kFriendsPageSize = 30;
    // A listing that never ends is cut off as a failure after this many pages.
    static constexpr unsigned kMaxFriendsPages = 400;

    explicit PstQQ(QObject* parent = nullptr);

    QString sharerTitle() const override;
    bool canShareText() const override { return true; }
    bool canShareImage() const override { return true; }
    bool shareRequiresInternetConnection() const override { return true; }
    bool canFollow() const override { return true; }
    QString FollowingUserName() const override;
    bool haveUserInfo() const override { return true; }
    bool haveFriends() const override { return true; }

    void tokenRequestModifyRequest(PstOAuthRequest& request) override;
    void tokenAccessModifyRequest(PstOAuthRequest& request) override;
    void requestUserInfoModifyRequest(PstOAuthRequest& request) override;
    std::optional<PstUser> verifiedUser(const QByteArray& body) const override {
        return userFromQQAnswer(body);
    }
    bool validateItem() override;
    bool send() override;
    void logout() override;
    void follow() override;
    void unfollow() override;
    void requestUserFriends() override;

    void sendStatus();
    void sendImage();
    unsigned friendsStartIndex() const { return m_uFriendsStartIndex; }
    QStringList friendsArray() const { return m_friendsArray.value_or(QStringList()); }
    void setFriendsArray(const QStringList& friends) { m_friendsArray = friends; }

    // The user of a verify answer: "msg" "ok" and "data" with "name" (the ID) and "nick";
    // nullopt otherwise. A pure function of the answer's bytes.
    [[nodiscard]] static std::optional<PstUser> userFromQQAnswer(const QByteArray& body);
    // A succeeded post answer: nullopt when "ret" reads 0, else the failure text (the "msg", or
    // "There was an error while sharing" for an empty or unreadable answer). Pure.
    [[nodiscard]] static std::optional<QString> postFailure(const QByteArray& body);
    struct FriendsPage {
        QStringList names;
        bool hasNext = false;  // "data"/"hasnext" reads as true
    };
    // One page of followed accounts; nullopt unless "msg" is "ok". Pure.
    [[nodiscard]] static std::optional<FriendsPage> friendsPage(const QByteArray& body);

protected:
    void hostChanged() override;

private:
    QQMutableURLRequest accessRequest(const QUrl& url, const QString& method) const;
    void runPost(PstOAuthRequest request);
    void postFollow(const QString& path);
    void friendsDidFail();

    unsigned m_uFriendsStartIndex = 0;
    std::optional<QStringList> m_friendsArray;
    PstOAuthFetcher m_sendFetcher;
    PstOAuthFetcher m_followFetcher;
    PstOAuthFetcher m_friendsFetcher;
};
