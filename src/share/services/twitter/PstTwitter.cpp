/*
 * Posts to Twitter through OAuth-signed requests. A text share posts its text to statuses/update.
 * A picture share first uploads the JPEG to the picture host, carrying the Authorization header of
 * a signed verify_credentials request; sendImageTicket then writes the cut status and the returned
 * address into item().text and runs the same status post. setHosts sets all three hosts, and
 * hostChanged derives the verify and friends addresses from the API host. The send fetcher carries
 * posts; the follow fetcher carries follow and unfollow requests whose answers are ignored.
 */
#include "share/services/twitter/PstTwitter.h"

#include "platform/core/Bundle.h"
#include "platform/services/BuildSetting.h"
#include "share/transport/PstJpegReducer.h"
#include "share/transport/PstMultipartBody.h"

using namespace platform;

namespace {

// kStatus is both the posted parameter name and the custom key that holds a picture share's
// status. kUsedNonce is the error text that asks for a new sign-in.
const QString kStatus = QStringLiteral("status");
const QString kErrorMessage = QStringLiteral("Error message to share");
const QString kUsedNonce = QStringLiteral("Invalid / used nonce");

// Reads a build setting as a URL, with the compiled value as its default.
QUrl hostSetting(const char* name, const char* compiled) {
    return QUrl(BuildSetting::value(name, compiled));
}

// Counts code points, so a character outside the basic plane counts once rather than as two UTF-16
// units.
qsizetype codePoints(const QString& text) {
    return text.toUcs4().size();
}

}  // namespace

PstTwitter::PstTwitter(QObject* parent) : PstOAuthSharer(parent) {
    setConsumerKey(
        BuildSetting::value("PELMORA_TWITTER_CONSUMER_KEY", PELMORA_TWITTER_CONSUMER_KEY));
    setSecretKey(
        BuildSetting::value("PELMORA_TWITTER_CONSUMER_SECRET", PELMORA_TWITTER_CONSUMER_SECRET));
    setAuthorizeCallbackURL(
        hostSetting("PELMORA_TWITTER_CALLBACK_URL", PELMORA_TWITTER_CALLBACK_URL));
    setHosts(hostSetting("PELMORA_TWITTER_SIGNIN_HOST", PELMORA_TWITTER_SIGNIN_HOST),
             hostSetting("PELMORA_TWITTER_API_HOST", PELMORA_TWITTER_API_HOST),
             hostSetting("PELMORA_TWITTER_PICTURE_HOST", PELMORA_TWITTER_PICTURE_HOST));
}

void PstTwitter::setHosts(const QUrl& signInHost, const QUrl& apiHost, const QUrl& pictureHost) {
    const auto at = [](const QUrl& host, const QString& path) { return host.resolved(QUrl(path)); };
    setRequestURL(at(signInHost, QStringLiteral("/oauth/request_token")));
    setAuthorizeURL(at(signInHost, QStringLiteral("/oauth/authorize")));
    setAccessURL(at(signInHost, QStringLiteral("/oauth/access_token")));
    m_pictureHost = pictureHost;
    setHost(apiHost);
}

void PstTwitter::hostChanged() {
    setVerifyURL(apiURL(QStringLiteral("/1/account/verify_credentials.json")));
    setFriendsURL(apiURL(QStringLiteral("/1/friends/ids.json")));
}

QString PstTwitter::FollowingUserName() const {
    return QStringLiteral(PELMORA_TWITTER_ACCOUNT);
}

void PstTwitter::show() {
    PstShareItem& shared = item();
    switch (shared.shareType) {
        case PstShareType::Image:
            if (shared.title.isEmpty()) {
                shared.title = localizedString(QStringLiteral("Share an image"));
            }
            // The status is copied to the kStatus key, where validateItem and the upload read it.
            shared.setCustomValueForKey(shared.title, kStatus);
            (void)tryToSend();
            return;
        case PstShareType::Text:
            (void)tryToSend();
            return;
        default:
            // Every share ends in one outcome: a kind this service takes no part in fails.
            sendDidFailWithError({});
            return;
    }
}

