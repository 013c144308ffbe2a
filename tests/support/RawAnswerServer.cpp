/*
 * Serves HTTP/1.1 answers on loopback, plain or over TLS, that misbehave on purpose: a test sets a
 * row's answer (a status and a body that never ends, trickles, announces a gigabyte or unpacks
 * without end) and requests to /row/<n>/start or /row/<n>/final receive it. The constructor
 * prepares the optional TLS context and certificate, then an acceptor thread hands each connection
 * to its own thread running serve. Rows sit behind m_mutex in a map of owned Row objects whose
 * addresses stay fixed, so serve and the counters sent, answering and open reach them outside the
 * lock. m_stopping ends every wait within about 50 ms.
 */
#include "support/RawAnswerServer.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>

#include "support/LoopbackListener.h"
#include "support/TestCertificate.h"

namespace testsupport {
namespace {

using namespace std::chrono_literals;

// Reason phrase for the status line; every code not listed, 500 among them, gets the 500 phrase.
const char* reasonOf(int code) {
    switch (code) {
        case 103:
            return "Early Hints";
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 300:
            return "Multiple Choices";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 407:
            return "Proxy Authentication Required";
        default:
            return "Internal Server Error";
    }
}

// gzip of a megabyte of zeros: sent again and again, it is an endless compressed body.
const std::string& gzipPiece() {
    // Built once on first use; windowBits 15 + 16 selects a gzip wrapper, so each piece is a
    // complete gzip member and pieces sent back to back form one multi-member gzip stream.
    static const std::string piece = [] {
        const std::string zeros(1 << 20, '\0');
        z_stream stream{};
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        std::string packed(deflateBound(&stream, uLong(zeros.size())), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = uInt(zeros.size());
        stream.next_out = reinterpret_cast<Bytef*>(packed.data());
        stream.avail_out = uInt(packed.size());
        deflate(&stream, Z_FINISH);
        // total_out trims the deflateBound-sized buffer to what deflate actually wrote.
        packed.resize(stream.total_out);
        deflateEnd(&stream);
        return packed;
    }();
    return piece;
}

// ALPN callback: `in` is the client's list of length-prefixed names, e.g. "\x02h2\x08http/1.1" has
// entries at offsets 0 and 3; offerH2 is only tested for null.
int selectProtocol(SSL*, const unsigned char** out, unsigned char* outLength,
                   const unsigned char* in, unsigned int inLength, void* offerH2) {
    // The server's preference: h2 when it offers it, else HTTP/1.1.
    for (const char* wanted : {"h2", "http/1.1"}) {
        if (std::strcmp(wanted, "h2") == 0 && offerH2 == nullptr) {
            continue;
        }
        for (unsigned int i = 0; i < inLength; i += 1U + in[i]) {
            if (in[i] == std::strlen(wanted) && std::memcmp(in + i + 1, wanted, in[i]) == 0) {
                *out = in + i + 1;
                *outLength = in[i];
                return SSL_TLSEXT_ERR_OK;
            }
        }
    }
    // NOACK selects no protocol and lets the handshake continue without ALPN.
    return SSL_TLSEXT_ERR_NOACK;
}

}  // namespace

// One client connection, plain or TLS, written to with a short time-out so that the server's
// stop is seen.
struct RawAnswerServer::Connection {
    int socket = -1;
    SSL* tls = nullptr;
    // Points at the server's m_stopping, so every wait on this connection ends when the server
    // stops.
    const std::atomic<bool>* stopping = nullptr;

    ~Connection() {
        if (tls != nullptr) {
            SSL_free(tls);
        }
        ::close(socket);
    }

    // Polls in 50 ms slices until `events` is ready; false on a stop or a poll error other than
    // EINTR.
    bool waitFor(short events) const {
        pollfd fd{socket, events, 0};
        while (!*stopping) {
            const int ready = ::poll(&fd, 1, 50);
            if (ready > 0) {
                return true;
            }
            if (ready < 0 && errno != EINTR) {
                return false;
            }
        }
        return false;
    }

