/*
 * Posts to the Tencent microblog, follows and unfollows the configured account, and lists the
 * accounts the user follows. Every request is built and signed as a QQMutableURLRequest, either
 * from accessRequest or from the sign-in hooks, then turned into a PstOAuthRequest. Posts run on
 * m_sendFetcher, follow changes on m_followFetcher and friend pages on m_friendsFetcher. Post
 * answers pass through runPost and postFailure before the base is told of success or failure.
 * Friend pages accumulate in m_friendsArray across chained requests counted by
 * m_uFriendsStartIndex.
 */
#include "share/services/qq/PstQQ.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "platform/core/Bundle.h"
#include "platform/services/BuildSetting.h"
#include "share/services/PstFailedPost.h"
#include "share/services/PstPostFlow.h"
#include "share/services/qq/QQMutableURLRequest.h"
#include "share/transport/PstJpegReducer.h"
#include "share/transport/PstMultipartBody.h"

using platform::BuildSetting;
using platform::localizedString;

namespace {

// Sent as "clientip" with every post, both among the signed parameters and, for pictures, in the
// multipart body.
const QString kClientIp = QStringLiteral("127.0.0.1");
const QString kJson = QStringLiteral("json");

}  // namespace

PstQQ::PstQQ(QObject* parent) : PstOAuthSharer(parent) {
    setConsumerKey(BuildSetting::value("PELMORA_QQ_CONSUMER_KEY", PELMORA_QQ_CONSUMER_KEY));
    setSecretKey(BuildSetting::value("PELMORA_QQ_CONSUMER_SECRET", PELMORA_QQ_CONSUMER_SECRET));
    setAuthorizeCallbackURL(
        QUrl(BuildSetting::value("PELMORA_QQ_CALLBACK_URL", PELMORA_QQ_CALLBACK_URL)));
    setHost(QUrl(BuildSetting::value("PELMORA_QQ_HOST", PELMORA_QQ_HOST)));
}

// Each endpoint is derived from the current host through apiURL, so a changed host moves the
// sign-in, verify and friends addresses together.
void PstQQ::hostChanged() {
    setRequestURL(apiURL(QStringLiteral("/cgi-bin/request_token")));
    setAuthorizeURL(apiURL(QStringLiteral("/cgi-bin/authorize")));
    setAccessURL(apiURL(QStringLiteral("/cgi-bin/access_token")));
    setVerifyURL(apiURL(QStringLiteral("/api/user/info")));
    setFriendsURL(apiURL(QStringLiteral("/api/friends/idollist")));
}

QString PstQQ::sharerTitle() const {
    return localizedString(QStringLiteral("Tencent Weibo"));
}

QString PstQQ::FollowingUserName() const {
    return BuildSetting::value("PELMORA_QQ_ACCOUNT", PELMORA_QQ_ACCOUNT);
}

// Signs with the stored access token; every request after sign-in is built here.
QQMutableURLRequest PstQQ::accessRequest(const QUrl& url, const QString& method) const {
    return QQMutableURLRequest(url, PstOAuthConsumer{consumerKey(), secretKey()}, accessToken(),
                               method);
}

// --- Sign-in: every step a GET with its values in the query ---

void PstQQ::tokenRequestModifyRequest(PstOAuthRequest& request) {
    // The request-token step has no token yet, so an empty one is passed and no oauth_token is
    // signed or sent; the callback rides as an extra OAuth parameter, which a GET places in its
    // query.
    QQMutableURLRequest qq(requestURL(), PstOAuthConsumer{consumerKey(), secretKey()}, {},
                           QStringLiteral("GET"));
    qq.addOAuthParameter(QStringLiteral("oauth_callback"),
                         authorizeCallbackURL().toString(QUrl::FullyEncoded));
    request = qq.request();
}

void PstQQ::tokenAccessModifyRequest(PstOAuthRequest& request) {
    // A token refresh signs with the current access token; a first sign-in signs with the request
    // token from the earlier step.
    const bool refresh = pendingAction() == PendingAction::RefreshToken;
    QQMutableURLRequest qq(accessURL(), PstOAuthConsumer{consumerKey(), secretKey()},
                           refresh ? accessToken() : requestToken(), QStringLiteral("GET"));
    qq.addOAuthParameter(QStringLiteral("oauth_verifier"),
                         authorizeResponseQueryVars().value(QStringLiteral("oauth_verifier")));
    request = qq.request();
}

void PstQQ::requestUserInfoModifyRequest(PstOAuthRequest& request) {
    QQMutableURLRequest qq = accessRequest(verifyURL(), QStringLiteral("GET"));
    qq.addOAuthParameter(QStringLiteral("Format"), kJson);
    request = qq.request();
}

