// Pst163: posts to the NetEase microblog. It signs in with OAuth (the authorisation page asks for
// its mobile layout), posts a text as a status, and posts a picture in two steps: upload it, then
// post a status made of the picture's address and the title. It can follow the maker's account.
// Keys, host and the maker's accounts are settings of the build (platform::BuildSetting), so the
// host can be pointed elsewhere (a test service). Main thread only.
#pragma once

#include <QUrl>

#include <optional>

#include "share/services/PstOAuthSharer.h"
#include "share/transport/PstOAuthFetcher.h"

class Pst163 : public PstOAuthSharer {
    Q_OBJECT
public:
    static constexpr qint64 kPictureLimitBytes = 20971520;

    explicit Pst163(QObject* parent = nullptr);

    QString sharerTitle() const override;
    bool canShareText() const override { return true; }
    bool canShareImage() const override { return true; }
    bool shareRequiresInternetConnection() const override { return true; }
    bool canFollow() const override { return true; }
    QString FollowingUserName() const override;
    bool haveUserInfo() const override { return true; }
    // The account that follow requests name ("screen_name"), apart from FollowingUserName().
    QString followAccount() const;

    QUrl tokenAuthorizePageURL() const override;
    bool validateItem() override;
    bool send() override;
    void logout() override;
    void follow() override;
    void unfollow() override;
    // The service offers no friends list here.
    void requestUserFriends() override {}

    void sendStatus();
    void sendImage();

    // The picture's address in a succeeded upload answer ("upload_image_url"); nullopt when the
    // answer has none. A pure function of the answer's bytes.
    [[nodiscard]] static std::optional<QString> uploadedImageURL(const QByteArray& body);

protected:
    void hostChanged() override;

private:
    void postFollow(const QString& path);

    PstOAuthFetcher m_sendFetcher;
    PstOAuthFetcher m_followFetcher;
};
