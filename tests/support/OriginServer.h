// An HTTP/1.1 origin server on 127.0.0.1 that keeps its connections, over plain TCP or TLS
// (certificate for 127.0.0.1, localhost and kTestHost, trusted through certificateFile()), for
// the reader's kept connections, redirects and proxies. It counts the connections it accepted and
// notes every request's head. Its paths:
//   /small       200, "hello" with its length
//   /endless     200, chunked, endless
//   /slow        200, announces 100 bytes, sends 10 and then nothing
//   /stray       200, "hello"; 100 ms later a whole second answer no one asked for, on the same
//                connection (strayed() tells when)
//   /late        asked first on its connection 200, "landed"; asked later on it, bytes that are
//                no answer (as an earlier answer's, come late, would be)
//   /noise       bytes that are no HTTP answer, then the connection closed
//   /excess      200, "hello" and, in the same write, a whole second answer no one asked for
//   /nocontent   204 and, in the same write, a whole answer no one asked for
//   /bighead     200 whose head is over 64 KiB
//   /badchunk    200, chunked, whose first chunk size is not a number
//   /to?<url>    302 to <url> (percent-encoded)
//   /missing     404, "none"
//   /status?<n>  status <n>, "status <n>"
//   /cuthead     the status line of a 200 and part of a header, then the connection reset
//   /swallow     no answer: the request's body (by its Content-Length) is read, and the
//                connection closed
//   anything else 200, "landed"
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class OriginServer {
public:
    // A name that is on no network: a proxy's hosts alone map it to this machine.
    static constexpr const char* kTestHost = "tiles.test.example";

    explicit OriginServer(bool tls);
    ~OriginServer();
    OriginServer(const OriginServer&) = delete;
    OriginServer& operator=(const OriginServer&) = delete;

    bool isListening() const { return m_listener >= 0; }
    int port() const { return m_port; }
    QString certificateFile() const { return m_certificateFile; }
    // http(s)://<host>:<port><path>
    QUrl url(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const;

    int accepted() const { return m_accepted.load(); }
    // Connections ended, by either side.
    int ended() const { return m_ended.load(); }
    bool strayed() const { return m_strayed.load(); }
    // Every request's head as it came, in order.
    std::vector<QByteArray> requests() const;

private:
    void acceptLoop();
    void serve(int socket);

    bool m_tls = false;
    void* m_context = nullptr;  // SSL_CTX
    int m_listener = -1;
    int m_port = 0;
    QString m_certificateFile;
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_accepted = 0;
    std::atomic<int> m_ended = 0;
    std::atomic<bool> m_strayed = false;
    mutable std::mutex m_mutex;
    std::vector<QByteArray> m_requests;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

}  // namespace testsupport
