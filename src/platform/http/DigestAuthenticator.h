// HTTP Digest authentication (RFC 7616, qop "auth", SHA-256 and MD5) for one user name and
// password held in memory. Nonces are stateless: a time stamp and random bytes signed with a key
// made when the authenticator is made; they are good for kNonceLifetimeSeconds, after which the
// client is asked again with stale=true. Nonce counts are not tracked, so a captured request can
// be replayed while its nonce lives (the server's answers are not secret either on plain HTTP).
//
// Failed attempts are counted per client address: from the kFreeFailures-th on, each refusal is
// delayed (1 s, 2 s, 4 s ... at most kMaxDelaySeconds); a success forgets the count.
// Thread-safe: connections on several threads share one authenticator.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>

namespace platform {

class DigestAuthenticator {
public:
    static constexpr int kNonceLifetimeSeconds = 600;
    static constexpr int kFreeFailures = 3;
    static constexpr int kMaxDelaySeconds = 16;

    DigestAuthenticator(QString realm, QString user, QString password);

    enum class Verdict { Accepted, Missing, Stale, Refused };

    // Checks a request's Authorization header against its method and request target.
    Verdict check(const QByteArray& authorization, const QByteArray& method,
                  const QByteArray& target, const QHostAddress& client);
    // The WWW-Authenticate header values of a 401 answer (one per algorithm).
    QList<QByteArray> challenges(bool stale) const;
    // How long the 401 answer to this client should wait.
    std::chrono::milliseconds refusalDelay(const QHostAddress& client) const;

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
    void countFailure(const QHostAddress& client);

    QString m_realm;
    QString m_user;
    QString m_password;
    QByteArray m_key;
    mutable std::mutex m_mutex;
    QHash<QString, int> m_failures;
    std::atomic<int> m_failingClients{0};  // m_failures.size(), read without the lock
};

}  // namespace platform
