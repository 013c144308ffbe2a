/*
 * Shares to Sina Weibo over OAuth-signed requests, all addressed from one configurable API host.
 * Sign-in reads a user name and password from the pending form and posts them with the request
 * token to the authorize address. It then takes the verifier from the JSON answer and passes it
 * into the access-token request. Posting goes through PstPostFlow, which is given one sender for a
 * text status and one for a multipart picture upload; each answer ends in sendDidFinish or
 * sendDidFailWithError. Follow and unfollow post the configured account's screen name.
 */
#include "share/services/sina/PstSinaWeibo.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/BuildSetting.h"
#include "share/services/Pst.h"
#include "share/services/PstFailedPost.h"
#include "share/services/PstPostFlow.h"
#include "share/transport/PstJpegReducer.h"
#include "share/transport/PstMultipartBody.h"

using platform::BuildSetting;
using platform::localizedString;

namespace {

const QString kSendTag = QStringLiteral("Pst_Weibo_Send_Tag");
const QString kLatitude = QStringLiteral("latitude");
const QString kLongitude = QStringLiteral("longitude");

QByteArray disposition(const char* name) {
    // Each part header ends in CRLF, and the name goes in as given, inside double quotes, without
    // escaping.
    return QByteArrayLiteral("Content-disposition: form-data; name=\"") + name + "\"\r\n";
}

}  // namespace

PstSinaWeibo::PstSinaWeibo(QObject* parent) : PstOAuthSharer(parent) {
    setConsumerKey(BuildSetting::value("PELMORA_SINA_CONSUMER_KEY", PELMORA_SINA_CONSUMER_KEY));
    setSecretKey(BuildSetting::value("PELMORA_SINA_CONSUMER_SECRET", PELMORA_SINA_CONSUMER_SECRET));
    setHosts(QUrl(BuildSetting::value("PELMORA_SINA_API_HOST", PELMORA_SINA_API_HOST)),
             BuildSetting::value("PELMORA_SINA_WEB_ADDRESS", PELMORA_SINA_WEB_ADDRESS));
}

void PstSinaWeibo::setHosts(const QUrl& apiHost, const QString& webAddress) {
    // The web address is used only in the sign-in form's caption; the API host goes to the base
    // class.
    m_webAddress = webAddress;
    setHost(apiHost);
}

void PstSinaWeibo::hostChanged() {
    // Every OAuth address is derived from the current API host, so pointing the host at a test
    // service moves all of them together.
    setRequestURL(apiURL(QStringLiteral("/oauth/request_token")));
    setAuthorizeURL(apiURL(QStringLiteral("/oauth/authorize")));
    setAccessURL(apiURL(QStringLiteral("/oauth/access_token")));
    setVerifyURL(apiURL(QStringLiteral("/account/verify_credentials.json")));
    setFriendsURL(apiURL(QStringLiteral("/friends/ids.json")));
}

QString PstSinaWeibo::sharerTitle() const {
    return localizedString(QStringLiteral("Weibo"));
}

QString PstSinaWeibo::FollowingUserName() const {
    // The account that follow and unfollow name.
    return BuildSetting::value("PELMORA_SINA_ACCOUNT", PELMORA_SINA_ACCOUNT);
}

QString PstSinaWeibo::authorizationFormCaption() const {
    // The localized text uses "%@" as its placeholder, and the web address replaces it.
    return localizedString(QStringLiteral("Create a free account at %@"))
        .replace(QStringLiteral("%@"), m_webAddress);
}

bool PstSinaWeibo::isSafeSignInAddress(const QUrl& apiHost) {
    if (apiHost.scheme() == QLatin1String("https")) {
        return true;
    }
    return apiHost.scheme() == QLatin1String("http") && QHostAddress(apiHost.host()).isLoopback();
}

// --- Sign-in ---

void PstSinaWeibo::promptAuthorization() {
    PstSharer::promptAuthorization();
}

