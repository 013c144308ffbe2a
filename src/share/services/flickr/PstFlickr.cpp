/*
 * Drives Flickr's frob-and-token sign-in and the picture upload on top of PstOAuthSharer.
 * tokenRequest asks for a frob, and tokenAuthorize opens the service's page with it. The page's
 * callback returns a frob, which tokenAccess trades for a token. That token is stored before the
 * user is saved and the sign-in is reported finished. Every call is signed by a generator built
 * from the consumer key, the secret and the current m_token, so the token kept at sign-in signs
 * the upload and the contacts call that follow.
 */
#include "share/services/flickr/PstFlickr.h"

#include "platform/core/Bundle.h"
#include "platform/services/BuildSetting.h"
#include "share/services/PstFailedPost.h"
#include "share/services/PstSignInNotKept.h"
#include "share/services/flickr/FlickrAnswer.h"
#include "share/services/flickr/FlickrURLGenerate.h"
#include "share/transport/PstJpegReducer.h"
#include "share/transport/PstMultipartBody.h"

using namespace platform;

namespace {

// The one key under which restoreAccessToken, storeAccessToken and deleteStoredAccessToken read,
// write and remove the token.
const QString kToken = QStringLiteral("token");

// Localizes `format`, then puts `title` in place of every "%@". With the default empty title, each
// placeholder simply disappears.
QString message(const QString& format, const QString& title = {}) {
    return localizedString(format).replace(QStringLiteral("%@"), title);
}

// Reads a build setting by name, passing the compiled value along, and parses the result as a URL.
QUrl setting(const char* name, const char* compiled) {
    return QUrl(BuildSetting::value(name, compiled));
}

}  // namespace

PstFlickr::PstFlickr(QObject* parent) : PstOAuthSharer(parent) {
    setConsumerKey(BuildSetting::value("PELMORA_FLICKR_API_KEY", PELMORA_FLICKR_API_KEY));
    setSecretKey(BuildSetting::value("PELMORA_FLICKR_SECRET", PELMORA_FLICKR_SECRET));
    setAuthorizeCallbackURL(setting("PELMORA_FLICKR_CALLBACK_URL", PELMORA_FLICKR_CALLBACK_URL));
    setHosts(setting("PELMORA_FLICKR_API_HOST", PELMORA_FLICKR_API_HOST),
             setting("PELMORA_FLICKR_WEB_HOST", PELMORA_FLICKR_WEB_HOST));
}

void PstFlickr::setHosts(const QUrl& apiHost, const QUrl& webHost) {
    setHost(apiHost);
    // The path is absolute, so any path on webHost is replaced and only its scheme, host and port
    // carry over.
    setAuthorizeURL(webHost.resolved(QUrl(QStringLiteral("/services/auth/"))));
}

FlickrURLGenerate PstFlickr::generator(const QString& method, int requestType,
                                       int resultType) const {
    // Before sign-in m_token is empty, so the call carries no auth_token. An empty key or secret
    // stops the program inside FlickrURLGenerate.
    return FlickrURLGenerate(method, consumerKey(), secretKey(), m_token, requestType, resultType);
}

FlickrURLRequest PstFlickr::restCall(FlickrURLGenerate call) const {
    // The query is already percent-encoded, so it is appended to the encoded endpoint and parsed
    // strictly rather than being encoded again.
    const QByteArray endpoint = apiURL(QStringLiteral("/services/rest/")).toEncoded();
    return FlickrURLRequest(
        QUrl::fromEncoded(endpoint + '?' + call.getStringWithBoundary({}), QUrl::StrictMode));
}

// --- Sign-in ---

void PstFlickr::promptAuthorization() {
    // No OAuth request token is fetched; prompting goes straight to the frob request.
    tokenRequest();
}