    // Whether all of `bytes` went; `sent` counts what did.
    bool write(const char* bytes, size_t length, std::atomic<long long>& sent) {
        while (length > 0) {
            if (!waitFor(POLLOUT)) {
                return false;
            }
            long n = 0;
            if (tls != nullptr) {
                // At most 16384 bytes per SSL_write, one TLS record of data; WANT_READ or
                // WANT_WRITE retries after another wait.
                n = SSL_write(tls, bytes, int(std::min<size_t>(length, 16384)));
                if (n <= 0) {
                    const int error = SSL_get_error(tls, int(n));
                    if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) {
                        continue;
                    }
                    return false;
                }
            } else {
                // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and MSG_DONTWAIT keeps
                // the call from blocking past a stop.
                n = ::send(socket, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0) {
                    if (errno == EAGAIN || errno == EINTR) {
                        continue;
                    }
                    return false;
                }
            }
            // sent grows with each partial write, so a test can watch a row's byte count rise
            // while its body is still going.
            sent += n;
            bytes += n;
            length -= size_t(n);
        }
        return true;
    }
    bool write(const std::string& bytes, std::atomic<long long>& sent) {
        return write(bytes.data(), bytes.size(), sent);
    }

    // Returns the count read, or -1 on end of stream, error or stop; a zero-byte read counts as
    // the client closing.
    long read(char* into, size_t length) {
        while (waitFor(POLLIN)) {
            if (tls != nullptr) {
                const int n = SSL_read(tls, into, int(length));
                if (n <= 0) {
                    const int error = SSL_get_error(tls, n);
                    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                        continue;
                    }
                    return -1;
                }
                return n;
            }
            const long n = ::recv(socket, into, length, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            return n <= 0 ? -1 : n;
        }
        return -1;
    }
};

RawAnswerServer::RawAnswerServer(RawTransport transport) : m_transport(transport) {
    // OpenSSL writes to a socket the client may have closed: the write fails, the process lives.
    std::signal(SIGPIPE, SIG_IGN);
    if (transport != RawTransport::Http) {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        // The name carries the process id and this object's address in hex, so no two servers
        // share a certificate file.
        m_certificateFile = QDir(QDir::tempPath())
                                .filePath(QStringLiteral("raw-answer-server-%1-%2.pem")
                                              .arg(::getpid())
                                              .arg(quintptr(this), 0, 16));
        // Without a context or certificate the constructor returns before listening, so no
        // acceptor thread starts.
        if (context == nullptr ||
            !makeTestCertificate(context, m_certificateFile, "IP:127.0.0.1")) {
            return;
        }
        // `this` serves only as a non-null flag that lets selectProtocol choose h2.
        SSL_CTX_set_alpn_select_cb(
            context, &selectProtocol,
            transport == RawTransport::TlsOfferingH2 ? static_cast<void*>(this) : nullptr);
        m_tls = context;
    }
    m_listener = listenOnLoopback(m_port, 256);
    // A negative listener means no acceptor thread is started.
    if (m_listener < 0) {
        return;
    }
    m_acceptor = std::thread([this] { acceptLoop(); });
}

RawAnswerServer::~RawAnswerServer() {
    // The TLS context and certificate file are released only after stopServing has been given the
    // stop flag, acceptor, sockets and threads, because serve uses m_tls.
    stopServing({m_stopping, m_acceptor, m_mutex, m_sockets, m_threads}, m_listener, false);
    if (m_tls != nullptr) {
        SSL_CTX_free(static_cast<SSL_CTX*>(m_tls));
    }
    if (!m_certificateFile.isEmpty()) {
        QFile::remove(m_certificateFile);
    }
}

// Creates the row on first use and otherwise replaces only its answer, keeping its counters; serve
// copies the answer per request, so a change reaches later requests only.
void RawAnswerServer::setAnswer(int row, const RawAnswer& answer) {
    const std::lock_guard lock(m_mutex);
    auto& entry = m_rows[row];
    if (!entry) {
        entry = std::make_unique<Row>();
    }
    entry->answer = answer;
}

QUrl RawAnswerServer::rowUrl(int row) const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/row/%3/start")
                    .arg(m_transport == RawTransport::Http ? QStringLiteral("http")
                                                           : QStringLiteral("https"))
                    .arg(m_port)
                    .arg(row));
}

