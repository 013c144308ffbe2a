/*
 * Runs the OAuth 1.0a sign-in as a chain of requests on one fetcher. tokenRequest posts for a
 * request token, and tokenAuthorize shows the service page through presentAuthorizeView.
 * tokenAccessRefresh then exchanges the request token (on refresh, the access token), and
 * requestUserInfo verifies the user before anything is stored. Each step's success handler starts
 * the next one; each failure path hides the activity, logs out and reports the sign-in's failure.
 * The consumer, both tokens, the signature method and the authorise query are members that all
 * steps share, and logout clears them together with the kept token and the user file.
 */
#include "share/services/PstOAuthSharer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "platform/core/Bundle.h"
#include "share/services/Pst.h"
#include "share/services/PstOAuthView.h"
#include "share/services/PstSignInNotKept.h"
#include "shell/widgets/PstActivityIndicator.h"

using namespace platform;

namespace {

// The three store keys of the access token; storeAccessToken, restoreAccessToken and
// deleteStoredAccessToken must all use the same ones.
const QString kAccessKey = QStringLiteral("accessKey");
const QString kAccessSecret = QStringLiteral("accessSecret");
const QString kSessionHandle = QStringLiteral("sessionHandle");

// Localises the format and puts the title in place of every "%@". With no title the placeholder
// becomes empty, so "Connecting..." passes through unchanged while "...from %@" gets the sharer's
// title.
QString message(const QString& format, const QString& title = {}) {
    return localizedString(format).replace(QStringLiteral("%@"), title);
}

}  // namespace

PstOAuthSharer::PstOAuthSharer(QObject* parent) : PstSharer(parent) {}

// Goes through displaySignInActivity so that, while the login form sends, the indicator leaves the
// form's bar and its Cancel button usable.
void PstOAuthSharer::displayActivity(const QString& text) {
    displaySignInActivity(message(text));
}

// Hides only an indicator that already exists and never creates one, which is why it can be
// static.
void PstOAuthSharer::hideActivity() {
    if (PstActivityIndicator* indicator = PstActivityIndicator::existingIndicator()) {
        indicator->hide();
    }
}

// When no consumer is set (logout resets it), one is built from the current keys, so a signed
// request always carries a consumer.
PstOAuthRequest PstOAuthSharer::signedRequest(const QUrl& url, const QString& method) const {
    PstOAuthRequest request(url, m_consumer.value_or(PstOAuthConsumer{m_consumerKey, m_secretKey}),
                            m_accessToken, {}, m_signatureProvider);
    request.setHTTPMethod(method);
    return request;
}

// Out of line: the header only declares the view, so that its includers need not know it.
PstOAuthView* PstOAuthSharer::authorizeView() const {
    return m_authorizeView;
}

void PstOAuthSharer::promptAuthorization() {
    tokenRequest();
}

// Authorised here means an access token is in memory or can be read back from the store; the
// service itself is not asked.
bool PstOAuthSharer::isAuthorized() {
    return restoreAccessToken();
}

// Cancels whichever sign-in step is out on the shared fetcher.
void PstOAuthSharer::cancelSignInRequest() {
    m_fetcher.cancel();
}

// --- Sign-in ---

