/*
 * Implements the client-library sharer's session, sign-in, sending and friend lookup on top of the
 * subclass's hooks. Three QPointer fields each hold at most one running request. hold cancels the
 * previous request and schedules its deletion. The request callbacks route an answer by comparing
 * the request with those fields, so an answer from a replaced request matches none and is dropped.
 * Sign-in runs authorizeClient, then clientDidLogin asks for the user info. It is reported
 * finished only when that answer yields a user and the token is stored.
 */
#include "share/services/PstClientSharer.h"

#include <cmath>

#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "share/services/PstSignInNotKept.h"
#include "shell/widgets/PstActivityIndicator.h"

using namespace platform;

namespace {

// Localizes the format and puts the title in place of each %@; with no title the placeholder is
// simply removed.
QString message(const QString& format, const QString& title = {}) {
    return localizedString(format).replace(QStringLiteral("%@"), title);
}

void hideActivity() {
    if (PstActivityIndicator* indicator = PstActivityIndicator::existingIndicator()) {
        indicator->hide();
    }
}

}  // namespace

PstClientSharer::PstClientSharer(QObject* parent) : PstSharer(parent) {}

// Passing nullptr through hold cancels each request still held and schedules its deletion.
PstClientSharer::~PstClientSharer() {
    for (QPointer<SocialRequest>* field :
         {&m_userInfoRequest, &m_uploadImgRequest, &m_appFriendsRequest}) {
        hold(*field, nullptr);
    }
}

void PstClientSharer::hold(QPointer<SocialRequest>& field, SocialRequest* request) {
    // Holding the same request again leaves it running; a field whose request is already gone
    // reads as null and is skipped.
    if (SocialRequest* held = field; held && held != request) {
        held->cancel();
        held->deleteLater();
    }
    field = request;
}

// --- The session ---

bool PstClientSharer::isAuthorized() {
    // The first call makes the client and tries the stored session; later calls only check the
    // client's session.
    if (!m_client) {
        m_client = makeClient();
        return resume();
    }
    return isConnected();
}

bool PstClientSharer::isConnected() const {
    return m_client && m_client->isSessionValid();
}

bool PstClientSharer::resume() {
    UserDefaults& defaults = UserDefaults::standard();
    // A token an older version kept in the user defaults moves to the secret store; it is never
    // left there, even when the secret store does not take it.
    const QString legacy = defaults.stringForKey(accessTokenName());
    if (!legacy.isEmpty()) {
        (void)setAuthValueForKey(legacy, accessTokenName());
        defaults.removeObjectForKey(accessTokenName());
        (void)defaults.synchronize();
    }
    const std::optional<QString> token = getAuthValueForKey(accessTokenName());
    const QDateTime date = defaults.objectForKey(expirationDateName()).toDateTime();
    // A missing or empty token, or an unreadable date, means no stored session, and the client is
    // left untouched.
    if (!token || token->isEmpty() || !date.isValid()) {
        return false;
    }
    m_client->setAccessToken(*token);
    m_client->setExpirationDate(date);
    // A restored session whose date has passed still reads as not connected here.
    return isConnected();
}

bool PstClientSharer::storeSession() {
    if (!m_client) {
        return false;
    }
    // The token is written first; the date goes to the user defaults only after the secret store
    // took the token.
    if (!setAuthValueForKey(m_client->accessToken(), accessTokenName())) {
        // A session held only in memory would read as signed in until the next start.
        m_client->setAccessToken({});
        m_client->setExpirationDate({});
        return false;
    }
    UserDefaults::standard().setObjectForKey(m_client->expirationDate(), expirationDateName());
    (void)UserDefaults::standard().synchronize();
    return true;
}

void PstClientSharer::removeStoredSession() {
    removeAuthValueForKey(accessTokenName());
    UserDefaults& defaults = UserDefaults::standard();
    defaults.removeObjectForKey(accessTokenName());
    defaults.removeObjectForKey(expirationDateName());
    (void)defaults.synchronize();
}

std::optional<PstUser> PstClientSharer::userFromRecord(const QVariantMap& record,
                                                       const QString& idKey) {
    const QVariant id = record.value(idKey);
    QString text;
    // For example, an id of 1234567890123.0 becomes "1234567890123", while 1.5 stays "1.5" through
    // the 17-digit 'g' form; magnitudes of 1e15 or more also take the 'g' form.
    if (id.typeId() == QMetaType::Double) {
        // JSON numbers may come as doubles: whole ones are written without fraction or exponent.
        const double number = id.toDouble();
        text = std::abs(number) < 1e15 && number == std::floor(number)
                   ? QString::number(static_cast<qint64>(number))
                   : QString::number(number, 'g', 17);
    } else if (id.typeId() == QMetaType::QString || id.typeId() == QMetaType::LongLong ||
               id.typeId() == QMetaType::Int) {
        text = id.toString();
    }
    // Any other type, such as a boolean or a map, and an empty string id both give no user.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    PstUser user;
    user.setUserID(text);
    user.setUserName(record.value(QStringLiteral("name")).toString());
    return user;
}

// --- Sign-in ---

