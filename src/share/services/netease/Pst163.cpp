/*
 * Posts to NetEase Weibo through the shared OAuth sign-in. Text goes straight to the status
 * update. A picture is first uploaded alone; its returned address, a space and the title then
 * become the text of a status that sendStatus posts. hostChanged derives the sign-in and verify
 * endpoints from the API host. follow and unfollow post the follow account's screen name through
 * their own fetcher, then let the base class record the change.
 */
#include "share/services/netease/Pst163.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "platform/core/Bundle.h"
#include "platform/services/BuildSetting.h"
#include "share/services/PstPostFlow.h"
#include "share/transport/PstJpegReducer.h"
#include "share/transport/PstMultipartBody.h"

using platform::BuildSetting;

Pst163::Pst163(QObject* parent) : PstOAuthSharer(parent) {
    setConsumerKey(
        BuildSetting::value("PELMORA_NETEASE_CONSUMER_KEY", PELMORA_NETEASE_CONSUMER_KEY));
    setSecretKey(
        BuildSetting::value("PELMORA_NETEASE_CONSUMER_SECRET", PELMORA_NETEASE_CONSUMER_SECRET));
    setAuthorizeCallbackURL(
        QUrl(BuildSetting::value("PELMORA_NETEASE_CALLBACK_URL", PELMORA_NETEASE_CALLBACK_URL)));
    setHost(QUrl(BuildSetting::value("PELMORA_NETEASE_API_HOST", PELMORA_NETEASE_API_HOST)));
}

void Pst163::hostChanged() {
    setRequestURL(apiURL(QStringLiteral("/oauth/request_token")));
    setAuthorizeURL(apiURL(QStringLiteral("/oauth/authenticate")));
    setAccessURL(apiURL(QStringLiteral("/oauth/access_token")));
    setVerifyURL(apiURL(QStringLiteral("/account/verify_credentials.json")));
}

QString Pst163::sharerTitle() const {
    return platform::localizedString(QStringLiteral("NetEase Weibo"));
}

QString Pst163::FollowingUserName() const {
    // Read from a different setting than followAccount, which supplies the screen name that follow
    // and unfollow post.
    return BuildSetting::value("PELMORA_NETEASE_ACCOUNT", PELMORA_NETEASE_ACCOUNT);
}

QString Pst163::followAccount() const {
    return BuildSetting::value("PELMORA_NETEASE_FOLLOW_ACCOUNT", PELMORA_NETEASE_FOLLOW_ACCOUNT);
}

QUrl Pst163::tokenAuthorizePageURL() const {
    // The callback URL, already fully encoded, is percent-encoded again so it travels as one query
    // value. client_type=mobile is always appended.
    return QUrl(QStringLiteral("%1?oauth_token=%2&oauth_callback=%3&client_type=mobile")
                    .arg(authorizeURL().toString(QUrl::FullyEncoded),
                         PstOAuthRequest::percentEncode(requestToken().key),
                         PstOAuthRequest::percentEncode(
                             authorizeCallbackURL().toString(QUrl::FullyEncoded))));
}

bool Pst163::validateItem() {
    return PstPostFlow::validateTitledItem(*this);
}

bool Pst163::send() {
    return PstPostFlow::send(
        *this, [this] { sendStatus(); }, [this] { sendImage(); });
}

void Pst163::sendStatus() {
    PstOAuthRequest request =
        signedRequest(apiURL(QStringLiteral("/statuses/update.json")), QStringLiteral("POST"));
    // The item's text is the only parameter.
    request.setParameters({{QStringLiteral("status"), item().text}});
    m_sendFetcher.fetchDataWithRequest(
        std::move(request),
        [this](const PstOAuthTicket& ticket, const QByteArray&) {
            if (ticket.didSucceed) {
                sendDidFinish();
            } else {
                sendDidFailWithError({});
            }
        },
        [this](const PstOAuthTicket&, const QString& error) { sendDidFailWithError(error); });
}

void Pst163::sendImage() {
    PstOAuthRequest request =
        signedRequest(apiURL(QStringLiteral("/statuses/upload.json")), QStringLiteral("POST"));
    PstMultipartBody body;
    body.addPart(QByteArrayLiteral("Content-disposition: form-data; name=\"pic\"; "
                                   "filename=\"image.jpg\"\r\nContent-Type: image/jpeg\r\n"),
                 PstJpegReducer::jpegDataForImage(item().image, kPictureLimitBytes));
    // Multipart: the body takes no part in the signature.
    request.setValueForHTTPHeaderField(body.partsContentType(), "Content-Type");
    request.setHTTPBody(std::move(body).data());
    m_sendFetcher.fetchDataWithRequest(
        std::move(request),
        [this](const PstOAuthTicket& ticket, const QByteArray& answer) {
            // An HTTP failure and an answer without an address both end the send with an empty
            // error.
            const std::optional<QString> address =
                ticket.didSucceed ? uploadedImageURL(answer) : std::nullopt;
            if (!address) {
                sendDidFailWithError({});
                return;
            }
            // Overwrites the item's text; address "A" and title "T" give "A T". The status post
            // that follows decides how the send ends.
            item().text = *address + QLatin1Char(' ') + item().title;
            sendStatus();
        },
        [this](const PstOAuthTicket&, const QString& error) { sendDidFailWithError(error); });
}

std::optional<QString> Pst163::uploadedImageURL(const QByteArray& body) {
    const QJsonValue address =
        QJsonDocument::fromJson(body).object().value(QLatin1String("upload_image_url"));
    // A value that is missing, not a string, or empty all yield no address.
    if (!address.isString() || address.toString().isEmpty()) {
        return std::nullopt;
    }
    return address.toString();
}

void Pst163::logout() {
    PstOAuthSharer::logout();
    pretendUnfollow();
}

void Pst163::postFollow(const QString& path) {
    PstOAuthRequest request = signedRequest(apiURL(path), QStringLiteral("POST"));
    request.setParameters({{QStringLiteral("screen_name"), followAccount()}});
    PstPostFlow::sendUnread(m_followFetcher, std::move(request));
}

void Pst163::follow() {
    // Without canFollow nothing is posted and the base class is not told.
    if (canFollow()) {
        postFollow(QStringLiteral("/friendships/create.json"));
        // The base class records the follow as soon as the request is handed to the fetcher,
        // without waiting for its answer.
        PstOAuthSharer::follow();
    }
}

void Pst163::unfollow() {
    if (canFollow()) {
        postFollow(QStringLiteral("/friendships/destroy.json"));
        PstOAuthSharer::unfollow();
    }
}