void PstOAuthSharer::tokenRequest() {
    displayActivity(QStringLiteral("Connecting..."));
    authorizDidStart();
    // The request-token step is signed with the consumer alone, since no token exists yet.
    PstOAuthRequest request(m_requestURL, PstOAuthConsumer{m_consumerKey, m_secretKey}, {}, {},
                            m_signatureProvider);
    request.setHTTPMethod(QStringLiteral("POST"));
    // The subclass hook runs last, so it sees the method already set and may still change it.
    tokenRequestModifyRequest(request);
    // A sign-in sent from the login form belongs to that form: once Cancel gave it up (or the form
    // was sent anew), its answer finishes nothing, as in the later steps.
    const QPointer<PstFormController> sent = sendingForm();
    const auto givenUp = [this, sent, fromForm = !sent.isNull()] {
        return fromForm && (sent.isNull() || sendingForm() != sent);
    };
    m_fetcher.fetchDataWithRequest(
        std::move(request),
        [this, givenUp](const PstOAuthTicket& ticket, const QByteArray& body) {
            if (givenUp()) {
                return;
            }
            // A ticket that arrives but did not succeed is reported with the sharer's own message;
            // the error handler below passes on the fetcher's error text instead.
            if (!ticket.didSucceed) {
                tokenRequestTicketDidFailWithError(
                    message(QStringLiteral("There was a problem requesting authorization from %@"),
                            sharerTitle()));
                return;
            }
            // The activity is hidden before the authorisation page shows, because the user acts on
            // that page next.
            hideActivity();
            // The request token is kept for tokenAuthorizePageURL and for the non-refresh access
            // step that signs with it.
            m_requestToken = PstOAuthToken::fromResponseBody(body);
            tokenAuthorize();
        },
        [this, givenUp](const PstOAuthTicket&, const QString& error) {
            if (!givenUp()) {
                tokenRequestTicketDidFailWithError(error);
            }
        });
}

void PstOAuthSharer::tokenRequestTicketDidFailWithError(const QString& error) {
    // Logging out first clears the tokens and stored entries, so a failed request leaves nothing
    // kept. The failure report that follows ends the form's sending through endSignIn.
    logout();
    hideActivity();
    authorizDidFailWithError(error);
}

QUrl PstOAuthSharer::tokenAuthorizePageURL() const {
    // The authorise address is used in its fully encoded form, and the token key is
    // percent-encoded before it is appended as the oauth_token query value.
    return QUrl(QStringLiteral("%1?oauth_token=%2")
                    .arg(m_authorizeURL.toString(QUrl::FullyEncoded),
                         PstOAuthRequest::percentEncode(m_requestToken.key)));
}

void PstOAuthSharer::tokenAuthorize() {
    presentAuthorizeView(tokenAuthorizePageURL(), [this](const QMap<QString, QString>& params) {
        // The callback page's query is saved before the access step, so a service's
        // tokenAccessModifyRequest can read it through authorizeResponseQueryVars().
        m_authorizeResponseQueryVars = params;
        tokenAccess();
    });
}

void PstOAuthSharer::presentAuthorizeView(
    const QUrl& url, std::function<void(const QMap<QString, QString>&)> allowed) {
    // The view is created without a parent and is held only through a QPointer, so authorizeView()
    // gives null once the view is gone.
    auto* view = new PstOAuthView(url, m_authorizeCallbackURL);
    m_authorizeView = view;
    view->setHandlers(
        [allowed = std::move(allowed)](const QMap<QString, QString>& params) {
            Pst::currentHelper().hideCurrentViewController(true);
            allowed(params);
        },
        [this](const QString& error) {
            Pst::currentHelper().hideCurrentViewController(true);
            // An empty error from the web view becomes the generic authorising message.
            authorizDidFailWithError(
                error.isEmpty() ? message(QStringLiteral("There was an error while authorizing"))
                                : error);
        },
        [this] {
            Pst::currentHelper().hideCurrentViewController(true);
            authorizDidCancel();
        });
    Pst::currentHelper().showViewController(view);
}

