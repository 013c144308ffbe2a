// Talks raw HTTP to a server of this process from a thread of its own, so the server's event
// loop (the test's main thread) keeps running while the client waits. Every exchange is bounded
// in time. The bytes sent are exactly the ones given (split into pieces, with pauses between, to
// control how the server's reads cut them).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

namespace testsupport {

struct RawHttpResult {
    bool connected = false;
    QByteArray response;  // everything read
    bool closedByServer = false;
    bool complete() const;                            // the first response arrived whole
    int status() const;                               // of the first response; 0 when none
    QByteArray header(const QByteArray& name) const;  // of the first response
    QByteArray body() const;                          // of the first response
};

class RawHttpClient {
public:
    explicit RawHttpClient(quint16 port) : m_port(port) {}

    // Sends the pieces (pausing `pause` between them), then reads until the server closes, one
    // complete response arrived (unless `untilClosed`), or `limit` passed. Spins the calling
    // thread's event loop meanwhile.
    RawHttpResult exchange(const QList<QByteArray>& pieces,
                           std::chrono::milliseconds pause = std::chrono::milliseconds(0),
                           bool untilClosed = false,
                           std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    RawHttpResult exchange(const QByteArray& request) const {
        return exchange(QList<QByteArray>{request});
    }

    // The value of the first Digest challenge's parameter in a 401 response.
    static QByteArray challengeParameter(const RawHttpResult& result, const QByteArray& name);
    // An "Authorization: Digest ..." header line (CRLF included) answering `nonce` for a request
    // of `method` on `target` with the given credential (MD5, qop auth, count `nc`).
    static QByteArray digestAuthorization(const QString& user, const QString& realm,
                                          const QString& password, const QByteArray& method,
                                          const QByteArray& target, const QByteArray& nonce,
                                          const QByteArray& nc = "00000001");

    // A GET of `target` signed with the credential: a first request fetches the server's nonce,
    // a second, closing its connection, is answered.
    RawHttpResult authorizedGet(const QByteArray& target, const QString& user, const QString& realm,
                                const QString& password) const;

private:
    quint16 m_port;
};

}  // namespace testsupport
