#include "support/RawHttpClient.h"

#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/http/DigestAuthenticator.h"

namespace testsupport {

namespace {

// The length of one complete response at the start of `bytes`, or -1 while incomplete.
qsizetype completeResponseLength(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) {
        return -1;
    }
    // A missing Content-Length counts as an empty body, so a chunked answer is complete as soon as
    // its headers are. When the header repeats, the last one wins, and text that is no number
    // reads as 0.
    qint64 length = 0;
    for (const QByteArray& line : bytes.left(end).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith("content-length:")) {
            length = trimmed.mid(15).trimmed().toLongLong();
        }
    }
    // E.g. headers ending at index 40 with Content-Length 5 make a response of 40 + 4 + 5 = 49
    // bytes. It is complete once 49 bytes have arrived.
    return bytes.size() >= end + 4 + length ? end + 4 + length : -1;
}

}  // namespace

bool RawHttpResult::complete() const {
    return completeResponseLength(response) >= 0;
}

int RawHttpResult::status() const {
    if (!response.startsWith("HTTP/1.")) {
        return 0;
    }
    // In "HTTP/1.1 200 OK" the code sits at offsets 9 to 11; a code that is no number gives 0.
    return response.mid(9, 3).toInt();
}

QByteArray RawHttpResult::header(const QByteArray& name) const {
    const qsizetype end = response.indexOf("\r\n\r\n");
    for (const QByteArray& line : response.left(end).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            return line.mid(colon + 1).trimmed();
        }
    }
    return {};
}

QByteArray RawHttpResult::body() const {
    const qsizetype end = response.indexOf("\r\n\r\n");
    const qsizetype length = completeResponseLength(response);
    if (end < 0 || length < 0) {
        return {};
    }
    return response.mid(end + 4, length - end - 4);
}

RawHttpResult RawHttpClient::exchange(const QList<QByteArray>& pieces,
                                      std::chrono::milliseconds pause, bool untilClosed,
                                      std::chrono::milliseconds limit) const {
    RawHttpResult result;
    std::atomic<bool> done = false;
    const quint16 port = m_port;
    // The socket work runs on its own thread because the server answering it lives on this
    // thread's event loop. result and done are shared by reference, and result is read here only
    // after join.
    std::thread client([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The deadline counts from before connecting, so sending and the pauses eat into the time
        // left for reading.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            result.connected = true;
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                if (i > 0 && pause.count() > 0) {
                    std::this_thread::sleep_for(pause);
                }
                const QByteArray& piece = pieces.at(i);
                qsizetype sent = 0;
                while (sent < piece.size()) {
                    const ssize_t n =
                        ::send(fd, piece.constData() + sent, piece.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) {
                        break;
                    }
                    sent += n;
                }
                if (sent < piece.size()) {
                    break;  // the server closed on us
                }
            }
            char buffer[65536];
            while (std::chrono::steady_clock::now() < deadline) {
                if (!untilClosed && completeResponseLength(result.response) >= 0) {
                    break;
                }
                pollfd poll{fd, POLLIN, 0};
                if (::poll(&poll, 1, 20) <= 0) {
                    continue;
                }
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    result.closedByServer = true;
                    break;
                }
                result.response.append(buffer, n);
            }
        }
        ::close(fd);
        done = true;
    });
    // The wait gives the thread 5 s beyond its own limit. join then waits for it regardless, so
    // result is never read while the thread still writes it.
    static_cast<void>(QTest::qWaitFor([&] { return done.load(); }, int(limit.count()) + 5000));
    client.join();
    return result;
}

QByteArray RawHttpClient::challengeParameter(const RawHttpResult& result, const QByteArray& name) {
    const QByteArray challenge = result.header("WWW-Authenticate");
    const QByteArray key = name + "=\"";
    // Takes the first occurrence of name=" and returns everything up to the next quote, so an
    // unquoted parameter is not found.
    const qsizetype start = challenge.indexOf(key);
    if (start < 0) {
        return {};
    }
    const qsizetype end = challenge.indexOf('"', start + key.size());
    return challenge.mid(start + key.size(), end - start - key.size());
}

QByteArray RawHttpClient::digestAuthorization(const QString& user, const QString& realm,
                                              const QString& password, const QByteArray& method,
                                              const QByteArray& target, const QByteArray& nonce,
                                              const QByteArray& nc) {
    // A fixed client nonce keeps the header the same from one run to the next.
    const QByteArray cnonce = "0a4f113b";
    const QByteArray response = platform::DigestAuthenticator::responseFor(
        "MD5", user, realm, password, method, target, nonce, nc, cnonce, "auth");
    return "Authorization: Digest username=\"" + user.toUtf8() + "\", realm=\"" + realm.toUtf8() +
           "\", nonce=\"" + nonce + "\", uri=\"" + target +
           "\", algorithm=MD5, qop=auth, nc=" + nc + ", cnonce=\"" + cnonce + "\", response=\"" +
           response + "\"\r\n";
}

RawHttpResult RawHttpClient::authorizedGet(const QByteArray& target, const QString& user,
                                           const QString& realm, const QString& password) const {
    // This first, unsigned request is expected to draw a 401 whose challenge carries the nonce.
    // Without one, the nonce stays empty and is still sent.
    const QByteArray nonce =
        challengeParameter(exchange("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"), "nonce");
    // The signed request goes out on a new connection. The header line already ends with CRLF, so
    // one more CRLF closes the headers.
    return exchange("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
                    digestAuthorization(user, realm, password, "GET", target, nonce) + "\r\n");
}

}  // namespace testsupport