// Only a picture's status is checked here, and it must be 1 to kStatusLimit code points. For
// example, 141 code points fail, while 140 emoji pass because each counts once.
bool PstTwitter::validateItem() {
    if (!PstOAuthSharer::validateItem()) {
        return false;
    }
    if (item().shareType == PstShareType::Image) {
        const QString status = item().customValueForKey(kStatus);
        if (status.isEmpty() || codePoints(status) > kStatusLimit) {
            setLastError(localizedString(kErrorMessage));
            return false;
        }
    }
    return true;
}

// sendDidStart is reported before the first request of either kind; a picture share reaches its
// end only after the later status post.
bool PstTwitter::send() {
    if (!validateItem()) {
        sendDidFailWithError(lastError());
        return false;
    }
    switch (item().shareType) {
        case PstShareType::Image:
            sendDidStart();
            sendImage();
            return true;
        case PstShareType::Text:
            sendDidStart();
            sendStatus();
            return true;
        default:
            sendDidFailWithError({});
            return false;
    }
}

void PstTwitter::sendStatus() {
    PstOAuthRequest request =
        signedRequest(apiURL(QStringLiteral("/1/statuses/update.json")), QStringLiteral("POST"));
    // For a picture share, this text was set by sendImageTicket and holds the cut status and the
    // address.
    request.setParameters({{kStatus, item().text}});
    m_sendFetcher.fetchDataWithRequest(
        std::move(request),
        [this](const PstOAuthTicket& ticket, const QByteArray& body) {
            sendStatusTicket(ticket, body);
        },
        [this](const PstOAuthTicket&, const QString& error) { sendDidFailWithError(error); });
}

// Only a failed answer is parsed. The used-nonce text asks for a new sign-in; any other text, or
// "Unknown Error" when none is found, is reported as the failure.
void PstTwitter::sendStatusTicket(const PstOAuthTicket& ticket, const QByteArray& body) {
    if (ticket.didSucceed) {
        sendDidFinish();
        return;
    }
    const QString error = errorText(body);
    if (error == kUsedNonce) {
        sendDidFailShouldRelogin();
        return;
    }
    // The service's own text, as its error of domain "Twitter", code 2.
    sendDidFailWithError(error);
}

// A plain byte scan rather than a JSON parse: the text runs from after the first "error":" to the
// next quote, or to the end of the body when no quote follows. Example: {"error":"Bad"} gives
// "Bad".
QString PstTwitter::errorText(const QByteArray& body) {
    static const QByteArray key = QByteArrayLiteral("\"error\":\"");
    const qsizetype at = body.indexOf(key);
    if (at < 0) {
        return QStringLiteral("Unknown Error");
    }
    const qsizetype start = at + key.size();
    const qsizetype end = body.indexOf('"', start);
    return QString::fromUtf8(body.mid(start, end < 0 ? -1 : end - start));
}

