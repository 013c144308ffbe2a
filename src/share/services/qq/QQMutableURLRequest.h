// QQMutableURLRequest: the Tencent microblog's request. The service takes the OAuth fields in
// the query or the body, never in an Authorization header, so this request signs like any OAuth
// request (RFC 5849, request parameters included) and places the fields itself:
//  - a GET carries its extra OAuth parameters (sorted by name) and the OAuth fields in its query;
//    parameters of the URL's own query are dropped;
//  - a form POST carries its parameters followed by the OAuth fields, each introduced by "&";
//  - an upload (bUpload) carries nothing more: its maker writes the fields into the multipart
//    body from theTimestamp(), theSignature() and theNonce().
// The nonce is a number from the system's random source, 123400 up to 123400 + 9876599.
#pragma once

#include "share/transport/PstOAuthRequest.h"

class QQMutableURLRequest {
public:
    static constexpr quint32 kNonceBase = 123400;
    static constexpr quint32 kNonceRange = 9876599;

    QQMutableURLRequest(const QUrl& url, PstOAuthConsumer consumer, PstOAuthToken token,
                        const QString& method);

    bool bUpload() const { return m_bUpload; }
    void setBUpload(bool upload) { m_bUpload = upload; }
    void setParameters(const PstParameterList& parameters) { m_parameters = parameters; }
    void addOAuthParameter(const QString& name, const QString& value) {
        m_extraOAuthParameters.append({name, value});
    }
    QString theTimestamp() const { return m_timestamp; }
    QString theNonce() const { return m_nonce; }
    QString theSignature() const { return m_signature; }
    PstOAuthConsumer consumer() const { return m_consumer; }
    PstOAuthToken token() const { return m_token; }

    // Signs once and places the OAuth fields; a second call does nothing.
    void prepare();
    // The request to run (prepared first): its fields placed, no Authorization header.
    PstOAuthRequest request();

    [[nodiscard]] static QString _generateTimestamp();
    [[nodiscard]] static QString _generateNonce();

private:
    QUrl m_url;
    QString m_method;
    PstOAuthConsumer m_consumer;
    PstOAuthToken m_token;
    PstParameterList m_parameters;
    PstParameterList m_extraOAuthParameters;
    QString m_timestamp;
    QString m_nonce;
    QString m_signature;
    QUrl m_preparedURL;
    QByteArray m_preparedBody;
    bool m_bUpload = false;
    bool m_prepared = false;
};
