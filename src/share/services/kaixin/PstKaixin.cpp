/*
 * Adapts the shared OAuth sign-in to Kaixin by overriding the request, authorize and access steps.
 * It also parses the verify and friends answers and posts records. hostChanged derives every
 * endpoint from the API host. Friends are fetched one page per call: each answer appends its uids
 * to m_friendsArray and calls requestUserFriends again, until a page reads as last.
 * m_uFriendsStartIndex counts the pages sent, and both it and the array are reset when the listing
 * finishes or fails.
 */
#include "share/services/kaixin/PstKaixin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/core/Bundle.h"
#include "platform/services/BuildSetting.h"
#include "share/services/PstPostFlow.h"
#include "share/services/kaixin/KXMutableURLRequest.h"

using platform::BuildSetting;

PstKaixin::PstKaixin(QObject* parent) : PstOAuthSharer(parent) {
    setConsumerKey(BuildSetting::value("PELMORA_KAIXIN_CONSUMER_KEY", PELMORA_KAIXIN_CONSUMER_KEY));
    setSecretKey(
        BuildSetting::value("PELMORA_KAIXIN_CONSUMER_SECRET", PELMORA_KAIXIN_CONSUMER_SECRET));
    setAuthorizeCallbackURL(
        QUrl(BuildSetting::value("PELMORA_KAIXIN_CALLBACK_URL", PELMORA_KAIXIN_CALLBACK_URL)));
    setHost(QUrl(BuildSetting::value("PELMORA_KAIXIN_API_HOST", PELMORA_KAIXIN_API_HOST)));
}

void PstKaixin::hostChanged() {
    // The scope is percent-encoded and appended to the request-token URL by hand, so its spaces
    // arrive as %20.
    setRequestURL(QUrl(apiURL(QStringLiteral("/oauth/request_token")).toString() +
                       QStringLiteral("?scope=") +
                       PstOAuthRequest::percentEncode(QString::fromLatin1(kScope))));
    setAuthorizeURL(apiURL(QStringLiteral("/oauth/authorize")));
    setAccessURL(apiURL(QStringLiteral("/oauth/access_token")));
    setVerifyURL(apiURL(QStringLiteral("/users/me.json")));
    setFriendsURL(apiURL(QStringLiteral("/friends/me.json")));
}

QString PstKaixin::sharerTitle() const {
    return platform::localizedString(QStringLiteral("开心网"));
}

// --- Sign-in: GET for both token steps ---

void PstKaixin::tokenRequestModifyRequest(PstOAuthRequest& request) {
    request.setHTTPMethod(QStringLiteral("GET"));
    // Added as an OAuth parameter, so the callback is included in the signature.
    request.addOAuthParameter(QStringLiteral("oauth_callback"),
                              authorizeCallbackURL().toString(QUrl::FullyEncoded));
}

QUrl PstKaixin::tokenAuthorizePageURL() const {
    // The request token is percent-encoded, and oauth_client=1 is always appended.
    return QUrl(QStringLiteral("%1?oauth_token=%2&oauth_client=1")
                    .arg(authorizeURL().toString(QUrl::FullyEncoded),
                         PstOAuthRequest::percentEncode(requestToken().key)));
}

void PstKaixin::tokenAccessModifyRequest(PstOAuthRequest& request) {
    request.setHTTPMethod(QStringLiteral("GET"));
    // Taken from the authorize page's answer; it is empty if that answer had none.
    request.addOAuthParameter(QStringLiteral("oauth_verifier"),
                              authorizeResponseQueryVars().value(QStringLiteral("oauth_verifier")));
}

std::optional<PstUser> PstKaixin::userFromKaixinAnswer(const QByteArray& body) {
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    // Without "uid" the answer yields no user.
    if (!answer.contains(QLatin1String("uid"))) {
        return std::nullopt;
    }
    PstUser user;
    user.setUserID(textForm(answer.value(QLatin1String("uid"))));
    user.setUserName(answer.value(QLatin1String("name")).toString());
    return user;
}

// --- Records ---

bool PstKaixin::validateItem() {
    return PstPostFlow::validateTitledItem(*this);
}