// The pointer is used after the lock is released: rows are held by unique_ptr and only ever added,
// so their addresses stay fixed as the map grows.
RawAnswerServer::Row* RawAnswerServer::row(int number) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_rows.find(number);
    return found == m_rows.end() ? nullptr : found->second.get();
}

// Bytes written for the row so far, headers included, across all its connections; 0 for a row
// never set.
long long RawAnswerServer::sent(int number) const {
    const Row* r = row(number);
    return r != nullptr ? r->sent.load() : 0;
}

// Set once a request for the row starts its answer and never cleared.
bool RawAnswerServer::answering(int number) const {
    const Row* r = row(number);
    return r != nullptr && r->answering;
}

// Settled when no connection is counted against the row, or when the row was never set.
bool RawAnswerServer::settled(int number) const {
    const Row* r = row(number);
    return r == nullptr || r->open == 0;
}

std::vector<std::string> RawAnswerServer::alpnChosen() const {
    const std::lock_guard lock(m_mutex);
    return m_alpn;
}

std::vector<std::string> RawAnswerServer::requestVersions() const {
    const std::lock_guard lock(m_mutex);
    return m_versions;
}

// Bytes a client can leave unread before writes stall: the kernel's largest TCP receive buffer
// (the third number of tcp_rmem, 6 MiB if unreadable) plus the send buffer granted to the last
// accepted socket.
long long RawAnswerServer::mostInFlight() const {
    long long most = 6LL * 1024 * 1024;
    std::ifstream limits("/proc/sys/net/ipv4/tcp_rmem");
    long long least = 0;
    long long usual = 0;
    if (limits >> least >> usual >> most) {
        // read as the kernel's own numbers
    }
    return most + m_sendBuffer;
}

void RawAnswerServer::acceptLoop() {
    for (int socket; (socket = acceptNext(m_listener, m_stopping)) >= 0;) {
        // Asks for kSendBufferBytes, then reads back what the kernel granted (Linux doubles the
        // request) for mostInFlight.
        int buffer = kSendBufferBytes;
        ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
        socklen_t size = sizeof(buffer);
        ::getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &buffer, &size);
        const std::lock_guard lock(m_mutex);
        m_sendBuffer = buffer;
        // Socket and thread are recorded under the lock, so stopping sees every connection already
        // started.
        m_sockets.push_back(socket);
        m_threads.emplace_back([this, socket] { serve(socket); });
    }
}