void PstOAuthSharer::tokenAccessRefresh(bool refresh) {
    // A refresh (from refreshToken) shows no activity and signs with the current access token; a
    // first sign-in signs with the request token from tokenRequest.
    if (!refresh) {
        displayActivity(QStringLiteral("Authenticating..."));
    }
    PstOAuthRequest request(m_accessURL, PstOAuthConsumer{m_consumerKey, m_secretKey},
                            refresh ? m_accessToken : m_requestToken, {}, m_signatureProvider);
    request.setHTTPMethod(QStringLiteral("POST"));
    tokenAccessModifyRequest(request);
    m_fetcher.fetchDataWithRequest(
        std::move(request),
        [this](const PstOAuthTicket& ticket, const QByteArray& body) {
            // Refusals go through the virtual tokenAccessTicketDidFail, so a service can read the
            // ticket's status before the common failure path.
            if (!ticket.didSucceed) {
                tokenAccessTicketDidFail(
                    ticket, message(QStringLiteral("There was a problem requesting access from %@"),
                                    sharerTitle()));
                return;
            }
            // The new access token lives only in memory until requestUserInfo has verified the
            // user and stored it.
            m_accessToken = PstOAuthToken::fromResponseBody(body);
            requestUserInfo();
        },
        [this](const PstOAuthTicket& ticket, const QString& error) {
            tokenAccessTicketDidFail(ticket, error);
        });
}

void PstOAuthSharer::tokenAccessTicketDidFailWithError(const QString& error) {
    // Same failure path as the other steps, but an empty error text becomes the generic sharing
    // message.
    hideActivity();
    logout();
    authorizDidFailWithError(
        error.isEmpty() ? message(QStringLiteral("There was an error while sharing")) : error);
}

void PstOAuthSharer::requestUserInfo() {
    displayActivity(QStringLiteral("Verifying user..."));
    // The consumer is set from the current keys, so signedRequest signs this and later requests
    // with it.
    m_consumer = PstOAuthConsumer{m_consumerKey, m_secretKey};
    PstOAuthRequest request = signedRequest(m_verifyURL, QStringLiteral("GET"));
    requestUserInfoModifyRequest(request);
    m_fetcher.fetchDataWithRequest(
        std::move(request),
        [this](const PstOAuthTicket& ticket, const QByteArray& body) {
            // A failed ticket and an answer the service's reader cannot turn into a user take the
            // same failure path.
            const std::optional<PstUser> user =
                ticket.didSucceed ? verifiedUser(body) : std::nullopt;
            if (!user) {
                requestUserInfoDidFailWithError(
                    message(QStringLiteral("There was a problem verifying credentials from %@"),
                            sharerTitle()));
                return;
            }
            hideActivity();
            // The token is stored only after verification. If storing fails, storeAccessToken has
            // already cleared the access token; the request token goes too, and pstSignInNotKept
            // clears the user and reports the failure.
            if (!storeAccessToken()) {
                m_requestToken = {};
                pstSignInNotKept(*this);
                return;
            }
            // Order matters: the user is set and written to its file, then a pending share is
            // retried (it now passes isAuthorized, since the token is in memory). Only after that
            // is the finish reported, which ends the form's sending.
            setUser(user);
            userInfoSave();
            tryPendingAction();
            authorizDidFinish();
        },
        [this](const PstOAuthTicket&, const QString&) {
            requestUserInfoDidFailWithError(
                message(QStringLiteral("There was a problem verifying credentials from %@"),
                        sharerTitle()));
        });
}

std::optional<PstUser> PstOAuthSharer::userFromVerifyAnswer(const QByteArray& body) {
    // Unparseable or non-object JSON gives an empty object, so it has no "id" and yields nullopt;
    // a missing "name" gives an empty user name.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    if (!answer.contains(QLatin1String("id"))) {
        return std::nullopt;
    }
    const QJsonValue id = answer.value(QLatin1String("id"));
    PstUser user;
    user.setUserID(textForm(id));
    user.setUserName(answer.value(QLatin1String("name")).toString());
    return user;
}

QString PstOAuthSharer::textForm(const QJsonValue& value) {
    // A string id is kept as is; anything else goes through its variant as a long long, so a JSON
    // number 1234567 becomes "1234567".
    return value.isString() ? value.toString() : QString::number(value.toVariant().toLongLong());
}

QVariant PstOAuthSharer::friendsFromAnswer(const QByteArray& body) {
    // A missing "ids" gives an invalid QVariant, which is handed on unchanged.
    return QJsonDocument::fromJson(body).object().value(QLatin1String("ids")).toVariant();
}

