// A hostile HTTP/1.1 server on 127.0.0.1 written on plain sockets, for the tables of answers the
// bounded reader must keep within bounds: any status (interim 1xx answers, redirects followed or
// not, authentication challenges) with any hostile body (endless, trickled, a gigabyte announced,
// chunked with an endless chunk extension, compressed), over plain TCP, over TLS, or over TLS
// offering HTTP/2 by ALPN. Its TLS certificate is made when the server starts and trusted through
// SSL_CERT_FILE; no key is kept anywhere else.
//
// Each answer is registered under a row number and asked for at rowUrl(row): what the server
// managed to hand to that row's socket (after its send buffer, set small) is counted per row, so
// a test can bound what the client let in. The server also notes the protocol each connection
// chose by ALPN and the version of each request line.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

enum class RawTransport { Http, Tls, TlsOfferingH2 };

enum class RawBody {
    Endless,            // chunked, 16 KiB pieces as fast as the client takes them
    Trickle,            // chunked, a byte every 200 ms
    GigabyteAnnounced,  // a Content-Length of 1 GiB, then bytes as fast as the client takes them
    EndlessExtension,   // chunked, one chunk whose extension never ends
    Compressed,         // gzip-encoded, chunked, endless
};

enum class RawStatus {
    Interim103,  // 103 Early Hints, then 200
    Ok200,
    NoContent204,
    NotModified304,
    Head200,      // the request is a HEAD
    Redirect302,  // 302 to the row's final address, whose answer is a 200
    Final300,     // 300 with a Location: not followed
    Bare302,      // 302 without a Location: not followed
    Basic401,
    Digest401,
    Bare401,  // 401 without a challenge
    Proxy407,
    Forbidden403,
    Error500,
};

struct RawAnswer {
    RawStatus status = RawStatus::Ok200;
    RawBody body = RawBody::Endless;
    // Where a Redirect302 sends the client: the row's final address on this server when empty.
    std::string location{};
};

class RawAnswerServer {
public:
    // What the server asks of its sockets' send buffers (the kernel doubles it).
    static constexpr int kSendBufferBytes = 16 * 1024;

    explicit RawAnswerServer(RawTransport transport);
    ~RawAnswerServer();
    RawAnswerServer(const RawAnswerServer&) = delete;
    RawAnswerServer& operator=(const RawAnswerServer&) = delete;

    bool isListening() const { return m_listener >= 0; }
    // The file of the server's certificate (empty over plain TCP), for SSL_CERT_FILE.
    QString certificateFile() const { return m_certificateFile; }

    void setAnswer(int row, const RawAnswer& answer);
    QUrl rowUrl(int row) const;
    // Bytes of the row's answers handed to their sockets so far.
    long long sent(int row) const;
    // Whether the row's answer has started (its request was read whole).
    bool answering(int row) const;
    // Whether every connection of the row has ended.
    bool settled(int row) const;
    // The protocols chosen by ALPN and the request lines' versions, one per connection.
    std::vector<std::string> alpnChosen() const;
    std::vector<std::string> requestVersions() const;
    // What a socket of this machine may hold, sent and received, between a server and a client
    // that stopped reading: the server's send buffer as set plus the most a receive buffer grows.
    long long mostInFlight() const;

private:
    struct Row {
        RawAnswer answer;
        std::atomic<long long> sent = 0;
        std::atomic<int> open = 0;
        std::atomic<bool> answering = false;
    };
    struct Connection;

    void acceptLoop();
    void serve(int socket);
    Row* row(int number) const;

    RawTransport m_transport;
    int m_listener = -1;
    int m_port = 0;
    int m_sendBuffer = 0;
    void* m_tls = nullptr;  // SSL_CTX
    QString m_certificateFile;
    std::atomic<bool> m_stopping = false;
    mutable std::mutex m_mutex;
    std::map<int, std::unique_ptr<Row>> m_rows;
    std::vector<int> m_sockets;
    std::vector<std::string> m_alpn;
    std::vector<std::string> m_versions;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

}  // namespace testsupport
