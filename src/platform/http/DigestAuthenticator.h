// HTTP Digest authentication (RFC 7616, qop "auth", SHA-256 and MD5) for one user name and
// password held in memory. Nonces are stateless: a time stamp and random bytes signed with a key
// made when the authenticator is made; they are good for kNonceLifetimeSeconds, after which the
// right answer is met with Stale (the client is asked again with stale=true). Nonce counts are
// not tracked, so a captured request can be replayed while its nonce lives (the server's answers
// are not secret either on plain HTTP). Counting failures per client is the server's business
// (AddressLimiter). Thread-safe: connections on several threads share one authenticator.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/core/Clock.h"

namespace platform {

class DigestAuthenticator {
public:
    static constexpr int kNonceLifetimeSeconds = 600;

    DigestAuthenticator(QString realm, QString user, QString password, Clock clock = steadyClock());

    enum class Verdict { Accepted, Missing, Stale, Refused };

    // Checks a request's Authorization header against its method and request target (the
    // header's "uri" must be that target). Refused: an answer that is wrong or not ours.
    [[nodiscard]] Verdict check(const QByteArray& authorization, const QByteArray& method,
                                const QByteArray& target) const;
    // The WWW-Authenticate header values of a 401 answer (one per algorithm).
    QList<QByteArray> challenges(bool stale) const;

    QString realm() const { return m_realm; }
    QString user() const { return m_user; }

    // Letters and digits that cannot be mistaken for each other, `length` of them at random.
    static QString randomPassword(int length = 10);

    // The response value a client computes (exposed for tests and the benchmark's client).
    static QByteArray responseFor(const QByteArray& algorithm, const QString& user,
                                  const QString& realm, const QString& password,
                                  const QByteArray& method, const QByteArray& uri,
                                  const QByteArray& nonce, const QByteArray& nc,
                                  const QByteArray& cnonce, const QByteArray& qop);
    // A fresh nonce (for tests).
    QByteArray makeNonce() const;

private:
    enum class NonceState { Good, Expired, Bad };
    NonceState checkNonce(const QByteArray& nonce) const;
    qint64 nowSeconds() const;

    QString m_realm;
    QString m_user;
    QString m_password;
    Clock m_clock;
    QByteArray m_key;
};

}  // namespace platform