void PstOAuthSharer::requestUserInfoDidFailWithError(const QString& error) {
    hideActivity();
    logout();
    authorizDidFailWithError(error);
}

void PstOAuthSharer::refreshToken() {
    // The pending action is marked before the refresh request starts.
    setPendingAction(PendingAction::RefreshToken);
    tokenAccessRefresh(true);
}

// --- Token persistence ---

bool PstOAuthSharer::storeAccessToken() {
    // The && stops at the first failed write, so the secret is not written when the key fails. The
    // session handle is written only when it is non-empty, so a token without one leaves no third
    // entry.
    bool kept = keepAuthValueForKey(m_accessToken.key, kAccessKey) &&
                keepAuthValueForKey(m_accessToken.secret, kAccessSecret);
    if (kept && !m_accessToken.sessionHandle.isEmpty()) {
        kept = keepAuthValueForKey(m_accessToken.sessionHandle, kSessionHandle);
    }
    if (!kept) {
        // All or nothing: a half-kept token would read as signed in with a wrong secret, and
        // one held only in memory would read as signed in until the next start.
        deleteStoredAccessToken();
        m_accessToken = {};
    }
    return kept;
}

bool PstOAuthSharer::restoreAccessToken() {
    // The consumer is set even when the token is already in memory, so signedRequest after
    // isAuthorized always uses the current keys.
    m_consumer = PstOAuthConsumer{m_consumerKey, m_secretKey};
    if (!m_accessToken.isEmpty()) {
        return true;
    }
    const std::optional<QString> key = getAuthValueForKey(kAccessKey);
    const std::optional<QString> secret = getAuthValueForKey(kAccessSecret);
    if (!key || !secret) {
        return false;
    }
    // A missing session handle reads back as empty; only the key and the secret are required.
    m_accessToken =
        PstOAuthToken{*key, *secret, getAuthValueForKey(kSessionHandle).value_or(QString())};
    return true;
}

void PstOAuthSharer::deleteStoredAccessToken() {
    // All three entries are removed whether or not they exist.
    removeAuthValueForKey(kAccessKey);
    removeAuthValueForKey(kAccessSecret);
    removeAuthValueForKey(kSessionHandle);
}

void PstOAuthSharer::logout() {
    deleteStoredAccessToken();
    // Only a valid authorise address has its cookies deleted, so the next sign-in page starts
    // without this session's cookies.
    if (m_authorizeURL.isValid()) {
        PstOAuthFetcher::deleteCookiesForURL(m_authorizeURL);
    }
    m_consumer.reset();
    m_requestToken = {};
    m_accessToken = {};
    m_signatureProvider.clear();
    m_authorizeResponseQueryVars.clear();
    userInfoClean();
    setUser(std::nullopt);
    // Every failure path calls logout, so a failed sign-in is also reported as a logout.
    sharerDidLogout();
}

void PstOAuthSharer::requestUserFriends() {
    // A sharer without friends returns without reporting anything.
    if (!haveFriends()) {
        return;
    }
    PstOAuthRequest request = signedRequest(m_friendsURL, QStringLiteral("GET"));
    requestUserFriendsModifyRequest(request);
    // The failure text is built once, before the request, so both handlers share it.
    const QString failed =
        message(QStringLiteral("There was a problem getting your friends from %@"), sharerTitle());
    m_fetcher.fetchDataWithRequest(
        std::move(request),
        [this, failed](const PstOAuthTicket& ticket, const QByteArray& body) {
            if (!ticket.didSucceed) {
                requestUserFriendsDidFailWithError(failed);
                return;
            }
            requestUserFriendsFinish(friendsFromAnswer(body));
        },
        [this, failed](const PstOAuthTicket&, const QString& error) {
            // An empty fetcher error falls back to the friends message.
            requestUserFriendsDidFailWithError(error.isEmpty() ? failed : error);
        });
}