std::optional<PstUser> PstQQ::userFromQQAnswer(const QByteArray& body) {
    // An unreadable body reads as an empty object, so "msg" is not "ok" and the result is nullopt.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    const QJsonObject data = answer.value(QLatin1String("data")).toObject();
    if (answer.value(QLatin1String("msg")).toString() != QLatin1String("ok") ||
        !data.contains(QLatin1String("name"))) {
        return std::nullopt;
    }
    PstUser user;
    user.setUserID(textForm(data.value(QLatin1String("name"))));
    user.setUserName(textForm(data.value(QLatin1String("nick"))));
    return user;
}

// --- Posts ---

bool PstQQ::validateItem() {
    return PstPostFlow::validateTitledItem(*this);
}

bool PstQQ::send() {
    return PstPostFlow::send(
        *this, [this] { sendStatus(); }, [this] { sendImage(); });
}

void PstQQ::sendStatus() {
    QQMutableURLRequest request =
        accessRequest(apiURL(QStringLiteral("/api/t/add")), QStringLiteral("POST"));
    // As a non-upload POST these are signed and sent as a form body, followed by the OAuth fields.
    request.setParameters({{QStringLiteral("content"), item().text},
                           {QStringLiteral("format"), kJson},
                           {QStringLiteral("clientip"), kClientIp}});
    runPost(request.request());
}

