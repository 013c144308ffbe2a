/*
 * Serves the one hostile answer chosen at construction to any path under GET, POST, PUT, DELETE
 * and PATCH. Each request's method, body size and Accept-Encoding are noted under a mutex before
 * it is answered, and /moved answers first with a 307 to /answer. Hostile bodies come from
 * answerHostile, which adds what reaches the socket to m_sent; the gzip bomb adds its packed size
 * at once. holdWhileServerSends polls that counter from the test thread.
 */
#include "support/HostileServer.h"

#include <httplib.h>
#include <zlib.h>

#include <chrono>
#include <thread>

namespace testsupport {
namespace {

// Compresses in a single deflate call with Z_FINISH; the output is sized by deflateBound so one
// call suffices, then trimmed to total_out.
QByteArray gzip(const QByteArray& bytes) {
    z_stream stream{};
    // 15 + 16: a gzip wrapper around the deflate stream.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray packed(int(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

}  // namespace

const QByteArray& HostileServer::gzipBomb() {
    // Built once on first use and shared by every server and test afterwards.
    static const QByteArray bomb = gzip(QByteArray(qsizetype(kGzipBombBytes), '\0'));
    return bomb;
}

HostileServer::HostileServer(HostileAnswer answer) : m_answer(answer) {
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        {
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(
                {request.method, request.body.size(), request.get_header_value("Accept-Encoding")});
        }
        if (request.path == "/moved") {
            response.status = 307;
            response.set_header("Location", "/answer");
            return;
        }
        switch (m_answer) {
            case HostileAnswer::Endless:
                answerHostile(response, Hostility::Endless, m_http, m_sent);
                return;
            case HostileAnswer::Trickle:
                answerHostile(response, Hostility::Trickle, m_http, m_sent);
                return;
            case HostileAnswer::HugeLength:
                answerHostile(response, Hostility::HugeLength, m_http, m_sent);
                return;
            case HostileAnswer::EndlessChallenge:
                answerHostile(response, Hostility::EndlessChallenge, m_http, m_sent);
                return;
            case HostileAnswer::EndlessUnderASmallLength:
                answerHostile(response, Hostility::EndlessUnderASmallLength, m_http, m_sent);
                return;
            case HostileAnswer::GzipBomb:
                response.set_header("Content-Encoding", "gzip");
                response.set_content(gzipBomb().toStdString(), "application/octet-stream");
                // Counts the packed bytes given as content, not what the socket actually took.
                m_sent += gzipBomb().size();
                return;
        }
    };
    const char* everyPath = R"(/.*)";
    m_http.http().Get(everyPath, handler);
    m_http.http().Post(everyPath, handler);
    m_http.http().Put(everyPath, handler);
    m_http.http().Delete(everyPath, handler);
    m_http.http().Patch(everyPath, handler);
    (void)m_http.start();
}

HostileServer::~HostileServer() {
    m_http.stop();
}

QUrl HostileServer::url() const {
    return QUrl(m_http.baseUrl() + QStringLiteral("/answer"));
}

QUrl HostileServer::movedUrl() const {
    return QUrl(m_http.baseUrl() + QStringLiteral("/moved"));
}

std::vector<HostileServer::Request> HostileServer::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

// Stops at whichever comes first: the count reaching `enough`, 30 s in all, or 2 s without change.
// E.g. a Trickle client that is still reading moves the count every 200 ms, so only `enough` or
// the 30 s end the wait.
long long HostileServer::holdWhileServerSends(long long enough) const {
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::seconds(30);
    long long last = m_sent;
    auto lastMoved = Clock::now();
    while (m_sent < enough && Clock::now() < giveUp &&
           Clock::now() - lastMoved < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Only a change in the count restarts the 2 s quiet window.
        if (m_sent != last) {
            last = m_sent;
            lastMoved = Clock::now();
        }
    }
    return m_sent;
}

std::string hostileAnswerName(HostileAnswer answer) {
    switch (answer) {
        case HostileAnswer::Endless:
            return "Endless";
        case HostileAnswer::Trickle:
            return "Trickle";
        case HostileAnswer::HugeLength:
            return "GigabyteAnnounced";
        case HostileAnswer::GzipBomb:
            return "GzipBomb";
        case HostileAnswer::EndlessChallenge:
            return "EndlessChallenge";
        case HostileAnswer::EndlessUnderASmallLength:
            return "EndlessUnderASmallLength";
    }
    // Reached only for a value outside the enum's cases.
    return {};
}

}  // namespace testsupport
