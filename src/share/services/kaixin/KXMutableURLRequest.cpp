/*
 * Builds Kaixin's signed multipart POST. The constructor wraps a PstOAuthRequest with the consumer
 * and token and fixes the method to POST. createPostBody first adds the text fields as OAuth
 * parameters and prepares the request. Only then does it read back the signature, timestamp and
 * nonce, so the OAuth fields in the body match the ones that were signed. generatePostBody lays
 * out the parts and needs no request state.
 */
#include "share/services/kaixin/KXMutableURLRequest.h"

#include <QBuffer>

#include "share/transport/PstMultipartBody.h"

KXMutableURLRequest::KXMutableURLRequest(const QUrl& url, PstOAuthConsumer consumer,
                                         PstOAuthToken token)
    : m_request(url, consumer, token), m_consumer(std::move(consumer)), m_token(std::move(token)) {
    // Fixed before any signing, because the method takes part in the OAuth signature.
    m_request.setHTTPMethod(QStringLiteral("POST"));
}

QByteArray KXMutableURLRequest::createPostBody(const PstParameterList& fields,
                                               const QString& pictureName, const QImage& picture) {
    for (const auto& [name, value] : fields) {
        m_request.addOAuthParameter(name, value);
    }
    // Multipart before signing: the body's own fields are signed as OAuth parameters only.
    m_request.setValueForHTTPHeaderField(
        QByteArrayLiteral("multipart/form-data; boundary=") + kBoundary, "Content-Type");
    // Must come before the reads of signature, timestamp and nonce below, which take their values
    // from this preparation.
    m_request.prepare();
    // The text fields come first in the body, followed by the seven OAuth fields in this fixed
    // order.
    PstParameterList all = fields;
    all.append({QStringLiteral("oauth_consumer_key"), m_consumer.key});
    all.append({QStringLiteral("oauth_token"), m_token.key});
    all.append({QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")});
    all.append({QStringLiteral("oauth_signature"), m_request.signature()});
    all.append({QStringLiteral("oauth_timestamp"), m_request.timestamp()});
    all.append({QStringLiteral("oauth_nonce"), m_request.nonce()});
    all.append({QStringLiteral("oauth_version"), QStringLiteral("1.0")});
    QByteArray png;
    // A null image leaves png empty, which means no picture part is written.
    if (!picture.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    const QByteArray body = generatePostBody(all, pictureName, png);
    // Set once the body is complete, so the length covers every part.
    m_request.setValueForHTTPHeaderField(QByteArray::number(body.size()), "Content-Length");
    m_request.setHTTPBody(body);
    return body;
}

QByteArray KXMutableURLRequest::generatePostBody(const PstParameterList& fields,
                                                 const QString& pictureName,
                                                 const QByteArray& png) {
    PstMultipartBody body(kBoundary);
    for (const auto& [name, value] : fields) {
        body.addPart("Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n",
                     value.toUtf8());
    }
    // An empty PNG adds no part, even when pictureName is given.
    if (!png.isEmpty()) {
        const QByteArray name = pictureName.toUtf8();
        // The field name doubles as the file name.
        body.addPart("Content-Disposition: form-data; name=\"" + name + "\";filename=\"" + name +
                         "\"\r\nContent-Type: image/png\r\n",
                     png);
    }
    return std::move(body).data();
}