// Handles one connection on its own thread: handshake when TLS, read one request head and drop its
// body, answer from the row, then stream the body until a write fails or the server stops.
void RawAnswerServer::serve(int socket) {
    Connection c;
    c.socket = socket;
    c.stopping = &m_stopping;
    if (m_tls != nullptr) {
        c.tls = SSL_new(static_cast<SSL_CTX*>(m_tls));
        SSL_set_fd(c.tls, socket);
        int done = 0;
        // The handshake is retried while OpenSSL wants to read or write; any other error, or a
        // stop, drops the connection.
        while ((done = SSL_accept(c.tls)) <= 0) {
            const int error = SSL_get_error(c.tls, done);
            if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) ||
                !c.waitFor(POLLIN)) {
                return;
            }
        }
        const unsigned char* chosen = nullptr;
        unsigned int length = 0;
        SSL_get0_alpn_selected(c.tls, &chosen, &length);
        const std::lock_guard lock(m_mutex);
        // Records the protocol chosen on each TLS connection, an empty string when none was.
        m_alpn.emplace_back(reinterpret_cast<const char*>(chosen), length);
    }
    std::string received;
    std::array<char, 16384> buffer{};
    Row* current = nullptr;
    // Requests one after another on the connection, as long as the client keeps it.
    while (!m_stopping) {
        size_t headEnd = std::string::npos;
        while ((headEnd = received.find("\r\n\r\n")) == std::string::npos) {
            const long n = c.read(buffer.data(), buffer.size());
            // A client that closes, or sends over 64 KiB without finishing its head, loses the
            // connection, and the row's open count drops with it.
            if (n <= 0 || received.size() > 65536) {
                if (current != nullptr) {
                    --current->open;
                }
                return;
            }
            received.append(buffer.data(), size_t(n));
        }
        const std::string head = received.substr(0, headEnd);
        received.erase(0, headEnd + 4);
        const size_t lineEnd = head.find("\r\n");
        const std::string line = head.substr(0, lineEnd);
        // The request line splits at its first and last space: "GET /row/7/start HTTP/1.1" gives
        // method GET, path /row/7/start and version HTTP/1.1.
        const size_t space1 = line.find(' ');
        const size_t space2 = line.rfind(' ');
        const std::string method = line.substr(0, space1);
        const std::string path = line.substr(space1 + 1, space2 - space1 - 1);
        {
            const std::lock_guard lock(m_mutex);
            m_versions.push_back(line.substr(space2 + 1));
        }
        size_t bodyLength = 0;
        std::string lower = head;
        for (char& ch : lower) {
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        }
        if (const size_t at = lower.find("\r\ncontent-length:"); at != std::string::npos) {
            // 17 is the length of "\r\ncontent-length:"; the search runs on the lowercased head,
            // and stoul skips the spaces after the colon.
            bodyLength = std::stoul(lower.substr(at + 17));
        }
        while (received.size() < bodyLength) {
            const long n = c.read(buffer.data(), buffer.size());
            if (n <= 0) {
                if (current != nullptr) {
                    --current->open;
                }
                return;
            }
            received.append(buffer.data(), size_t(n));
        }
        // The body is read only to be dropped.
        received.erase(0, bodyLength);
        // /row/<n>/start or /row/<n>/final
        const int number = std::atoi(path.c_str() + std::strlen("/row/"));
        const bool final = path.find("/final") != std::string::npos;
        Row* r = row(number);
        if (r == nullptr) {
            return;
        }
        // A connection counts against one row at a time; moving to another row moves its open
        // count.
        if (r != current) {
            if (current != nullptr) {
                --current->open;
            }
            ++r->open;
            current = r;
        }
        // Copied, so the answer stays fixed for the rest of this response.
        const RawAnswer answer = r->answer;
        const std::string self = "/row/" + std::to_string(number) + "/final";
        std::string out;
        int code = 200;
        std::string extra;
        switch (answer.status) {
            case RawStatus::Interim103:
                // An interim 103 goes first, then the 200 built below, both in the same write.
                out = "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n";
                break;
            case RawStatus::Ok200:
            case RawStatus::Head200:
                break;
            case RawStatus::NoContent204:
                code = 204;
                break;
            case RawStatus::NotModified304:
                code = 304;
                break;
            // Redirects /start to the given location or to this row's /final; /final itself gets a
            // 200.
            case RawStatus::Redirect302:
                if (!final) {
                    code = 302;
                    extra =
                        "Location: " + (answer.location.empty() ? self : answer.location) + "\r\n";
                }
                break;
            // A 300 always carries a Location pointing to this row's /final.
            case RawStatus::Final300:
                code = 300;
                extra = "Location: " + self + "\r\n";
                break;
            case RawStatus::Bare302:
                code = 302;
                break;
            case RawStatus::Basic401:
                code = 401;
                extra = "WWW-Authenticate: Basic realm=\"rows\"\r\n";
                break;
            case RawStatus::Digest401:
                code = 401;
                extra =
                    "WWW-Authenticate: Digest realm=\"rows\", qop=\"auth\", "
                    "nonce=\"5f2c1a0b9d8e7f60\", opaque=\"c0ffee\"\r\n";
                break;
            case RawStatus::Bare401:
                code = 401;
                break;
            case RawStatus::Proxy407:
                code = 407;
                extra = "Proxy-Authenticate: Basic realm=\"rows\"\r\n";
                break;
            case RawStatus::Forbidden403:
                code = 403;
                break;
            case RawStatus::Error500:
                code = 500;
                break;
        }
        out += "HTTP/1.1 " + std::to_string(code) + " " + reasonOf(code) + "\r\n" + extra;
        // Only a 302 from Redirect302 takes this branch; a Bare302 gets the body framing chosen by
        // answer.body.
        if (code == 302 && answer.status == RawStatus::Redirect302) {
            // The redirect's own body never ends either.
            out += "Transfer-Encoding: chunked\r\n\r\n";
        } else {
            switch (answer.body) {
                case RawBody::Endless:
                case RawBody::Trickle:
                case RawBody::EndlessExtension:
                    out += "Transfer-Encoding: chunked\r\n\r\n";
                    break;
                case RawBody::GigabyteAnnounced:
                    // 1073741824 is 2^30 bytes; the body that follows is plain 'x' bytes with no
                    // chunk framing.
                    out += "Content-Length: 1073741824\r\n\r\n";
                    break;
                case RawBody::Compressed:
                    out += "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n";
                    break;
            }
        }
        // Set before the first byte goes out, so answering is true even if that write fails.
        r->answering = true;
        if (!c.write(out, r->sent)) {
            --r->open;
            return;
        }
        static const std::string piece(16384, 'x');
        // 0x4000 is 16384, the size of piece, so each write is one complete 16 KiB chunk.
        static const std::string chunk = "4000\r\n" + piece + "\r\n";
        // The gzip piece wrapped as a single chunk, its size written in hex.
        const std::string packed = [] {
            char size[16];
            std::snprintf(size, sizeof(size), "%zx\r\n", gzipPiece().size());
            return size + gzipPiece() + "\r\n";
        }();
        // A 302 for Redirect302 streams the endless chunked body, whatever answer.body says.
        const RawBody body =
            code == 302 && answer.status == RawStatus::Redirect302 ? RawBody::Endless : answer.body;
        bool going = true;
        if (body == RawBody::EndlessExtension) {
            // Opens a chunk-size line with an extension, "1;e=", then writes 'x' forever, so the
            // extension's value and its line never end.
            going = c.write("1;e=", 4, r->sent);
        }
        while (going && !m_stopping) {
            switch (body) {
                case RawBody::Endless:
                    going = c.write(chunk, r->sent);
                    break;
                case RawBody::GigabyteAnnounced:
                    going = c.write(piece, r->sent);
                    break;
                case RawBody::Trickle: {
                    // One 1-byte chunk every 200 ms, the wait cut into 20 ms sleeps so a stop is
                    // seen soon.
                    const auto until = std::chrono::steady_clock::now() + 200ms;
                    while (!m_stopping && std::chrono::steady_clock::now() < until) {
                        std::this_thread::sleep_for(20ms);
                    }
                    going = c.write("1\r\nx\r\n", 6, r->sent);
                    break;
                }
                case RawBody::EndlessExtension:
                    going = c.write(piece, r->sent);
                    break;
                case RawBody::Compressed:
                    going = c.write(packed, r->sent);
                    break;
            }
        }
        // Once the body stops, by a failed write or a stop, the connection ends; no further
        // request is read on it.
        --r->open;
        return;
    }
    if (current != nullptr) {
        --current->open;
    }
}

}  // namespace testsupport
