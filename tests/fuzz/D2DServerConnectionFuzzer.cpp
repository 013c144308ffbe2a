// Talks to the device-link server as a client on the network does: the input is the byte stream
// of one connection (cut into writes as FuzzPieces.h says), sent over a real socket to the server
// on 127.0.0.1 with the application's manager behind it; the client ends its side once the
// answers stop coming and reads every answer until the server closes. Any number of requests may
// follow one another on the connection. Where the stream holds "@A", the client puts the Digest
// "Authorization" header line a browser with this run's credential would send for the request it
// stands in (its method and target are the request line's before it), so the fuzzer reaches past
// the web album's login.
//
// Nothing may crash or hang, and the answers must keep the server's promises: each is a whole
// HTTP/1.1 answer with a length that its body keeps (a HEAD answer has none), one that closes the
// connection is the last, a 401 carries its challenge, and a request that never got past the
// login is never answered with a page of the web album.
#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "D2DFuzzDevice.h"
#include "FuzzPieces.h"
#include "platform/http/DigestAuthenticator.h"

namespace {

void check(bool promise) {
    if (!promise) {
        std::abort();
    }
}

struct Credential {
    QString user;
    QString realm;
    QString password;
    QByteArray nonce;
    QElapsedTimer age;
};

// Everything the server sends on one connection carrying `stream`, its writes cut by `cuts`.
QByteArray exchange(quint16 port, const QByteArray& stream, const uint8_t* cuts, size_t cutCount) {
    QByteArray answers;
    QEventLoop loop;
    std::thread client([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            bool open = true;
            fuzzpieces::forEachPiece(stream, cuts, cutCount, [&](const QByteArray& piece) {
                if (open && ::send(fd, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL) < 0) {
                    open = false;  // the server closed: what it answered is still read below
                }
            });
            // The server reads a closed sending side as the end of the connection, and may drop
            // answers still on their way: the client waits until the answers stop coming (or
            // none came for a while) before it ends its side, then reads what is left. The
            // server closes at the latest when its idle time runs out; a connection still open a
            // minute later is a hang.
            char buffer[16384];
            int silentMs = 0;
            bool ended = false;
            QElapsedTimer waited;
            waited.start();
            for (;;) {
                pollfd readable{fd, POLLIN, 0};
                if (::poll(&readable, 1, 20) == 0) {
                    silentMs += 20;
                    if (!ended && (silentMs >= 200 || (!answers.isEmpty() && silentMs >= 60))) {
                        ::shutdown(fd, SHUT_WR);
                        ended = true;
                    }
                    check(waited.elapsed() < 60000);
                    continue;
                }
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    break;
                }
                silentMs = 0;
                answers.append(buffer, qsizetype(got));
            }
        }
        if (fd >= 0) {
            ::close(fd);
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    client.join();
    return answers;
}

Credential& credential(const fuzzdevice::Device& device) {
    static Credential kept;
    D2DServer* server = device.manager->d2dServer();
    // Nonces live ten minutes: a fresh one every five.
    if (kept.nonce.isEmpty() || kept.age.elapsed() > 300000) {
        const QByteArray challenge =
            exchange(quint16(server->port()), "GET /album/album.html HTTP/1.1\r\nHost: x\r\n\r\n",
                     nullptr, 0);
        const qsizetype at = challenge.indexOf("nonce=\"");
        check(at >= 0);
        const qsizetype from = at + 7;
        kept.nonce = challenge.mid(from, challenge.indexOf('"', from) - from);
        kept.user = server->webAlbumUser();
        kept.realm = server->realm();
        kept.password = server->webAlbumPassword();
        kept.age.start();
    }
    return kept;
}

// The stream with every "@A" replaced by the Authorization header line for the request line
// before it.
QByteArray withAuthorization(const QByteArray& stream, const Credential& c) {
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype at = stream.indexOf("@A"); at >= 0; at = stream.indexOf("@A", from)) {
        out += stream.mid(from, at - from);
        // The request line: the line after the last blank line (or the stream's start).
        const qsizetype blank = out.lastIndexOf("\r\n\r\n");
        const qsizetype lineStart = blank < 0 ? 0 : blank + 4;
        const qsizetype lineEnd = out.indexOf("\r\n", lineStart);
        const QList<QByteArray> words =
            out.mid(lineStart, lineEnd < 0 ? -1 : lineEnd - lineStart).split(' ');
        const QByteArray method = words.value(0);
        const QByteArray target = words.value(1);
        const QByteArray cnonce = "f00dfeed";
        const QByteArray response =
            platform::DigestAuthenticator::responseFor("MD5", c.user, c.realm, c.password, method,
                                                       target, c.nonce, "00000001", cnonce, "auth");
        out += "Authorization: Digest username=\"" + c.user.toUtf8() + "\", realm=\"" +
               c.realm.toUtf8() + "\", nonce=\"" + c.nonce + "\", uri=\"" + target +
               "\", algorithm=MD5, qop=auth, nc=00000001, cnonce=\"" + cnonce + "\", response=\"" +
               response + "\"\r\n";
        from = at + 2;
    }
    return out + stream.mid(from);
}

// Reads the answers; each must be whole and framed, and one that closes must be the last.
void checkAnswers(const QByteArray& answers, bool anyHead, bool anyAuthorization,
                  bool askedForPictures) {
    qsizetype at = 0;
    bool closed = false;
    while (at < answers.size()) {
        check(!closed);  // nothing after an answer that closed the connection
        const qsizetype headEnd = answers.indexOf("\r\n\r\n", at);
        if (headEnd < 0) {
            return;  // cut short when the server dropped the connection
        }
        const QByteArray head = answers.mid(at, headEnd - at);
        check(head.startsWith("HTTP/1.1 "));
        const int status = head.mid(9, 3).toInt();
        check(status >= 100 && status <= 599);
        at = headEnd + 4;
        if (status == 100) {
            continue;
        }
        qint64 length = -1;
        bool challenge = false;
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray text = line.trimmed();
            if (text.startsWith("Content-Length: ")) {
                length = text.mid(16).toLongLong();
            } else if (text == "Connection: close") {
                closed = true;
            } else if (text.startsWith("WWW-Authenticate: Digest ")) {
                challenge = true;
            }
        }
        check(length >= 0);
        if (status == 401) {
            check(challenge);
        }
        if (status == 200 && !anyAuthorization) {
            // Without the credential only a peer's requests are answered with content: its
            // actions, and the pictures of its own messages.
            check(head.contains("application/json") || head.contains("text/plain") ||
                  (askedForPictures && head.contains("image/jpeg")));
        }
        if (anyHead) {
            return;  // a HEAD answer's length has no body after it: framing is unknown from here
        }
        if (answers.size() - at < length) {
            return;  // cut short
        }
        at += length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzdevice::Device& device = fuzzdevice::device(true);
    const auto input = fuzzpieces::split(data, size);
    if (!input) {
        return 0;
    }
    const Credential& c = credential(device);
    const QByteArray stream = withAuthorization(input->stream, c);
    const QByteArray answers = exchange(quint16(device.manager->d2dServer()->port()), stream,
                                        input->cuts, input->cutCount);
    checkAnswers(answers, stream.contains("HEAD"), stream.toLower().contains("authorization"),
                 stream.contains("requestImage"));
    fuzzdevice::settle();
    check(fuzzdevice::selfRecordIntact(device));
    device.manager->endSendMessageView();
    return 0;
}