void PstQQ::sendImage() {
    QQMutableURLRequest qq =
        accessRequest(apiURL(QStringLiteral("/api/t/add_pic")), QStringLiteral("POST"));
    // In upload mode prepare signs content, clientip and format but builds no body. The multipart
    // body below must therefore repeat those values, plus the timestamp, nonce, token and
    // signature of this same object.
    qq.setBUpload(true);
    qq.setParameters({{QStringLiteral("content"), item().title},
                      {QStringLiteral("clientip"), kClientIp},
                      {QStringLiteral("format"), kJson}});
    // Signing must be done before the signature, timestamp and nonce are read into the fields.
    qq.prepare();

    const QByteArray boundary =
        QByteArrayLiteral("Boundary-") + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    PstMultipartBody body(boundary);
    const PstParameterList fields{
        {QStringLiteral("oauth_timestamp"), qq.theTimestamp()},
        {QStringLiteral("oauth_version"), QStringLiteral("1.0")},
        {QStringLiteral("content"), item().title},
        {QStringLiteral("clientip"), kClientIp},
        {QStringLiteral("format"), kJson},
        {QStringLiteral("oauth_consumer_key"), qq.consumer().key},
        {QStringLiteral("oauth_token"), qq.token().key},
        {QStringLiteral("oauth_signature"), qq.theSignature()},
        {QStringLiteral("oauth_nonce"), qq.theNonce()},
        {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")}};
    for (const auto& [name, value] : fields) {
        body.addPart("Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n",
                     value.toUtf8());
    }
    // The picture is re-encoded as JPEG within kPictureLimitBytes and sent as the "pic" part.
    body.addPart(QByteArrayLiteral("Content-Disposition: form-data; name=\"pic\"; "
                                   "filename=\"image.jpg\"\r\n"
                                   "Content-Type: application/octet-stream\r\n"),
                 PstJpegReducer::jpegDataForImage(item().image, kPictureLimitBytes));
    // The service's body opens with a line break before the first delimiter.
    body.setLeadingLineBreak();
    // The content type is read before the body is moved out, because the rvalue data() leaves body
    // unusable.
    const QByteArray contentType = body.partsContentType();
    const QByteArray data = std::move(body).data();
    PstOAuthRequest request = qq.request();
    // In upload mode qq.request() sets neither a body nor a Content-Type, so both headers and the
    // body are set here.
    request.setValueForHTTPHeaderField(contentType, "Content-Type");
    request.setValueForHTTPHeaderField(QByteArray::number(data.size()), "Content-Length");
    request.setHTTPBody(data);
    runPost(std::move(request));
}

// A failed fetch reports PstFailedPost's text for its status and answer. A fetched answer that
// postFailure rejects reports that text. Only the rest count as sent, and a transport error passes
// its own text through.
void PstQQ::runPost(PstOAuthRequest request) {
    m_sendFetcher.fetchDataWithRequest(
        std::move(request),
        [this](const PstOAuthTicket& ticket, const QByteArray& answer) {
            if (!ticket.didSucceed) {
                sendDidFailWithError(PstFailedPost::errorText(ticket.status, answer));
            } else if (const std::optional<QString> failure = postFailure(answer)) {
                sendDidFailWithError(*failure);
            } else {
                sendDidFinish();
            }
        },
        [this](const PstOAuthTicket&, const QString& error) { sendDidFailWithError(error); });
}

std::optional<QString> PstQQ::postFailure(const QByteArray& body) {
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    // An unparseable body or an empty JSON object is a failure with the generic text.
    if (answer.isEmpty()) {
        return localizedString(QStringLiteral("There was an error while sharing"));
    }
    const QJsonValue ret = answer.value(QLatin1String("ret"));
    bool isNumber = false;
    // "ret" is read through its text form, so both the number 0 and the string "0" count as
    // success; an absent or non-numeric "ret" falls through to the "msg" text.
    const int code = ret.toVariant().toString().toInt(&isNumber);
    if (isNumber && code == 0) {
        return std::nullopt;
    }
    return textForm(answer.value(QLatin1String("msg")));
}

// --- Follow ---

void PstQQ::logout() {
    PstOAuthSharer::logout();
    pretendUnfollow();
}

// Names the configured account as "name"; the answer is left to PstPostFlow::sendUnread.
void PstQQ::postFollow(const QString& path) {
    QQMutableURLRequest request = accessRequest(apiURL(path), QStringLiteral("POST"));
    request.setParameters(
        {{QStringLiteral("name"), FollowingUserName()}, {QStringLiteral("format"), kJson}});
    PstPostFlow::sendUnread(m_followFetcher, request.request());
}

void PstQQ::follow() {
    // The base follow state changes right after the request is sent, without waiting for its
    // answer.
    if (canFollow()) {
        postFollow(QStringLiteral("/api/friends/add"));
        PstOAuthSharer::follow();
    }
}

void PstQQ::unfollow() {
    if (canFollow()) {
        postFollow(QStringLiteral("/api/friends/del"));
        PstOAuthSharer::unfollow();
    }
}

// --- Followed accounts, thirty a page ---

void PstQQ::requestUserFriends() {
    if (!haveFriends()) {
        return;
    }
    // The list is created on the first call and then collects names across the chained page
    // requests.
    if (!m_friendsArray) {
        m_friendsArray = QStringList();
    }
    // The counter only grows in this method, so the call after kMaxFriendsPages requests fails
    // instead of asking again.
    if (m_uFriendsStartIndex >= kMaxFriendsPages) {
        friendsDidFail();
        return;
    }
    ++m_uFriendsStartIndex;
    QQMutableURLRequest request = accessRequest(friendsURL(), QStringLiteral("GET"));
    request.addOAuthParameter(QStringLiteral("format"), kJson);
    // The counter is raised first, so startindex is kFriendsPageSize times the pages already asked
    // for: 0 for the first request, 30 for the second, 60 for the third.
    request.addOAuthParameter(QStringLiteral("reqnum"), QString::number(kFriendsPageSize));
    request.addOAuthParameter(QStringLiteral("startindex"),
                              QString::number(kFriendsPageSize * (m_uFriendsStartIndex - 1)));
    m_friendsFetcher.fetchDataWithRequest(
        request.request(),
        [this](const PstOAuthTicket& ticket, const QByteArray& body) {
            // A failed fetch, or a page whose "msg" is not "ok", ends the listing as a failure.
            const std::optional<FriendsPage> page =
                ticket.didSucceed ? friendsPage(body) : std::nullopt;
            if (!page) {
                friendsDidFail();
                return;
            }
            m_friendsArray->append(page->names);
            if (page->hasNext) {
                // A copy is handed on because the member is cleared first, which leaves an empty
                // list for the next listing.
                const QStringList copy = *m_friendsArray;
                m_friendsArray->clear();
                requestUserFriendsFinish(copy);
                return;
            }
            // Otherwise the next page is requested, and it counts toward the page limit.
            requestUserFriends();
        },
        [this](const PstOAuthTicket&, const QString&) { friendsDidFail(); });
}

void PstQQ::friendsDidFail() {
    // The "%@" in the localized text is replaced by the service title.
    requestUserFriendsDidFailWithError(
        localizedString(QStringLiteral("There was a problem getting your friends from %@"))
            .replace(QStringLiteral("%@"), sharerTitle()));
}

std::optional<PstQQ::FriendsPage> PstQQ::friendsPage(const QByteArray& body) {
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    if (answer.value(QLatin1String("msg")).toString() != QLatin1String("ok")) {
        return std::nullopt;
    }
    const QJsonObject data = answer.value(QLatin1String("data")).toObject();
    FriendsPage page;
    for (const QJsonValue& entry : data.value(QLatin1String("info")).toArray()) {
        page.names.append(textForm(entry.toObject().value(QLatin1String("name"))));
    }
    // "hasnext" counts as true when it reads as 1 (as a number or as text) or as boolean true; an
    // absent value reads as false.
    page.hasNext = data.value(QLatin1String("hasnext")).toVariant().toInt() == 1 ||
                   data.value(QLatin1String("hasnext")).toBool();
    return page;
}
