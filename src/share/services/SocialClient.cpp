#include "share/services/SocialClient.h"

#include <QRandomGenerator>
#include <QUrlQuery>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/core/ConstantTime.h"
#include "share/services/Pst.h"
#include "share/services/PstOAuthView.h"
#include "share/transport/PstOAuthFetcher.h"

namespace {

// What a token that never expires is given as its date.
const QDateTime kDistantFuture = QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);

// 128 bits from the system's generator, written URL-safe.
QString newState() {
    std::array<quint32, 4> bits{};
    QRandomGenerator::system()->generate(bits.begin(), bits.end());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bits.data()), sizeof(bits))
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Whether the callback gave back the state this sign-in sent.
bool sameState(const QString& given, const QString& expected) {
    return !expected.isEmpty() && platform::constantTimeEqual(given.toUtf8(), expected.toUtf8());
}

// The date a token given for `expiresIn` seconds ends: "0" never; an invalid date for anything
// but a count of seconds (absent, empty, negative, a word), which no session can be made of.
QDateTime expirationFor(const QString& expiresIn) {
    constexpr qsizetype kMaxDigits = 10;  // some three centuries
    if (expiresIn.isEmpty() || expiresIn.size() > kMaxDigits ||
        !std::all_of(expiresIn.begin(), expiresIn.end(),
                     [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return {};
    }
    const qint64 seconds = expiresIn.toLongLong();
    return seconds == 0 ? kDistantFuture : QDateTime::currentDateTimeUtc().addSecs(seconds);
}

}  // namespace

SocialClient::SocialClient(const QString& clientId, const QUrl& dialogURL, const QUrl& callbackURL,
                           QObject* parent)
    : QObject(parent), m_clientId(clientId), m_dialogURL(dialogURL), m_callbackURL(callbackURL) {}

bool SocialClient::isSessionValid() const {
    return !m_accessToken.isEmpty() && m_expirationDate.isValid() &&
           m_expirationDate > QDateTime::currentDateTimeUtc();
}

PstOAuthView* SocialClient::authorizeView() const {
    return m_authorizeView;
}

void SocialClient::authorize(const QStringList& permissions) {
    QUrl url = m_dialogURL;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), m_clientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), m_callbackURL.toString());
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("token"));
    query.addQueryItem(QStringLiteral("display"), QStringLiteral("touch"));
    query.addQueryItem(QStringLiteral("scope"), permissions.join(QLatin1Char(',')));
    // Only the answer to this very request may sign the user in: any page shown in the sign-in
    // view can send the browser on to the callback address, but none can know this.
    m_state = newState();
    query.addQueryItem(QStringLiteral("state"), m_state);
    url.setQuery(query);
    auto* view = new PstOAuthView(url, m_callbackURL);
    m_authorizeView = view;
    view->setHandlers(
        [this](const QMap<QString, QString>& params) {
            Pst::currentHelper().hideCurrentViewController(true);
            authorizeViewDidFinish(params);
        },
        [this](const QString&) {
            Pst::currentHelper().hideCurrentViewController(true);
            m_state.clear();  // a sign-in that ended takes no answer
            sessionDidNotLogin(false);
        },
        [this] {
            Pst::currentHelper().hideCurrentViewController(true);
            m_state.clear();
            sessionDidNotLogin(true);
        });
    if (!Pst::currentHelper().showViewController(view)) {
        sessionDidNotLogin(false);
    }
}

void SocialClient::authorizeViewDidFinish(const QMap<QString, QString>& params) {
    const QString expected = std::exchange(m_state, QString());
    if (!sameState(params.value(QStringLiteral("state")), expected)) {
        sessionDidNotLogin(false);
        return;
    }
    const QString token = params.value(QStringLiteral("access_token"));
    if (token.isEmpty()) {
        sessionDidNotLogin(params.value(QStringLiteral("error")) == QLatin1String("access_denied"));
        return;
    }
    const QDateTime expiration = expirationFor(params.value(QStringLiteral("expires_in")));
    if (!expiration.isValid()) {
        sessionDidNotLogin(false);
        return;
    }
    m_accessToken = token;
    m_expirationDate = expiration;
    sessionDidLogin();
}

void SocialClient::logoutSession() {
    m_accessToken.clear();
    m_expirationDate = {};
    // The next sign-in asks for the service password again.
    PstOAuthFetcher::deleteCookiesForURL(m_dialogURL);
    sessionDidLogout();
}

SocialRequest* SocialClient::makeRequest(const QUrl& url, const QByteArray& httpMethod,
                                         SocialParams params, RequestDelegate* delegate) {
    params.append({QStringLiteral("access_token"), m_accessToken});
    return new SocialRequest(url, httpMethod, std::move(params), delegate, this);
}
