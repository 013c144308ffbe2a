/*
 * Builds the signed parameter set of one Flickr call. The constructor seeds the sorted map with
 * the API key, the optional method and token, and the JSON format fields.
 * setParameterNameWithValue adds more parameters. getStringWithBoundary renders all of them and
 * appends the signature, which signature() recomputes on each call, so parameters set after
 * construction are still signed.
 */
#include "share/services/flickr/FlickrURLGenerate.h"

#include <QtGlobal>

#include "share/transport/MD5String.h"

FlickrURLGenerate::FlickrURLGenerate(const QString& method, const QString& apiKey,
                                     const QString& secret, const QString& token, int requestType,
                                     int resultType)
    : m_secret(secret), m_requestType(requestType) {
    // qFatal ends the process, so an object never exists without both values.
    if (apiKey.isEmpty() || secret.isEmpty()) {
        qFatal("参数不完全!!");
    }
    if (!method.isEmpty()) {
        setParameterNameWithValue(QStringLiteral("method"), method);
    }
    setParameterNameWithValue(QStringLiteral("api_key"), apiKey);
    if (!token.isEmpty()) {
        setParameterNameWithValue(QStringLiteral("auth_token"), token);
    }
    // Any other resultType, including the default 0, adds no format fields.
    if (resultType == kResultJSON) {
        setParameterNameWithValue(QStringLiteral("format"), QStringLiteral("json"));
        setParameterNameWithValue(QStringLiteral("nojsoncallback"), QStringLiteral("1"));
    }
}

void FlickrURLGenerate::setParameterNameWithValue(const QString& name, const QString& value) {
    // Names and values are kept as UTF-8 bytes, so the map's order and the hashed bytes come from
    // the same encoding.
    m_pMap[name.toUtf8()] = value.toUtf8();
}

QString FlickrURLGenerate::signature() const {
    // The secret comes first, then each name and value joined with no separator. For example,
    // secret "s" with {a:"1", b:"2"} hashes "sa1b2".
    QByteArray input = m_secret.toUtf8();
    for (const auto& [name, value] : m_pMap) {
        input += name + value;
    }
    return MD5String(QString::fromUtf8(input));
}

QByteArray FlickrURLGenerate::getStringWithBoundary(const QString& boundary) const {
    const QByteArray sig = signature().toLatin1();
    QByteArray text;
    if (m_requestType == kRequestQuery) {
        for (const auto& [name, value] : m_pMap) {
            // Each pair ends with '&' so that api_sig can follow directly. For example, {a:"x y"}
            // renders "a=x%20y&api_sig=…".
            text += name.toPercentEncoding() + '=' + value.toPercentEncoding() + '&';
        }
        return text + "api_sig=" + sig;
    }
    if (m_requestType != kRequestMultipart) {
        return {};
    }
    if (boundary.isEmpty()) {
        qFatal("POST模式必须传入boundary");
    }
    // Every part, the signature's included, opens with this dashed boundary line. No closing
    // delimiter is written here.
    const QByteArray dashes = "--" + boundary.toUtf8() + "\r\n";
    const auto part = [&](const QByteArray& name, const QByteArray& value) {
        text += dashes + "Content-disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
                "\r\n";
    };
    for (const auto& [name, value] : m_pMap) {
        part(name, value);
    }
    // The signature part comes after every map part and is computed over the raw values.
    part("api_sig", sig);
    return text;
}
