/*
 * Builds OAuth 1.0 signed requests and the form encoding around them. The constructor fixes the
 * timestamp and nonce. prepare() runs once: it gathers the URL query, the oauth_ parameters, any
 * extra OAuth parameters and, for bodies that are not multipart, the request parameters. It signs
 * them with HMAC-SHA1 and writes the Authorization header. networkRequest() calls prepare() and
 * then builds the target URL and headers. body() picks either the caller's body or the
 * form-encoded parameters.
 */
#include "share/transport/PstOAuthRequest.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <algorithm>

namespace {

// Plus becomes a space before percent decoding, so a literal plus has to arrive as %2B. Example:
// "a+b%21" gives "a b!".
QString decodeFormComponent(QByteArray text) {
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// Empty pieces from "&&" or a trailing "&" are skipped. A piece without "=" becomes a name with an
// empty value. Only the first "=" splits, so "a=b=c" gives name a and value "b=c".
PstParameterList formPairs(const QByteArray& text) {
    PstParameterList pairs;
    for (const QByteArray& part : text.split('&')) {
        if (part.isEmpty()) {
            continue;
        }
        const qsizetype equals = part.indexOf('=');
        if (equals < 0) {
            pairs.append({decodeFormComponent(part), QString()});
        } else {
            pairs.append({decodeFormComponent(part.left(equals)),
                          decodeFormComponent(part.mid(equals + 1))});
        }
    }
    return pairs;
}

// Joins the pairs as name=value with "&", both sides percent-encoded, keeping the list's order and
// any duplicates.
QByteArray formEncoded(const PstParameterList& pairs) {
    QByteArray text;
    for (const auto& [name, value] : pairs) {
        if (!text.isEmpty()) {
            text += '&';
        }
        text += PstOAuthRequest::percentEncode(name).toLatin1() + '=' +
                PstOAuthRequest::percentEncode(value).toLatin1();
    }
    return text;
}

}  // namespace

// Names other than the three token fields are ignored, and a repeated name keeps its last value.
PstOAuthToken PstOAuthToken::fromResponseBody(const QByteArray& body) {
    PstOAuthToken token;
    for (const auto& [name, value] : formPairs(body)) {
        if (name == QLatin1String("oauth_token")) {
            token.key = value;
        } else if (name == QLatin1String("oauth_token_secret")) {
            token.secret = value;
        } else if (name == QLatin1String("oauth_session_handle")) {
            token.sessionHandle = value;
        }
    }
    return token;
}

PstOAuthRequest::PstOAuthRequest(const QUrl& url, PstOAuthConsumer consumer, PstOAuthToken token,
                                 QString realm, QString signatureMethod)
    : m_url(url),
      m_consumer(std::move(consumer)),
      m_token(std::move(token)),
      m_realm(std::move(realm)),
      m_signatureMethod(signatureMethod.isEmpty() ? QStringLiteral("HMAC-SHA1")
                                                  : std::move(signatureMethod)),
      m_timestamp(QString::number(QDateTime::currentSecsSinceEpoch())) {
    // The nonce is the first 16 hex digits of a SHA-1 over a 64-bit system random number and the
    // timestamp, so two requests in the same second still differ.
    const quint64 random = QRandomGenerator::system()->generate64();
    m_nonce = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::number(random) + m_timestamp.toLatin1(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(16));
}

// Names match regardless of case; an existing header keeps its spelling and position, and only its
// value changes.
void PstOAuthRequest::setValueForHTTPHeaderField(const QByteArray& value, const QByteArray& field) {
    for (auto& header : m_headers) {
        if (header.first.compare(field, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_headers.append({field, value});
}

QByteArray PstOAuthRequest::valueForHTTPHeaderField(const QByteArray& field) const {
    for (const auto& header : m_headers) {
        if (header.first.compare(field, Qt::CaseInsensitive) == 0) {
            return header.second;
        }
    }
    return {};
}

bool PstOAuthRequest::isMultipart() const {
    return valueForHTTPHeaderField("Content-Type").startsWith("multipart/form-data");
}

// toPercentEncoding leaves only letters, digits and "-._~" unescaped, writing upper-case hex.
// Example: "a b" becomes "a%20b".
QString PstOAuthRequest::percentEncode(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString PstOAuthRequest::signatureBaseString(const QString& method, const QUrl& url,
                                             const PstParameterList& pairs) {
    // The base URI drops the query, fragment and user info, lower-cases the scheme and host, and
    // drops port 80 on http or 443 on https.
    QUrl base = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    base.setScheme(base.scheme().toLower());
    base.setHost(base.host().toLower());
    if ((base.scheme() == QLatin1String("http") && base.port() == 80) ||
        (base.scheme() == QLatin1String("https") && base.port() == 443)) {
        base.setPort(-1);
    }
    QList<QPair<QString, QString>> encoded;
    for (const auto& [name, value] : pairs) {
        encoded.append({percentEncode(name), percentEncode(value)});
    }
    // QPair compares names first, then values, so duplicate names end up ordered by their encoded
    // values.
    std::sort(encoded.begin(), encoded.end());
    QStringList normalised;
    for (const auto& [name, value] : encoded) {
        normalised.append(name + QLatin1Char('=') + value);
    }
    // The result has the shape METHOD&encoded-base-URI&encoded-parameter-string. The joined
    // "a=1&b=2" string is percent-encoded again as a whole.
    return method.toUpper() + QLatin1Char('&') + percentEncode(base.toString(QUrl::FullyEncoded)) +
           QLatin1Char('&') + percentEncode(normalised.join(QLatin1Char('&')));
}

QString PstOAuthRequest::hmacSha1Signature(const QString& baseString, const QString& consumerSecret,
                                           const QString& tokenSecret) {
    // The key is both secrets, each percent-encoded, joined by "&". With no token secret the key
    // ends in a bare "&".
    const QByteArray key =
        (percentEncode(consumerSecret) + QLatin1Char('&') + percentEncode(tokenSecret)).toLatin1();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(baseString.toUtf8(), key, QCryptographicHash::Sha1)
            .toBase64());
}

void PstOAuthRequest::prepare() {
    // Signing happens once, so the timestamp, nonce and signature stay the same however often
    // networkRequest() is called; later changes to the parameters do not re-sign.
    if (m_prepared) {
        return;
    }
    m_prepared = true;
    // An unsigned request is still marked prepared but gets no Authorization header.
    if (m_signing == Signing::None) {
        return;
    }
    PstParameterList pairs =
        formPairs(m_url.query(QUrl::FullyEncoded).toLatin1());  // the URL's own query
    pairs.append({QStringLiteral("oauth_consumer_key"), m_consumer.key});
    pairs.append({QStringLiteral("oauth_signature_method"), m_signatureMethod});
    pairs.append({QStringLiteral("oauth_timestamp"), m_timestamp});
    pairs.append({QStringLiteral("oauth_nonce"), m_nonce});
    pairs.append({QStringLiteral("oauth_version"), QStringLiteral("1.0")});
    if (!m_token.isEmpty()) {
        pairs.append({QStringLiteral("oauth_token"), m_token.key});
    }
    pairs.append(m_extraOAuthParameters);
    // The fields of a multipart body stay out of the signature; only the query and form parameters
    // are signed.
    if (!isMultipart()) {
        pairs.append(m_parameters);
    }
    m_signature = hmacSha1Signature(signatureBaseString(m_method, m_url, pairs), m_consumer.secret,
                                    m_token.secret);

    // The header carries realm and the signature but no query or request parameters. Realm is
    // written even when it is empty.
    PstParameterList header{{QStringLiteral("realm"), m_realm},
                            {QStringLiteral("oauth_consumer_key"), m_consumer.key}};
    if (!m_token.isEmpty()) {
        header.append({QStringLiteral("oauth_token"), m_token.key});
    }
    header.append({QStringLiteral("oauth_signature_method"), m_signatureMethod});
    header.append({QStringLiteral("oauth_signature"), m_signature});
    header.append({QStringLiteral("oauth_timestamp"), m_timestamp});
    header.append({QStringLiteral("oauth_nonce"), m_nonce});
    header.append({QStringLiteral("oauth_version"), QStringLiteral("1.0")});
    PstParameterList extra = m_extraOAuthParameters;
    // Extra OAuth parameters are written sorted by name, and stable_sort keeps the given order
    // among equal names.
    std::stable_sort(extra.begin(), extra.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    header.append(extra);
    QStringList written;
    for (const auto& [name, value] : header) {
        written.append(QStringLiteral("%1=\"%2\"").arg(percentEncode(name), percentEncode(value)));
    }
    setValueForHTTPHeaderField(
        (QStringLiteral("OAuth ") + written.join(QStringLiteral(", "))).toLatin1(),
        "Authorization");
}

QNetworkRequest PstOAuthRequest::networkRequest() {
    prepare();
    QUrl target = m_url;
    // GET parameters are form-encoded and appended after the URL's existing query, joined by "&"
    // when that query is not empty.
    if (m_method == QLatin1String("GET") && !m_parameters.isEmpty()) {
        QByteArray query = m_url.query(QUrl::FullyEncoded).toLatin1();
        if (!query.isEmpty()) {
            query += '&';
        }
        query += formEncoded(m_parameters);
        target.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    }
    QNetworkRequest request(target);
    for (const auto& [field, value] : m_headers) {
        request.setRawHeader(field, value);
    }
    // Only a non-GET body built from m_parameters is labelled form-encoded. A caller-set body or a
    // multipart request gets no Content-Type added here.
    if (m_method != QLatin1String("GET") && !isMultipart() && m_body.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
    }
    return request;
}

// A GET never has a body. Otherwise a caller-set body, or a multipart request, sends m_body as it
// is, and anything else sends the form-encoded parameters, matching what networkRequest()
// labelled.
QByteArray PstOAuthRequest::body() const {
    if (m_method == QLatin1String("GET")) {
        return {};
    }
    if (!m_body.isEmpty() || isMultipart()) {
        return m_body;
    }
    return formEncoded(m_parameters);
}