void PstClientSharer::authorizationFormShow() {
    // The client is made here if isAuthorized never ran; authorizDidStart is reported right after
    // the client's sign-in begins.
    if (!m_client) {
        m_client = makeClient();
    }
    authorizeClient();
    authorizDidStart();
}

void PstClientSharer::clientDidLogin() {
    requestUserInfo();
}

// A cancelled sign-in and a failed one are reported differently; the failure carries no error
// text.
void PstClientSharer::clientDidNotLogin(bool cancelled) {
    if (cancelled) {
        authorizDidCancel();
    } else {
        authorizDidFailWithError({});
    }
}

void PstClientSharer::requestUserInfo() {
    PstActivityIndicator::currentIndicator()->displayActivity(
        message(QStringLiteral("Verifying user...")));
    // Replaces any user-info request still running; its answer comes to requestDidLoad or
    // requestDidFailWithError.
    hold(m_userInfoRequest, startUserInfoRequest());
}

void PstClientSharer::logout() {
    if (isConnected()) {
        // The client's own report of it is not passed on: the sharer reports the logout once.
        logoutClient();
    } else if (m_client) {
        // Without a live session the token and date are cleared directly, since logoutClient is
        // not called.
        m_client->setAccessToken({});
        m_client->setExpirationDate({});
    }
    // The stored session and the user info are removed in every case, and the logout is reported
    // once.
    removeStoredSession();
    userInfoClean();
    sharerDidLogout();
}

// --- Sending ---

bool PstClientSharer::validateItem() {
    if (!PstSharer::validateItem()) {
        return false;
    }
    // Runs after the base checks; an empty title is refused only for the kinds the subclass marks
    // as needing one.
    if (titleRequired(item().shareType) && item().title.isEmpty()) {
        setLastError(message(QStringLiteral("Error message to share")));
        return false;
    }
    return true;
}

bool PstClientSharer::send() {
    if (!validateItem()) {
        sendDidFailWithError(lastError());
        return false;
    }
    SocialRequest* request = nullptr;
    // Images always go through the upload request; text is sent only when canShareText allows it
    // and the subclass makes a request.
    if (item().shareType == PstShareType::Image) {
        sendDidStart();
        request = startUploadRequest();
    } else if (item().shareType == PstShareType::Text && canShareText()) {
        sendDidStart();
        request = startTextRequest();
    }
    if (!request) {
        // Every share ends in one outcome: a kind this service takes no part in fails.
        sendDidFailWithError({});
        return false;
    }
    // Image and text sends share one field, so a new send drops an earlier one still running.
    hold(m_uploadImgRequest, request);
    return true;
}

// --- Friends ---

void PstClientSharer::requestUserFriends() {
    // Friends may be asked for before any sign-in check, so the client is made here if needed.
    if (!m_client) {
        m_client = makeClient();
    }
    hold(m_appFriendsRequest, startFriendsRequest());
}

// --- Answers ---

void PstClientSharer::requestDidLoad(SocialRequest* request, const QVariant& result) {
    if (request == m_userInfoRequest) {
        hold(m_userInfoRequest, nullptr);
        const std::optional<PstUser> user = userFromAnswer(result);
        // A user-info answer without a usable user signs out and fails the sign-in with the
        // service's title in the message.
        if (!user) {
            hideActivity();
            logout();
            authorizDidFailWithError(
                message(QStringLiteral("There was a problem verifying credentials from %@"),
                        sharerTitle()));
            return;
        }
        hideActivity();
        // When the token cannot be kept, storeSession has already dropped the client's session.
        // The sign-in then goes to pstSignInNotKept, and neither the user nor the finish is
        // reported.
        if (!storeSession()) {
            pstSignInNotKept(*this);
            return;
        }
        // The order matters: the session is stored, then the user is set and its info saved, and
        // only then is authorizDidFinish reported.
        setUser(user);
        userInfoSave();
        authorizDidFinish();
    } else if (request == m_uploadImgRequest) {
        hold(m_uploadImgRequest, nullptr);
        sendDidFinish();
    } else if (request == m_appFriendsRequest) {
        hold(m_appFriendsRequest, nullptr);
        // Only a list answer counts as friends; any other shape is reported as a failure with a
        // localized message.
        if (result.typeId() == QMetaType::QVariantList) {
            requestUserFriendsFinish(result);
        } else {
            requestUserFriendsDidFailWithError(message(
                QStringLiteral("There was a problem getting your friends from %@"), sharerTitle()));
        }
    }
}

void PstClientSharer::requestDidFailWithError(SocialRequest* request, const QString& error) {
    // A failed user-info request undoes the sign-in through logout, so sharerDidLogout is reported
    // as well as the sign-in failure.
    if (request == m_userInfoRequest) {
        hold(m_userInfoRequest, nullptr);
        hideActivity();
        logout();
        authorizDidFailWithError(error);
    } else if (request == m_uploadImgRequest) {
        hold(m_uploadImgRequest, nullptr);
        sendDidFailWithError(error);
    } else if (request == m_appFriendsRequest) {
        hold(m_appFriendsRequest, nullptr);
        requestUserFriendsDidFailWithError(error);
    }
}