void PstFlickr::signInCall(const QString& method, const QString& frob, SignInStep step,
                           std::function<void(const QString&)> transportFailed) {
    FlickrURLGenerate call =
        generator(method, FlickrURLGenerate::kRequestQuery, FlickrURLGenerate::kResultJSON);
    // getFrob passes no frob and getToken passes m_frob. An empty frob is never sent as a
    // parameter.
    if (!frob.isEmpty()) {
        call.setParameterNameWithValue(QStringLiteral("frob"), frob);
    }
    fetcher()->fetchDataWithRequest(
        restCall(std::move(call)),
        [this, step = std::move(step)](const PstOAuthTicket& ticket, const QByteArray& body) {
            // Hidden on every HTTP answer, successful or not, before the body is parsed. Transfer
            // failures take the other callback.
            hideActivity();
            const FlickrAnswer answer = FlickrAnswer::fromJson(body);
            // The service's own refusal ends the sign-in with its message, nothing more.
            if (ticket.didSucceed && answer.failed) {
                tokenRequestTicketDidFailWithError(answer.message);
            } else {
                // When the HTTP status failed, `step` gets false along with whatever the error
                // body parsed to.
                step(ticket.didSucceed, answer);
            }
        },
        [transportFailed = std::move(transportFailed)](
            const PstOAuthTicket&, const QString& error) { transportFailed(error); });
}

void PstFlickr::tokenRequest() {
    displayActivity(QStringLiteral("Connecting..."));
    // The start is reported before the first network call, so every later failure path has a
    // started sign-in to end.
    authorizDidStart();
    signInCall(
        QStringLiteral("flickr.auth.getFrob"), {},
        [this](bool succeeded, const FlickrAnswer& answer) {
            if (!succeeded || answer.frob.isEmpty()) {
                // An answer without a frob cannot go on to the service's page.
                tokenRequestTicketDidFailWithError(
                    message(QStringLiteral("There was a problem requesting authorization from %@"),
                            sharerTitle()));
                return;
            }
            // Kept so that tokenAuthorize can put it on the service's page.
            m_frob = answer.frob;
            tokenAuthorize();
        },
        [this](const QString& error) { tokenRequestTicketDidFailWithError(error); });
}

void PstFlickr::tokenRequestTicketDidFailWithError(const QString& error) {
    hideActivity();
    authorizDidFailWithError(error);
}

void PstFlickr::tokenAuthorize() {
    // No method and no JSON format, so the page URL carries only api_key, perms, frob and api_sig,
    // plus auth_token if a token is already held.
    FlickrURLGenerate call = generator({}, FlickrURLGenerate::kRequestQuery, 0);
    call.setParameterNameWithValue(QStringLiteral("perms"), QStringLiteral("write"));
    call.setParameterNameWithValue(QStringLiteral("frob"), m_frob);
    const QUrl page = QUrl::fromEncoded(
        authorizeURL().toEncoded() + '?' + call.getStringWithBoundary({}), QUrl::StrictMode);
    // The frob the page returns replaces the stored one. If the callback has none, m_frob becomes
    // empty and getToken is sent without a frob.
    presentAuthorizeView(page, [this](const QMap<QString, QString>& params) {
        m_frob = params.value(QStringLiteral("frob"));
        tokenAccess();
    });
}

void PstFlickr::tokenAccess() {
    displayActivity(QStringLiteral("Authenticating..."));
    signInCall(
        QStringLiteral("flickr.auth.getToken"), m_frob,
        [this](bool succeeded, const FlickrAnswer& answer) {
            if (!succeeded || answer.token.isEmpty()) {
                // An answer without a token signs nobody in.
                tokenAccessTicketDidFailWithError(
                    message(QStringLiteral("There was a problem requesting access from %@"),
                            sharerTitle()));
                return;
            }
            // Set before storing, because storeAccessToken writes m_token.
            m_token = answer.token;
            if (!storeAccessToken()) {
                // storeAccessToken has already cleared m_token; clearing the frob as well leaves
                // nothing of this sign-in in memory.
                m_frob.clear();
                pstSignInNotKept(*this);
                return;
            }
            PstUser user;
            user.setUserID(answer.userID);
            user.setUserName(answer.userName);
            setUser(user);
            // The user is saved only once the token is in the store.
            userInfoSave();
            authorizDidFinish();
        },
        [this](const QString& error) { tokenAccessTicketDidFailWithError(error); });
}

// --- Token persistence ---

bool PstFlickr::restoreAccessToken() {
    // A token already in memory wins over the store.
    if (!m_token.isEmpty()) {
        return true;
    }
    // A missing key reads as empty, so the result is false.
    m_token = getAuthValueForKey(kToken).value_or(QString());
    return !m_token.isEmpty();
}

bool PstFlickr::storeAccessToken() {
    if (!setAuthValueForKey(m_token, kToken)) {
        // Cleared so that memory never holds a token the store lacks.
        m_token.clear();
        return false;
    }
    return true;
}

