// PstOAuthRequest: one OAuth 1.0a signed request (RFC 5849). It is made from a URL, the consumer
// (key and secret), a token (none is an empty token), an optional realm and a signature method
// (HMAC-SHA1), takes its timestamp and nonce when made, and holds extra OAuth parameters and
// request parameters (in the query of a GET, as a form-encoded body otherwise; a multipart body
// is set whole and is not signed). prepare() signs it once; a second call does nothing.
//
// The signature base string covers the method, the URL without its query, and the sorted,
// encoded pairs of the URL's query, the protocol parameters (oauth_version "1.0" included), the
// extra OAuth parameters and, unless the body is multipart, the request parameters. The
// Authorization header carries realm, consumer key, token (when not empty), method, signature,
// timestamp, nonce, version and the extra parameters sorted by name, every value
// percent-encoded as RFC 5849 requires.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QUrl>

struct PstOAuthConsumer {
    QString key;
    QString secret;
};

struct PstOAuthToken {
    QString key;
    QString secret;
    QString sessionHandle;
    bool isEmpty() const { return key.isEmpty(); }
    // The token of a form-encoded answer body ("oauth_token", "oauth_token_secret",
    // "oauth_session_handle"); an empty token when the body holds none.
    static PstOAuthToken fromResponseBody(const QByteArray& body);
};

using PstParameterList = QList<QPair<QString, QString>>;

class PstOAuthRequest {
public:
    PstOAuthRequest(const QUrl& url, PstOAuthConsumer consumer, PstOAuthToken token = {},
                    QString realm = {}, QString signatureMethod = QStringLiteral("HMAC-SHA1"));

    QUrl url() const { return m_url; }
    QString HTTPMethod() const { return m_method; }
    void setHTTPMethod(const QString& method) { m_method = method; }
    void setParameters(const PstParameterList& parameters) { m_parameters = parameters; }
    PstParameterList parameters() const { return m_parameters; }
    void addOAuthParameter(const QString& name, const QString& value) {
        m_extraOAuthParameters.append({name, value});
    }
    void setValueForHTTPHeaderField(const QByteArray& value, const QByteArray& field);
    QByteArray valueForHTTPHeaderField(const QByteArray& field) const;
    // A body set whole (multipart); the request parameters then stay out of the body.
    void setHTTPBody(const QByteArray& body) { m_body = body; }
    QString timestamp() const { return m_timestamp; }
    QString nonce() const { return m_nonce; }
    void setTimestampAndNonce(const QString& timestamp, const QString& nonce) {
        m_timestamp = timestamp;
        m_nonce = nonce;
    }

    // Whether prepare() signs: a request of a service with its own signature (or none) carries no
    // OAuth fields.
    enum class Signing { OAuth, None };
    void setSigning(Signing signing) { m_signing = signing; }

    void prepare();
    bool isPrepared() const { return m_prepared; }
    QString signature() const { return m_signature; }

    // What is sent: the request with its headers (prepared first) and its body.
    QNetworkRequest networkRequest();
    QByteArray body() const;

    // RFC 5849 section 3.6: UTF-8, everything but unreserved characters as %XX.
    static QString percentEncode(const QString& text);
    // RFC 5849 section 3.4.1: method, base URL and the normalised pairs.
    static QString signatureBaseString(const QString& method, const QUrl& url,
                                       const PstParameterList& pairs);
    static QString hmacSha1Signature(const QString& baseString, const QString& consumerSecret,
                                     const QString& tokenSecret);

private:
    bool isMultipart() const;

    QUrl m_url;
    PstOAuthConsumer m_consumer;
    PstOAuthToken m_token;
    QString m_realm;
    QString m_signatureMethod;
    QString m_method = QStringLiteral("POST");
    QString m_timestamp;
    QString m_nonce;
    PstParameterList m_parameters;
    PstParameterList m_extraOAuthParameters;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    QString m_signature;
    bool m_prepared = false;
    Signing m_signing = Signing::OAuth;
};