// The verify request is signed for the API realm but never sent. Its Authorization header travels
// with the upload, together with the verify address in X-Auth-Service-Provider.
void PstTwitter::sendImage() {
    const QString realm = apiURL(QStringLiteral("/")).toString();
    const PstOAuthConsumer consumer{consumerKey(), secretKey()};
    PstOAuthRequest verify(verifyURL(), consumer, accessToken(), realm);
    verify.setHTTPMethod(QStringLiteral("GET"));
    verify.prepare();
    const QByteArray echo = verify.valueForHTTPHeaderField("Authorization");

    PstOAuthRequest upload(m_pictureHost.resolved(QUrl(QStringLiteral("/api/2/upload.xml"))),
                           consumer, accessToken(), realm);
    upload.setHTTPMethod(QStringLiteral("POST"));
    upload.setValueForHTTPHeaderField(verifyURL().toString(QUrl::FullyEncoded).toUtf8(),
                                      "X-Auth-Service-Provider");
    upload.setValueForHTTPHeaderField(echo, "X-Verify-Credentials-Authorization");
    // The picture goes first as "media", reduced with kPictureLimitBytes as its limit, and the
    // uncut status follows as "message".
    PstMultipartBody body;
    body.addFile(QStringLiteral("media"), QStringLiteral("upload.jpg"), QStringLiteral("image/jpg"),
                 PstJpegReducer::jpegDataForImage(item().image, kPictureLimitBytes));
    body.addField(QStringLiteral("message"), item().customValueForKey(kStatus));
    upload.setValueForHTTPHeaderField(PstMultipartBody::contentType(), "Content-Type");
    upload.setHTTPBody(std::move(body).data());
    m_sendFetcher.fetchDataWithRequest(
        std::move(upload),
        [this](const PstOAuthTicket& ticket, const QByteArray& answer) {
            sendImageTicket(ticket, answer);
        },
        [this](const PstOAuthTicket&, const QString&) { sendDidFailWithError({}); });
}

// A failed upload, or an answer without an address, fails the share with no text. Otherwise the
// status is cut and joined to the address with one space. Example: a 130-code-point status becomes
// 119 code points, then "…", a space and the address.
void PstTwitter::sendImageTicket(const PstOAuthTicket& ticket, const QByteArray& body) {
    const QString address = ticket.didSucceed ? pictureAddress(body) : QString();
    if (address.isEmpty()) {
        sendDidFailWithError({});
        return;
    }
    item().text = cutStatus(item().customValueForKey(kStatus)) + QLatin1Char(' ') + address;
    sendStatus();
}

QString PstTwitter::pictureAddress(const QByteArray& body) {
    const QByteArray lower = body.toLower();
    const qsizetype open = lower.indexOf("<url>");
    const qsizetype close = lower.indexOf("</url>");
    if (open < 0 || close < 0 || close < open + 5) {
        return {};
    }
    return QString::fromUtf8(body.mid(open + 5, close - open - 5));
}

// Example: 125 code points keep the first 119 and add "…", 120 in all; 120 or fewer come back
// unchanged.
QString PstTwitter::cutStatus(const QString& status) {
    const QList<uint> points = status.toUcs4();
    if (points.size() <= kStatusCut) {
        return status;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()),
                             kStatusCut - 1) +
           QChar(0x2026);
}

void PstTwitter::logout() {
    PstOAuthSharer::logout();
    // pretendUnfollow runs after the base logout; no request is sent from here.
    pretendUnfollow();
}

// Names the account from FollowingUserName, which is the build's PELMORA_TWITTER_ACCOUNT.
void PstTwitter::postFollow(const QString& path) {
    PstOAuthRequest request = signedRequest(apiURL(path), QStringLiteral("POST"));
    request.setParameters({{QStringLiteral("screen_name"), FollowingUserName()}});
    // Nobody waits for the answer.
    m_followFetcher.fetchDataWithRequest(
        std::move(request), [](const PstOAuthTicket&, const QByteArray&) {},
        [](const PstOAuthTicket&, const QString&) {});
}

void PstTwitter::follow() {
    // The request goes out before the base class is told, and only when canFollow() holds, which
    // this class answers true.
    if (canFollow()) {
        postFollow(QStringLiteral("/1/friendships/create.json"));
        PstOAuthSharer::follow();
    }
}

void PstTwitter::unfollow() {
    if (canFollow()) {
        postFollow(QStringLiteral("/1/friendships/destroy.json"));
        PstOAuthSharer::unfollow();
    }
}

void PstTwitter::requestUserFriendsModifyRequest(PstOAuthRequest& request) {
    const std::optional<PstUser> user = getUser();
    // With no stored user, the user_id parameter is sent empty.
    request.setParameters({{QStringLiteral("user_id"), user ? user->userID() : QString()}});
}