void PstSinaWeibo::authorizationFormValidate(PstFormController*) {
    // The form stays the pending form until the authorise step has read it.
    tokenRequest();
}

void PstSinaWeibo::tokenAuthorize() {
    // The pending form is the one the user filled in; its user name and password are read below.
    PstFormController* form = sendingForm();
    if (form == nullptr) {
        return;  // Cancel closed the form: the sign-in was given up
    }
    // Checked against the current base URL on each attempt, because setHosts can change it.
    if (!isSafeSignInAddress(serviceBaseURL())) {
        // The password never travels in the clear to another machine.
        platform::log(QStringLiteral("Weibo sign-in refused: the service address is not https"));
        tokenAuthorizeTicketDidFail({}, {});
        return;
    }
    // The token, user name and password are each percent-encoded into the query, and the callback
    // is fixed to "json" so that authorizeAnswer can parse the answer.
    const QUrl url(
        QStringLiteral("%1?oauth_token=%2&oauth_callback=json&display=&userId=%3&"
                       "passwd=%4")
            .arg(authorizeURL().toString(QUrl::FullyEncoded),
                 PstOAuthRequest::percentEncode(requestToken().key),
                 PstOAuthRequest::percentEncode(form->valueForKey(QStringLiteral("username"))),
                 PstOAuthRequest::percentEncode(form->valueForKey(QStringLiteral("password")))));
    // Signed with the consumer key and the request token; no verifier exists at this point.
    PstOAuthRequest request(url, PstOAuthConsumer{consumerKey(), secretKey()}, requestToken(), {},
                            signatureProvider());
    request.setHTTPMethod(QStringLiteral("POST"));
    fetcher()->fetchDataWithRequest(
        std::move(request),
        [this, sent = QPointer<PstFormController>(form)](const PstOAuthTicket& ticket,
                                                         const QByteArray& body) {
            // Compared with the current pending form, not only tested for null, so an answer meant
            // for a form that has since been replaced is also ignored.
            if (sent.isNull() || sendingForm() != sent) {
                return;  // Cancel closed the form meanwhile: the sign-in was given up
            }
            // A failed ticket reports the localized problem text. A successful one without a
            // usable verifier fails with an empty text, and signInDidFail replaces that with its
            // fallback.
            const std::optional<Authorization> answer =
                ticket.didSucceed ? authorizeAnswer(body) : std::nullopt;
            if (!ticket.didSucceed) {
                tokenAuthorizeTicketDidFail(
                    ticket,
                    localizedString(QStringLiteral("There was a problem requesting access from %@"))
                        .replace(QStringLiteral("%@"), sharerTitle()));
                return;
            }
            if (!answer) {
                tokenAuthorizeTicketDidFail(ticket, {});
                return;
            }
            // Kept until the access-token request is built in tokenAccessModifyRequest.
            m_oauthVerifier = answer->verifier;
            // The sign-in view is hidden before the access token is requested.
            Pst::currentHelper().hideCurrentViewController(true);
            tokenAccess();
        },
        [this, sent = QPointer<PstFormController>(form)](const PstOAuthTicket& ticket,
                                                         const QString& error) {
            if (!sent.isNull() && sendingForm() == sent) {
                tokenAuthorizeTicketDidFail(ticket, error);
            }
        });
}

std::optional<PstSinaWeibo::Authorization> PstSinaWeibo::authorizeAnswer(const QByteArray& body) {
    // Anything that is not a JSON object reads as an empty object and so fails the verifier check.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    const QJsonValue verifier = answer.value(QLatin1String("oauth_verifier"));
    // Only the verifier is required; a missing token gives an empty string.
    if (!verifier.isString() || verifier.toString().isEmpty()) {
        return std::nullopt;
    }
    return Authorization{answer.value(QLatin1String("oauth_token")).toString(),
                         verifier.toString()};
}

void PstSinaWeibo::tokenAccessModifyRequest(PstOAuthRequest& request) {
    // Sends the verifier that the authorize step kept.
    request.setParameters({{QStringLiteral("oauth_verifier"), m_oauthVerifier}});
}