bool PstKaixin::send() {
    // Text and picture both go through sendImage, which picks the content and the picture part
    // from the item's type.
    return PstPostFlow::send(
        *this, [this] { sendImage(); }, [this] { sendImage(); });
}

void PstKaixin::sendImage() {
    // For an image the record's content is the title; otherwise it is the text, with a null image
    // so that no picture part is written.
    const bool picture = item().shareType == PstShareType::Image;
    KXMutableURLRequest request(apiURL(QStringLiteral("/records/add.json")),
                                PstOAuthConsumer{consumerKey(), secretKey()}, accessToken());
    // The picture goes at full size, as PNG: the service keeps it in the user's album.
    (void)request.createPostBody({{QStringLiteral("content"), picture ? item().title : item().text},
                                  {QStringLiteral("save_to_album"), QStringLiteral("1")}},
                                 QStringLiteral("pic"), picture ? item().image : QImage());
    m_sendFetcher.fetchDataWithRequest(
        std::move(request.request()),
        [this](const PstOAuthTicket& ticket, const QByteArray&) {
            if (ticket.didSucceed) {
                sendDidFinish();
            } else {
                sendDidFailWithError({});
            }
        },
        [this](const PstOAuthTicket&, const QString& error) { sendDidFailWithError(error); });
}

// --- Friends, fifty a page ---

void PstKaixin::requestUserFriends() {
    if (!haveFriends()) {
        return;
    }
    // Checked before the increment. With the cap at 400, starts 0 to 399 are fetched, and the call
    // after that ends the listing as a failure.
    if (m_uFriendsStartIndex >= kMaxFriendsPages) {
        friendsDidFail();
        return;
    }
    PstOAuthRequest request = signedRequest(friendsURL(), QStringLiteral("GET"));
    // Post-increment: the first request sends start=0 and the next one start=1, so each call
    // advances by one.
    request.addOAuthParameter(QStringLiteral("start"), QString::number(m_uFriendsStartIndex++));
    request.addOAuthParameter(QStringLiteral("num"), QString::fromLatin1(kFriendsPageSize));
    m_friendsFetcher.fetchDataWithRequest(
        std::move(request),
        [this](const PstOAuthTicket& ticket, const QByteArray& body) {
            // An HTTP failure and an answer that is not a JSON object both end the listing.
            const std::optional<FriendsPage> page =
                ticket.didSucceed ? friendsPage(body) : std::nullopt;
            if (!page) {
                friendsDidFail();
                return;
            }
            // Pages collected so far plus this one; on the first page the stored list is empty.
            QStringList collected = m_friendsArray.value_or(QStringList()) + page->uids;
            if (!page->last) {
                // Stored before the next call, which sends the next start index.
                m_friendsArray = collected;
                requestUserFriends();
                return;
            }
            // Both are reset so that the next listing starts from zero.
            m_friendsArray.reset();
            m_uFriendsStartIndex = 0;
            requestUserFriendsFinish(collected);
        },
        [this](const PstOAuthTicket&, const QString&) { friendsDidFail(); });
}

void PstKaixin::friendsDidFail() {
    // The same reset as on success, so that a retry starts over from start=0.
    m_friendsArray.reset();
    m_uFriendsStartIndex = 0;
    requestUserFriendsDidFailWithError(
        platform::localizedString(
            QStringLiteral("There was a problem getting your friends from %@"))
            .replace(QStringLiteral("%@"), sharerTitle()));
}

std::optional<PstKaixin::FriendsPage> PstKaixin::friendsPage(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject answer = document.object();
    FriendsPage page;
    for (const QJsonValue& entry : answer.value(QLatin1String("users")).toArray()) {
        const QJsonValue uid = entry.toObject().value(QLatin1String("uid"));
        // Entries without "uid" are skipped.
        if (!uid.isUndefined()) {
            page.uids.append(textForm(uid));
        }
    }
    // Only -1 ends the listing. A missing "next" reads as 0, so paging continues until the cap.
    page.last = answer.value(QLatin1String("next")).toVariant().toInt() == -1;
    return page;
}
