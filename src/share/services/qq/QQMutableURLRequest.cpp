/*
 * Builds one OAuth 1.0 HMAC-SHA1 request for the Tencent service. The constructor fixes the
 * timestamp and nonce, callers add parameters, and prepare signs once. prepare then places the
 * OAuth fields in the GET query, or after the form body for a plain POST. For an upload it places
 * them nowhere, and the caller reads them back to build its own body. request() prepares and wraps
 * the result with signing turned off.
 */
#include "share/services/qq/QQMutableURLRequest.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>

namespace {

QString encoded(const QString& text) {
    return PstOAuthRequest::percentEncode(text);
}

}  // namespace

QQMutableURLRequest::QQMutableURLRequest(const QUrl& url, PstOAuthConsumer consumer,
                                         PstOAuthToken token, const QString& method)
    : m_url(url),
      m_method(method),
      m_consumer(std::move(consumer)),
      m_token(std::move(token)),
      m_timestamp(_generateTimestamp()),
      m_nonce(_generateNonce()) {}

QString QQMutableURLRequest::_generateTimestamp() {
    return QString::number(QDateTime::currentSecsSinceEpoch());
}

// The nonce lies from kNonceBase up to kNonceBase + kNonceRange - 1.
QString QQMutableURLRequest::_generateNonce() {
    // The system's random source: two requests of one second must not share a nonce.
    return QString::number(QRandomGenerator::system()->generate() % kNonceRange + kNonceBase);
}

void QQMutableURLRequest::prepare() {
    // Signing happens once, so parameters set after the first prepare or request() change neither
    // the signature nor the output.
    if (m_prepared) {
        return;
    }
    m_prepared = true;
    const QString method = QStringLiteral("HMAC-SHA1");
    // The signature base uses the address without its query or fragment.
    const QUrl base = m_url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    PstParameterList pairs{{QStringLiteral("oauth_consumer_key"), m_consumer.key},
                           {QStringLiteral("oauth_signature_method"), method},
                           {QStringLiteral("oauth_timestamp"), m_timestamp},
                           {QStringLiteral("oauth_nonce"), m_nonce},
                           {QStringLiteral("oauth_version"), QStringLiteral("1.0")}};
    // Sign-in's first step has an empty token, so oauth_token is neither signed nor sent.
    if (!m_token.isEmpty()) {
        pairs.append({QStringLiteral("oauth_token"), m_token.key});
    }
    // Extra OAuth parameters and ordinary parameters are all signed, though a GET carries only the
    // extra ones in its address.
    pairs.append(m_extraOAuthParameters);
    pairs.append(m_parameters);
    m_signature = PstOAuthRequest::hmacSha1Signature(
        PstOAuthRequest::signatureBaseString(m_method, base, pairs), m_consumer.secret,
        m_token.secret);

    const QString token =
        m_token.isEmpty() ? QString() : QStringLiteral("&oauth_token=") + encoded(m_token.key);
    const QString fields =
        QStringLiteral(
            "oauth_consumer_key=%1%2&oauth_signature_method=%3&oauth_signature=%4&"
            "oauth_timestamp=%5&oauth_nonce=%6&oauth_version=1.0")
            .arg(encoded(m_consumer.key), token, encoded(method), encoded(m_signature), m_timestamp,
                 m_nonce);
    m_preparedURL = base;
    if (m_method == QLatin1String("GET")) {
        PstParameterList extra = m_extraOAuthParameters;
        // Extra parameters come first, sorted by name with ties kept in order, then the fixed
        // fields; timestamp and nonce are digits and need no encoding.
        std::stable_sort(extra.begin(), extra.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QString query;
        for (const auto& [name, value] : extra) {
            query += encoded(name) + QLatin1Char('=') + encoded(value) + QLatin1Char('&');
        }
        m_preparedURL = QUrl(base.toString(QUrl::FullyEncoded) + QLatin1Char('?') + query + fields);
    } else if (m_method == QLatin1String("POST") && !m_bUpload) {
        QString form;
        for (const auto& [name, value] : m_parameters) {
            form += (form.isEmpty() ? QString() : QStringLiteral("&")) + encoded(name) +
                    QLatin1Char('=') + encoded(value);
        }
        // The form keeps the parameters' own order, then "&" and the fixed fields; percent-encoded
        // text is ASCII, so the Latin-1 conversion keeps it exactly.
        m_preparedBody = (form + QLatin1Char('&') + fields).toLatin1();
    }
}

PstOAuthRequest QQMutableURLRequest::request() {
    prepare();
    PstOAuthRequest request(m_preparedURL, m_consumer, m_token);
    request.setHTTPMethod(m_method);
    if (m_method == QLatin1String("POST") && !m_bUpload) {
        request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
        request.setHTTPBody(m_preparedBody);
    }
    // Signed here, its fields placed here: the request adds no Authorization header.
    request.setSigning(PstOAuthRequest::Signing::None);
    return request;
}