void PstSinaWeibo::tokenAuthorizeTicketDidFail(const PstOAuthTicket& ticket, const QString& error) {
    // The service's own spelling of this text.
    signInDidFail(ticket, error, QStringLiteral("There was an error while aurhorizing"));
}

void PstSinaWeibo::tokenAccessTicketDidFail(const PstOAuthTicket& ticket, const QString& error) {
    // Access-token failures go the same way as authorize failures and differ only in the fallback
    // text.
    signInDidFail(ticket, error, QStringLiteral("There was an error while authorizing"));
}

void PstSinaWeibo::signInDidFail(const PstOAuthTicket& ticket, const QString& error,
                                 const QString& withoutError) {
    // Nothing was kept yet, so there is nothing to log out of.
    hideActivity();
    // A 403 is always shown as a wrong user name or password, whatever error came with it.
    // Otherwise the given error is shown, or the localized fallback when the error is empty.
    if (ticket.status == 403) {
        authorizDidFailWithError(localizedString(QStringLiteral("Invalid username or password.")));
    } else {
        authorizDidFailWithError(error.isEmpty() ? localizedString(withoutError) : error);
    }
}

void PstSinaWeibo::requestUserFriendsModifyRequest(PstOAuthRequest& request) {
    const std::optional<PstUser> user = getUser();
    // Without a signed-in user, user_id is sent empty; count is fixed at 5000.
    request.setParameters({{QStringLiteral("user_id"), user ? user->userID() : QString()},
                           {QStringLiteral("count"), QStringLiteral("5000")}});
}

// --- Posts ---

bool PstSinaWeibo::validateItem() {
    // Uses the shared check for items that need a title.
    return PstPostFlow::validateTitledItem(*this);
}

bool PstSinaWeibo::send() {
    // PstPostFlow decides which of the two senders runs for the item.
    return PstPostFlow::send(
        *this, [this] { sendStatus(); }, [this] { sendImage(); });
}

void PstSinaWeibo::sendStatus() {
    PstOAuthRequest request =
        signedRequest(apiURL(QStringLiteral("/statuses/update.json")), QStringLiteral("POST"));
    // The consumer key travels as "source" beside the status text.
    request.setParameters(
        {{QStringLiteral("status"), item().text}, {QStringLiteral("source"), consumerKey()}});
    m_sendFetcher.fetchDataWithRequest(
        std::move(request),
        [this](const PstOAuthTicket& ticket, const QByteArray& body) {
            if (ticket.didSucceed) {
                sendDidFinish();
            } else {
                // An error of domain "Sina Weibo", code 2: the service's text, kept short.
                sendDidFailWithError(statusErrorText(body));
            }
        },
        [this](const PstOAuthTicket&, const QString& error) { sendDidFailWithError(error); });
}

QString PstSinaWeibo::statusErrorText(const QByteArray& body) {
    QString text;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A JSON object gives its "error" field, which is empty when missing or not text; any other
    // answer is taken as plain text.
    if (document.isObject()) {
        text = document.object().value(QLatin1String("error")).toString();
    } else {
        text = QString::fromUtf8(body).trimmed();
        // Plain text that contains '<', or that is longer than four times the limit in UTF-16
        // units, gives an empty text.
        if (text.contains(QLatin1Char('<')) || text.size() > 4 * kErrorTextLimit) {
            // A page, not a message.
            return {};
        }
    }
    // Runs of whitespace, newlines included, collapse to single spaces before the length check.
    text = text.simplified();
    // Counted in code points, so a character outside the basic plane counts once and is never cut
    // in half.
    const QList<uint> points = text.toUcs4();
    if (points.size() <= kErrorTextLimit) {
        return text;
    }
    // A longer text keeps its first limit − 1 code points plus an ellipsis, so the result is
    // exactly the limit long. With a limit of N, a text of N + 5 code points loses 6 of them and
    // gains the ellipsis.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()),
                             kErrorTextLimit - 1) +
           QChar(0x2026);
}

