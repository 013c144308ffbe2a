#include "share/services/SocialClient.h"

#include <QUrlQuery>

#include "share/services/Pst.h"
#include "share/services/PstOAuthView.h"
#include "share/transport/PstOAuthFetcher.h"

namespace {

// What a token that never expires is given as its date.
const QDateTime kDistantFuture = QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);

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
            sessionDidNotLogin(false);
        },
        [this] {
            Pst::currentHelper().hideCurrentViewController(true);
            sessionDidNotLogin(true);
        });
    if (!Pst::currentHelper().showViewController(view)) {
        sessionDidNotLogin(false);
    }
}

void SocialClient::authorizeViewDidFinish(const QMap<QString, QString>& params) {
    const QString token = params.value(QStringLiteral("access_token"));
    if (token.isEmpty()) {
        sessionDidNotLogin(params.value(QStringLiteral("error")) == QLatin1String("access_denied"));
        return;
    }
    bool number = false;
    const qint64 seconds = params.value(QStringLiteral("expires_in")).toLongLong(&number);
    m_accessToken = token;
    m_expirationDate =
        !number || seconds <= 0 ? kDistantFuture : QDateTime::currentDateTimeUtc().addSecs(seconds);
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
