/*
 * Serves HTTP Digest authentication for one user and one realm, issuing challenges and checking
 * the Authorization headers that answer them. Nonces carry their own state: eight bytes of issue
 * time and eight random bytes, signed with an HMAC under a random key made per instance. No list
 * of issued nonces is kept, and a nonce from another instance fails its signature. check parses
 * the header and compares its fixed fields, then verifies the nonce. It then recomputes the
 * response through responseFor and compares it in constant time.
 */
#include "platform/http/DigestAuthenticator.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include "platform/core/ConstantTime.h"

namespace platform {

namespace {

// Any name other than SHA-256, in any case, hashes with MD5; check refuses unknown names before
// this is reached.
QCryptographicHash::Algorithm hashOf(const QByteArray& algorithm) {
    return algorithm.compare("SHA-256", Qt::CaseInsensitive) == 0 ? QCryptographicHash::Sha256
                                                                  : QCryptographicHash::Md5;
}

QByteArray hex(QCryptographicHash::Algorithm algorithm, const QByteArray& text) {
    return QCryptographicHash::hash(text, algorithm).toHex();
}

// The parameters of a "Digest a=b, c="d"" header; quoted values unescaped.
QHash<QByteArray, QByteArray> parseParameters(const QByteArray& text) {
    QHash<QByteArray, QByteArray> parameters;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Separators are skipped, then a key runs to '=', ',' or a space and is lower-cased, so
        // "Realm" and "realm" fill the same slot.
        while (i < n && (text[i] == ' ' || text[i] == ',' || text[i] == '\t')) {
            ++i;
        }
        const qsizetype keyStart = i;
        while (i < n && text[i] != '=' && text[i] != ',' && text[i] != ' ') {
            ++i;
        }
        const QByteArray key = text.mid(keyStart, i - keyStart).toLower();
        while (i < n && text[i] == ' ') {
            ++i;
        }
        // A key without '=' is dropped: in "stale, nonce=x" the scan stops at the comma after
        // "stale" and resumes with "nonce".
        if (i >= n || text[i] != '=') {
            continue;
        }
        ++i;
        while (i < n && text[i] == ' ') {
            ++i;
        }
        QByteArray value;
        if (i < n && text[i] == '"') {
            ++i;
            while (i < n && text[i] != '"') {
                // A backslash takes the next byte literally, so a\"b yields a"b. An unterminated
                // quote takes the rest of the text, and the ++i below steps over the closing
                // quote.
                if (text[i] == '\\' && i + 1 < n) {
                    ++i;
                }
                value.append(text[i++]);
            }
            ++i;
        } else {
            // An unquoted value runs to the next comma and is trimmed of surrounding whitespace.
            const qsizetype valueStart = i;
            while (i < n && text[i] != ',') {
                ++i;
            }
            value = text.mid(valueStart, i - valueStart).trimmed();
        }
        // A repeated key keeps its last value, since insert replaces.
        if (!key.isEmpty()) {
            parameters.insert(key, value);
        }
    }
    return parameters;
}

// Backslashes are escaped before quotes, so the backslashes added for quotes are not doubled
// again.
QByteArray quoted(const QString& text) {
    QByteArray out = text.toUtf8();
    out.replace('\\', "\\\\");
    out.replace('"', "\\\"");
    return '"' + out + '"';
}

}  // namespace

DigestAuthenticator::DigestAuthenticator(QString realm, QString user, QString password, Clock clock)
    : m_realm(std::move(realm)),
      m_user(std::move(user)),
      m_password(std::move(password)),
      m_clock(std::move(clock)) {
    // The 32-byte key lives only in this object, so nonces issued by any other instance never
    // verify here.
    m_key.resize(32);
    QRandomGenerator::system()->generate(m_key.begin(), m_key.end());
}

QString DigestAuthenticator::randomPassword(int length) {
    // The alphabet has 31 letters and digits, without i, l, o, 0 or 1; the bound excludes the
    // array's trailing NUL.
    static const char kAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < length; ++i) {
        password.append(QLatin1Char(
            kAlphabet[QRandomGenerator::system()->bounded(int(sizeof(kAlphabet) - 1))]));
    }
    return password;
}

qint64 DigestAuthenticator::nowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(m_clock().time_since_epoch()).count();
}

