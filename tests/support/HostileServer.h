// A hostile HTTP server on 127.0.0.1 for the tests of the network readers: it answers every
// request, whatever its method and path, the way the test chose (HostileAnswers: endless, a
// trickle, a gigabyte announced; or a gzip bomb sent compressed whatever the request asked),
// except that a request to movedUrl() is first sent on to url() with 307 (method and body kept).
// It notes what each request was (its method, the size of its body, its Accept-Encoding). What the
// answers managed to hand to their sockets is counted, so a test can bound what the client let
// in; holdWhileServerSends keeps the calling thread (the main one) busy meanwhile.
#pragma once

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "support/HostileAnswers.h"

namespace testsupport {

enum class HostileAnswer {
    Endless,                   // chunked, as fast as the client takes it
    Trickle,                   // chunked, a byte every 200 ms
    HugeLength,                // a Content-Length of a gigabyte, then a byte every 200 ms
    GzipBomb,                  // kGzipBombBytes of zeros, gzip-encoded, with the packed length
    EndlessChallenge,          // 401 with a Basic challenge, its body as Endless's
    EndlessUnderASmallLength,  // 200 announcing 100 bytes, its chunked body as Endless's
};

class HostileServer {
public:
    static constexpr long long kGzipBombBytes = 32LL * 1024 * 1024;
    // What a socket pair on the loopback holds between a client that stopped reading and its
    // server, with room to spare: a client that lets in more did not stop.
    static constexpr long long kMostInFlight = 32LL * 1024 * 1024;

    struct Request {
        std::string method;
        size_t bodyBytes = 0;
        std::string acceptEncoding;
    };

    explicit HostileServer(HostileAnswer answer);
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    bool isListening() const { return m_http.isListening(); }
    QUrl url() const;
    QUrl movedUrl() const;
    long long sent() const { return m_sent; }
    std::vector<Request> requests() const;
    // The gzip bomb's bytes as sent.
    static const QByteArray& gzipBomb();

    // Keeps the calling thread busy while the server sends: until what it sent stood still for two
    // seconds (the client stopped taking bytes), or reached `enough`, or half a minute passed.
    // Returns what was sent by then.
    long long holdWhileServerSends(long long enough) const;

private:
    HostileAnswer m_answer;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::atomic<long long> m_sent = 0;
    LoopbackHttpServer m_http;
};

// The name of an answer, for the names of parameterised cases.
std::string hostileAnswerName(HostileAnswer answer);

}  // namespace testsupport