void PstFlickr::deleteStoredAccessToken() {
    // The in-memory token stays; logout clears it.
    removeAuthValueForKey(kToken);
}

void PstFlickr::logout() {
    PstOAuthSharer::logout();
    m_frob.clear();
    m_token.clear();
}

// --- Sending ---

bool PstFlickr::validateItem() {
    if (!PstOAuthSharer::validateItem()) {
        return false;
    }
    // An image is uploaded with its title as the description, so an untitled image is refused
    // before anything is sent.
    if (item().shareType == PstShareType::Image && item().title.isEmpty()) {
        setLastError(localizedString(QStringLiteral("Error message to share")));
        return false;
    }
    return true;
}

bool PstFlickr::send() {
    if (!validateItem()) {
        sendDidFailWithError(lastError());
        return false;
    }
    sendDidStart();
    // The start is already reported, so a non-image item ends as a failed send with an empty
    // error.
    if (item().shareType != PstShareType::Image) {
        sendDidFailWithError({});
        return false;
    }
    sendImage();
    return true;
}

FlickrURLRequest PstFlickr::uploadRequest(const QByteArray& jpeg) const {
    FlickrURLRequest request(apiURL(QStringLiteral("/services/upload/")), QStringLiteral("POST"));
    request.setValueForHTTPHeaderField(PstMultipartBody::contentType(), "Content-Type");
    // No method; the token comes from m_token and the description is the item's title.
    FlickrURLGenerate call = generator({}, FlickrURLGenerate::kRequestMultipart, 0);
    call.setParameterNameWithValue(QStringLiteral("description"), item().title);
    const QByteArray boundary = PstMultipartBody::kBoundary;
    QByteArray body = call.getStringWithBoundary(QString::fromLatin1(boundary));
    // Reserves room for the picture plus the fixed part lines and the closing delimiter, so that
    // the appends below need not grow the buffer.
    body.reserve(body.size() + jpeg.size() + 256);
    body += "--" + boundary + "\r\n";
    body += "Content-disposition: form-data; name=\"photo\"; filename=\"image.jpg\"\r\n";
    body += "Content-Type: image/jpeg\r\n\r\n";
    body += jpeg;
    // The closing "--boundary--" line ends the body that the generator's text started.
    body += "\r\n--" + boundary + "--\r\n";
    // Set after the body is complete, so the length counts the picture and every boundary line.
    request.setValueForHTTPHeaderField(QByteArray::number(body.size()), "Content-Length");
    request.setHTTPBody(body);
    return request;
}

void PstFlickr::sendImage() {
    // The picture is reduced to JPEG with kPictureLimitBytes passed as its limit before the
    // request is built.
    m_sendFetcher.fetchDataWithRequest(
        uploadRequest(PstJpegReducer::jpegDataForImage(item().image, kPictureLimitBytes)),
        [this](const PstOAuthTicket& ticket, const QByteArray& body) {
            if (ticket.didSucceed) {
                sendDidFinish();
            } else {
                // The error text is built from the HTTP status and the answer body.
                sendDidFailWithError(PstFailedPost::errorText(ticket.status, body));
            }
        },
        [this](const PstOAuthTicket&, const QString& error) { sendDidFailWithError(error); });
}

// --- Friends ---

void PstFlickr::requestUserFriends() {
    FlickrURLGenerate call =
        generator(QStringLiteral("flickr.contacts.getList"), FlickrURLGenerate::kRequestQuery,
                  FlickrURLGenerate::kResultJSON);
    // Computed once and shared by the HTTP and transfer failure paths.
    const QString problem =
        message(QStringLiteral("There was a problem getting your friends from %@"), sharerTitle());
    m_friendsFetcher.fetchDataWithRequest(
        restCall(std::move(call)),
        [this, problem](const PstOAuthTicket& ticket, const QByteArray& body) {
            const FlickrAnswer answer = FlickrAnswer::fromJson(body);
            // An HTTP failure reports the generic message even when the body parsed; a "fail"
            // answer on success reports the service's own message.
            if (!ticket.didSucceed) {
                requestUserFriendsDidFailWithError(problem);
            } else if (answer.failed) {
                requestUserFriendsDidFailWithError(answer.message);
            } else {
                requestUserFriendsFinish(QVariant(answer.contacts));
            }
        },
        [this, problem](const PstOAuthTicket&, const QString&) {
            requestUserFriendsDidFailWithError(problem);
        });
}