QByteArray DigestAuthenticator::makeNonce() const {
    // Bytes 0–7 hold the issue time in seconds, low byte first, and bytes 8–15 are random. The
    // first 16 bytes of the HMAC-SHA256 follow, making 32 bytes. Base64url without padding turns
    // those into 43 characters.
    QByteArray body(16, Qt::Uninitialized);
    const qint64 now = nowSeconds();
    for (int i = 0; i < 8; ++i) {
        body[i] = char((now >> (8 * i)) & 0xff);
    }
    QRandomGenerator::system()->generate(body.begin() + 8, body.end());
    const QByteArray signature =
        QMessageAuthenticationCode::hash(body, m_key, QCryptographicHash::Sha256).left(16);
    return (body + signature)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

DigestAuthenticator::NonceState DigestAuthenticator::checkNonce(const QByteArray& nonce) const {
    const auto decoded = QByteArray::fromBase64Encoding(
        nonce, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // Any nonce that does not decode to exactly 32 bytes is Bad before any HMAC is computed.
    if (!decoded || decoded.decoded.size() != 32) {
        return NonceState::Bad;
    }
    const QByteArray body = decoded.decoded.left(16);
    const QByteArray expected =
        QMessageAuthenticationCode::hash(body, m_key, QCryptographicHash::Sha256).left(16);
    // The signature is checked before the time is read, so an altered time yields Bad, never
    // Expired.
    if (!constantTimeEqual(decoded.decoded.mid(16), expected)) {
        return NonceState::Bad;
    }
    qint64 issued = 0;
    for (int i = 0; i < 8; ++i) {
        issued |= qint64(static_cast<unsigned char>(body[i])) << (8 * i);
    }
    // A negative age, as after the clock went back, counts as Expired just as one older than the
    // lifetime does.
    const qint64 age = nowSeconds() - issued;
    return age < 0 || age > kNonceLifetimeSeconds ? NonceState::Expired : NonceState::Good;
}

QByteArray DigestAuthenticator::responseFor(const QByteArray& algorithm, const QString& user,
                                            const QString& realm, const QString& password,
                                            const QByteArray& method, const QByteArray& uri,
                                            const QByteArray& nonce, const QByteArray& nc,
                                            const QByteArray& cnonce, const QByteArray& qop) {
    // response = H(H(user:realm:password):nonce:nc:cnonce:qop:H(method:uri)), each hash as
    // lowercase hex.
    const auto hash = hashOf(algorithm);
    const QByteArray ha1 =
        hex(hash, (user + QLatin1Char(':') + realm + QLatin1Char(':') + password).toUtf8());
    const QByteArray ha2 = hex(hash, method + ':' + uri);
    return hex(hash, ha1 + ':' + nonce + ':' + nc + ':' + cnonce + ':' + qop + ':' + ha2);
}

DigestAuthenticator::Verdict DigestAuthenticator::check(const QByteArray& authorization,
                                                        const QByteArray& method,
                                                        const QByteArray& target) const {
    if (authorization.isEmpty()) {
        return Verdict::Missing;
    }
    // Only these two casings of the scheme are accepted; mid(7) drops the seven-character prefix.
    if (!authorization.startsWith("Digest ") && !authorization.startsWith("digest ")) {
        return Verdict::Refused;
    }
    const auto p = parseParameters(authorization.mid(7));
    // An absent algorithm means MD5.
    const QByteArray algorithm = p.value("algorithm", "MD5");
    const bool knownAlgorithm = algorithm.compare("MD5", Qt::CaseInsensitive) == 0 ||
                                algorithm.compare("SHA-256", Qt::CaseInsensitive) == 0;
    // uri must equal the request target byte for byte. nc and cnonce need only be present, and
    // their values enter just the hash.
    if (!knownAlgorithm || p.value("qop") != "auth" || p.value("uri") != target ||
        QString::fromUtf8(p.value("username")) != m_user ||
        QString::fromUtf8(p.value("realm")) != m_realm || p.value("nc").isEmpty() ||
        p.value("cnonce").isEmpty()) {
        return Verdict::Refused;
    }
    const QByteArray nonce = p.value("nonce");
    const NonceState state = checkNonce(nonce);
    if (state == NonceState::Bad) {
        return Verdict::Refused;
    }
    const QByteArray expected =
        responseFor(algorithm, m_user, m_realm, m_password, method, target, nonce, p.value("nc"),
                    p.value("cnonce"), p.value("qop"));
    // The client's response is lower-cased because toHex produces lowercase digits.
    if (!constantTimeEqual(expected, p.value("response").toLower())) {
        return Verdict::Refused;
    }
    // Only the right password learns that its nonce is old.
    return state == NonceState::Expired ? Verdict::Stale : Verdict::Accepted;
}

QList<QByteArray> DigestAuthenticator::challenges(bool stale) const {
    QList<QByteArray> values;
    // Two challenges are made, SHA-256 first, each with a fresh nonce. stale=true tells a client
    // whose password was right to retry with the new nonce.
    for (const char* algorithm : {"SHA-256", "MD5"}) {
        QByteArray value = "Digest realm=" + quoted(m_realm) +
                           ", qop=\"auth\", algorithm=" + QByteArray(algorithm) + ", nonce=\"" +
                           makeNonce() + '"';
        if (stale) {
            value += ", stale=true";
        }
        values.append(value);
    }
    return values;
}

}  // namespace platform