void PstSinaWeibo::sendImage() {
    QString status = item().title;
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // The flag flips on every picture post. A post that finds it clear sets it and sends the title
    // unchanged. The next post finds it set, appends '.' when the title has at most
    // kTaggedStatusLimit code points, and clears it again.
    if (defaults.boolForKey(kSendTag)) {
        if (status.toUcs4().size() <= kTaggedStatusLimit) {
            status += QLatin1Char('.');
        }
        defaults.setBoolForKey(false, kSendTag);
    } else {
        defaults.setBoolForKey(true, kSendTag);
    }

    PstOAuthRequest request =
        signedRequest(apiURL(QStringLiteral("/statuses/upload.json")), QStringLiteral("POST"));
    // The same status and source are set as signed parameters and repeated as form parts below, so
    // the values that were signed match the body.
    request.setParameters(
        {{QStringLiteral("status"), status}, {QStringLiteral("source"), consumerKey()}});
    // Signed now, while the body is still a form: the signature covers status and source.
    request.prepare();

    PstMultipartBody body;
    body.addPart(disposition("source"), consumerKey().toUtf8());
    body.addPart(disposition("status"), status.toUtf8());
    // PstJpegReducer gets kPictureLimitBytes as the size bound for the picture's JPEG data.
    body.addPart(QByteArrayLiteral("Content-disposition: form-data; name=\"pic\"; "
                                   "filename=\"image.jpg\"\r\nContent-Type: image/jpeg\r\n"),
                 PstJpegReducer::jpegDataForImage(item().image, kPictureLimitBytes));
    // Coordinates are added only when the item has a latitude; the longitude is then read without
    // a check of its own.
    if (item().customValues.contains(kLatitude)) {
        body.addPart(disposition("lat"), item().customValueForKey(kLatitude).toUtf8());
        body.addPart(disposition("long"), item().customValueForKey(kLongitude).toUtf8());
    }
    request.setValueForHTTPHeaderField(body.partsContentType(), "Content-Type");
    const QByteArray data = std::move(body).data();
    // Content-Length is the byte size of the finished body.
    request.setValueForHTTPHeaderField(QByteArray::number(data.size()), "Content-Length");
    request.setHTTPBody(data);
    m_sendFetcher.fetchDataWithRequest(
        std::move(request),
        [this](const PstOAuthTicket& ticket, const QByteArray& answer) {
            if (ticket.didSucceed) {
                sendDidFinish();
            } else {
                // A failed picture post reports text built from the HTTP status and the answer,
                // whereas status posts use statusErrorText.
                sendDidFailWithError(PstFailedPost::errorText(ticket.status, answer));
            }
        },
        [this](const PstOAuthTicket&, const QString& error) { sendDidFailWithError(error); });
}

// --- Follow ---

void PstSinaWeibo::logout() {
    // After the base logout, pretendUnfollow resets the follow state.
    PstOAuthSharer::logout();
    pretendUnfollow();
}

void PstSinaWeibo::postFollow(const QString& path) {
    PstOAuthRequest request = signedRequest(apiURL(path), QStringLiteral("POST"));
    // The followed account is named by its screen name, taken from the build setting.
    request.setParameters({{QStringLiteral("screen_name"), FollowingUserName()}});
    PstPostFlow::sendUnread(m_followFetcher, std::move(request));
}

void PstSinaWeibo::follow() {
    // Without canFollow, nothing is sent and the base state stays as it is; otherwise the request
    // is started before the base class records the change.
    if (canFollow()) {
        postFollow(QStringLiteral("/friendships/create.json"));
        PstOAuthSharer::follow();
    }
}

void PstSinaWeibo::unfollow() {
    if (canFollow()) {
        postFollow(QStringLiteral("/friendships/destroy.json"));
        PstOAuthSharer::unfollow();
    }
}
