#include "platform/http/BoundedReply.h"

#include <QMetaEnum>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/http/CurlLibrary.h"
#include "platform/http/HttpAddress.h"

namespace platform {

namespace {

constexpr long kLeastReadBuffer = 1024;

QNetworkReply::NetworkError errorOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return QNetworkReply::NoError;
        case CURLE_COULDNT_RESOLVE_HOST:
            return QNetworkReply::HostNotFoundError;
        case CURLE_COULDNT_CONNECT:
            return QNetworkReply::ConnectionRefusedError;
        case CURLE_OPERATION_TIMEDOUT:
            return QNetworkReply::TimeoutError;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return QNetworkReply::ProtocolUnknownError;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return QNetworkReply::SslHandshakeFailedError;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            return QNetworkReply::RemoteHostClosedError;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return QNetworkReply::ProtocolFailure;
        default:
            return QNetworkReply::UnknownNetworkError;
    }
}

QByteArray trimmed(const char* data, size_t length) {
    return QByteArray(data, qsizetype(length)).trimmed();
}

}  // namespace

// The libcurl side of one request: the handles, the request's header list and the sockets the
// event loop watches for it.
struct BoundedReply::Transfer {
    const CurlLibrary* curl = nullptr;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    QHash<int, std::array<QSocketNotifier*, 2>> notifiers;
    std::array<char, CURL_ERROR_SIZE> error{};

    ~Transfer() {
        // Before libcurl closes the sockets they watch.
        for (const auto& pair : std::as_const(notifiers)) {
            for (QSocketNotifier* notifier : pair) {
                if (notifier != nullptr) {
                    // One may be telling of its socket right now.
                    notifier->setEnabled(false);
                    notifier->disconnect();
                    notifier->deleteLater();
                }
            }
        }
        notifiers.clear();
        if (multi != nullptr && easy != nullptr) {
            curl->multiRemoveHandle(multi, easy);
        }
        if (easy != nullptr) {
            curl->easyCleanup(easy);
        }
        if (multi != nullptr) {
            curl->multiCleanup(multi);
        }
        if (headers != nullptr) {
            curl->slistFreeAll(headers);
        }
    }
};

bool BoundedReply::hasBody(const QByteArray& method, int status) {
    // Their Content-Length tells of a body they never carry.
    return method != "HEAD" && status != 204 && status != 304 && status / 100 != 1;
}

BoundedReply* BoundedReply::get(QNetworkRequest request, const Limits& limits, QObject* parent) {
    return send("GET", std::move(request), {}, limits, parent);
}

BoundedReply* BoundedReply::send(const QByteArray& method, QNetworkRequest request,
                                 const QByteArray& body, const Limits& limits, QObject* parent) {
    return new BoundedReply(method, std::move(request), body, nullptr, {}, limits, parent);
}

BoundedReply* BoundedReply::sendStreamed(const QByteArray& method, QNetworkRequest request,
                                         std::unique_ptr<QIODevice> body, const Limits& limits,
                                         QObject* parent) {
    return new BoundedReply(method, std::move(request), {}, std::move(body), {}, limits, parent);
}

BoundedReply* BoundedReply::sendSigned(const QByteArray& method, QNetworkRequest request,
                                       const QByteArray& body, const AwsSignature& signature,
                                       const Limits& limits, QObject* parent) {
    return new BoundedReply(method, std::move(request), body, nullptr, signature, limits, parent);
}

BoundedReply::BoundedReply(const QByteArray& method, QNetworkRequest request,
                           const QByteArray& body, std::unique_ptr<QIODevice> bodyDevice,
                           const AwsSignature& signature, const Limits& limits, QObject* parent)
    : QObject(parent),
      m_method(method.toUpper()),
      m_request(std::move(request)),
      m_requestBody(body),
      m_bodyDevice(std::move(bodyDevice)),
      m_signature(signature),
      m_url(m_request.url()),
      m_limits(limits) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { stopFor(Outcome::TooLate); });
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        // As when the connection breaks: whatever came of the answer, it did not end.
        stopFor(m_status == 0 ? Outcome::Unreachable : Outcome::Broken);
    });
    m_curlTimer.setSingleShot(true);
    connect(&m_curlTimer, &QTimer::timeout, this, [this] { drive(CURL_SOCKET_TIMEOUT, 0); });
    m_deadline.start(m_limits.deadline);
    // Started from the event loop, so that every outcome, a refusal included, comes after the
    // caller has connected to it.
    QTimer::singleShot(0, this, &BoundedReply::start);
}

BoundedReply::~BoundedReply() {
    abort();
}

void BoundedReply::start() {
    if (isFinished() || m_abandoned) {
        return;
    }
    // A read buffer of 0 would mean "unbounded" to a network layer; none is taken.
    if (m_limits.readBufferBytes <= 0 || m_limits.maxBytes < 0) {
        finishWith(Outcome::Broken, QNetworkReply::UnknownNetworkError,
                   QStringLiteral("the reader's limits are not valid"));
        return;
    }
    if (!isHttpAddress(m_url)) {
        finishWith(Outcome::Unreachable, QNetworkReply::ProtocolUnknownError,
                   QStringLiteral("not an http(s) address with a host"));
        return;
    }
    // The first sending or a 307/308 redirect's: the same bytes from the start.
    if (m_bodyDevice &&
        (!m_bodyDevice->isReadable() || m_bodyDevice->isSequential() || !m_bodyDevice->seek(0))) {
        finishWith(Outcome::Broken, QNetworkReply::UnknownNetworkError,
                   QStringLiteral("the request's body cannot be read from its start"));
        return;
    }
    const CurlLibrary* curl = CurlLibrary::instance();
    if (curl == nullptr) {
        finishWith(Outcome::Unreachable, QNetworkReply::UnknownNetworkError,
                   QStringLiteral("the transfer library cannot be used"));
        return;
    }
    m_transfer = std::make_unique<Transfer>();
    Transfer& t = *m_transfer;
    t.curl = curl;
    t.multi = curl->multiInit();
    t.easy = curl->easyInit();
    if (t.multi == nullptr || t.easy == nullptr) {
        finishWith(Outcome::Unreachable, QNetworkReply::UnknownNetworkError,
                   QStringLiteral("no transfer could be made"));
        return;
    }
    m_headStatus = 0;
    m_headLines.clear();
    m_headBytes = 0;
    m_redirectTo.clear();

    curl->multiSetopt(t.multi, CURLMOPT_SOCKETDATA, this);
    curl->multiSetopt(
        t.multi, CURLMOPT_SOCKETFUNCTION,
        +[](CURL*, curl_socket_t socket, int what, void* self, void*) -> int {
            static_cast<BoundedReply*>(self)->watchSocket(int(socket), what);
            return 0;
        });
    curl->multiSetopt(t.multi, CURLMOPT_TIMERDATA, this);
    curl->multiSetopt(
        t.multi, CURLMOPT_TIMERFUNCTION, +[](CURLM*, long ms, void* self) -> int {
            static_cast<BoundedReply*>(self)->setCurlTimer(ms);
            return 0;
        });

    CURL* e = t.easy;
    const QByteArray address = m_url.toEncoded();
    curl->easySetopt(e, CURLOPT_URL, address.constData());
    // No other protocol, not even on a redirect; redirects are followed here, not by libcurl.
    curl->easySetopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easySetopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl->easySetopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // HTTP/2 would have the library take a stream's data whether or not anyone reads it.
    curl->easySetopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl->easySetopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(e, CURLOPT_ERRORBUFFER, t.error.data());
    curl->easySetopt(
        e, CURLOPT_BUFFERSIZE,
        long(std::clamp<qint64>(m_limits.readBufferBytes, kLeastReadBuffer, CURL_MAX_READ_SIZE)));
    // Raw bodies: libcurl unpacks nothing, and hands over chunked framing as it came (it still
    // reads it to find the end), so that no byte of it passes unbounded.
    curl->easySetopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl->easySetopt(e, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
    if (const QByteArray file = qgetenv("SSL_CERT_FILE"); !file.isEmpty()) {
        // OpenSSL's own variable for the certificates to trust, as every OpenSSL client reads it.
        curl->easySetopt(e, CURLOPT_CAINFO, file.constData());
    }
    const int silence = m_request.transferTimeout();
    long connect = silence > 0 ? long(silence) : 0;
    if (const auto ms = long(m_limits.connect.count()); ms > 0) {
        connect = connect > 0 ? std::min(connect, ms) : ms;
    }
    if (connect > 0) {
        curl->easySetopt(e, CURLOPT_CONNECTTIMEOUT_MS, connect);
    }
    if (silence > 0) {
        m_silence.start(silence);
    }
    curl->easySetopt(e, CURLOPT_HEADERDATA, this);
    curl->easySetopt(
        e, CURLOPT_HEADERFUNCTION,
        +[](char* data, size_t size, size_t count, void* self) -> size_t {
            const size_t length = size * count;
            return static_cast<BoundedReply*>(self)->headLine(data, length) ? length : 0;
        });
    curl->easySetopt(e, CURLOPT_WRITEDATA, this);
    curl->easySetopt(
        e, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* self) -> size_t {
            const size_t length = size * count;
            return static_cast<BoundedReply*>(self)->bodyPiece(data, length) ? length : 0;
        });
    curl->easySetopt(e, CURLOPT_NOPROGRESS, 0L);
    curl->easySetopt(e, CURLOPT_XFERINFODATA, this);
    curl->easySetopt(
        e, CURLOPT_XFERINFOFUNCTION,
        +[](void* self, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent) -> int {
            auto* reply = static_cast<BoundedReply*>(self);
            if (sent != reply->m_sent && reply->m_silence.isActive()) {
                reply->m_silence.start();
            }
            reply->m_sent = sent;
            reply->m_sendTotal = total;
            return 0;
        });

    bool hasContentType = false;
    for (const QByteArray& name : m_request.rawHeaderList()) {
        const QByteArray lower = name.toLower();
        // The library writes these itself.
        if (lower == "accept-encoding" || lower == "content-length" || lower == "expect" ||
            lower == "transfer-encoding" || lower == "connection") {
            continue;
        }
        hasContentType = hasContentType || lower == "content-type";
        t.headers =
            curl->slistAppend(t.headers, (name + ": " + m_request.rawHeader(name)).constData());
    }
    t.headers = curl->slistAppend(t.headers, "Accept-Encoding: identity");
    // A signed request carries exactly the headers it was signed with (libcurl's signer takes
    // them all), and sends its body as an upload.
    const bool signing = !m_signature.provider.isEmpty();
    if (!signing) {
        // The body goes at once; no server gets to hold it back.
        t.headers = curl->slistAppend(t.headers, "Expect:");
        if (!hasContentType) {
            // Not the form type libcurl would name for a body.
            t.headers = curl->slistAppend(t.headers, "Content-Type:");
        }
    }
    curl->easySetopt(e, CURLOPT_HTTPHEADER, t.headers);
    if (!m_signature.provider.isEmpty()) {
        curl->easySetopt(e, CURLOPT_AWS_SIGV4, m_signature.provider.constData());
        curl->easySetopt(e, CURLOPT_USERNAME, m_signature.accessKey.constData());
        curl->easySetopt(e, CURLOPT_PASSWORD, m_signature.secretKey.constData());
    }

    if (m_method == "GET") {
        curl->easySetopt(e, CURLOPT_HTTPGET, 1L);
    } else if (m_method == "HEAD") {
        curl->easySetopt(e, CURLOPT_NOBODY, 1L);
    } else if (signing && m_method == "PUT") {
        m_uploaded = 0;
        curl->easySetopt(e, CURLOPT_UPLOAD, 1L);
        curl->easySetopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_requestBody.size()));
        curl->easySetopt(e, CURLOPT_READDATA, this);
        curl->easySetopt(
            e, CURLOPT_READFUNCTION,
            +[](char* into, size_t size, size_t count, void* self) -> size_t {
                auto* reply = static_cast<BoundedReply*>(self);
                const qint64 n = std::min<qint64>(qint64(size * count),
                                                  reply->m_requestBody.size() - reply->m_uploaded);
                std::memcpy(into, reply->m_requestBody.constData() + reply->m_uploaded, size_t(n));
                reply->m_uploaded += n;
                return size_t(n);
            });
    } else if (m_bodyDevice) {
        // Sent as a POST's body is, whatever the method's name.
        curl->easySetopt(e, CURLOPT_POST, 1L);
        if (m_method != "POST") {
            curl->easySetopt(e, CURLOPT_CUSTOMREQUEST, m_method.constData());
        }
        curl->easySetopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_bodyDevice->size()));
        curl->easySetopt(e, CURLOPT_READDATA, this);
        curl->easySetopt(
            e, CURLOPT_READFUNCTION,
            +[](char* into, size_t size, size_t count, void* self) -> size_t {
                return static_cast<BoundedReply*>(self)->readBody(into, size * count);
            });
        // For a sending the library itself starts again (a kept connection found closed).
        curl->easySetopt(e, CURLOPT_SEEKDATA, this);
        curl->easySetopt(
            e, CURLOPT_SEEKFUNCTION, +[](void* self, curl_off_t offset, int origin) -> int {
                QIODevice* body = static_cast<BoundedReply*>(self)->m_bodyDevice.get();
                return origin == SEEK_SET && body->seek(qint64(offset)) ? CURL_SEEKFUNC_OK
                                                                        : CURL_SEEKFUNC_FAIL;
            });
    } else if (signing && m_requestBody.isEmpty()) {
        curl->easySetopt(e, CURLOPT_CUSTOMREQUEST, m_method.constData());
    } else {
        if (m_method == "POST") {
            curl->easySetopt(e, CURLOPT_POST, 1L);
        } else {
            curl->easySetopt(e, CURLOPT_CUSTOMREQUEST, m_method.constData());
        }
        // Sent with a Content-Length, 0 for none: a server wants to hear that no body follows
        // rather than wait for one.
        curl->easySetopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_requestBody.size()));
        curl->easySetopt(e, CURLOPT_POSTFIELDS, m_requestBody.constData());
    }
    curl->multiAddHandle(t.multi, e);
}

void BoundedReply::watchSocket(int socket, int what) {
    if (!m_transfer) {
        return;  // the transfer is being ended, its notifiers with it
    }
    Transfer& t = *m_transfer;
    auto found = t.notifiers.find(socket);
    if (what == CURL_POLL_REMOVE) {
        if (found != t.notifiers.end()) {
            for (QSocketNotifier* notifier : *found) {
                if (notifier != nullptr) {
                    notifier->setEnabled(false);
                    notifier->disconnect();
                    notifier->deleteLater();
                }
            }
            t.notifiers.erase(found);
        }
        return;
    }
    if (found == t.notifiers.end()) {
        found = t.notifiers.insert(socket, {nullptr, nullptr});
    }
    const std::array<QSocketNotifier::Type, 2> types{QSocketNotifier::Read, QSocketNotifier::Write};
    const std::array<bool, 2> wanted{(what & CURL_POLL_IN) != 0, (what & CURL_POLL_OUT) != 0};
    for (size_t i = 0; i < 2; ++i) {
        QSocketNotifier*& notifier = (*found)[i];
        if (wanted[i] && notifier == nullptr) {
            notifier = new QSocketNotifier(qintptr(socket), types[i], this);
            const int events = i == 0 ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
            connect(notifier, &QSocketNotifier::activated, this,
                    [this, socket, events] { drive(socket, events); });
        }
        if (notifier != nullptr) {
            notifier->setEnabled(wanted[i]);
        }
    }
}

void BoundedReply::setCurlTimer(long milliseconds) {
    if (milliseconds < 0) {
        m_curlTimer.stop();
    } else {
        m_curlTimer.start(int(milliseconds));
    }
}

void BoundedReply::drive(int socket, int events) {
    if (!m_transfer || isFinished() || m_abandoned) {
        return;
    }
    Transfer& t = *m_transfer;
    int running = 0;
    t.curl->multiSocketAction(t.multi, curl_socket_t(socket), events, &running);
    bool ended = false;
    int result = CURLE_OK;
    int left = 0;
    while (CURLMsg* message = t.curl->multiInfoRead(t.multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
            ended = true;
            result = message->data.result;
        }
    }
    afterCurl(ended, result);
}

bool BoundedReply::headLine(const char* data, size_t length) {
    if (m_silence.isActive()) {
        m_silence.start();
    }
    m_headBytes += qint64(length);
    if (m_headBytes > kMaxHeadBytes) {
        m_stoppedFor = Outcome::TooLarge;
        return false;
    }
    if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        const QList<QByteArray> parts = trimmed(data, length).split(' ');
        m_headStatus = parts.size() > 1 ? parts[1].toInt() : 0;
        m_headLines.clear();
        return true;
    }
    const QByteArray line = trimmed(data, length);
    if (!line.isEmpty()) {
        if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            m_headLines.append(
                {line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        }
        return true;
    }
    // The head ended.
    const int status = m_headStatus;
    if (status / 100 == 1) {
        return true;  // an interim answer; the real one follows, within the same bound
    }
    QByteArray location;
    for (const auto& [name, value] : std::as_const(m_headLines)) {
        if (name == "location") {
            location = value;
        }
    }
    const bool follows =
        status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (follows && !location.isEmpty()) {
        const QUrl target = m_url.resolved(QUrl::fromEncoded(location));
        if (m_redirects >= std::min(kMaxRedirects, m_request.maximumRedirectsAllowed())) {
            m_stoppedFor = Outcome::Broken;
            m_stopError = QNetworkReply::TooManyRedirectsError;
        } else if (!isHttpAddress(target)) {
            m_stoppedFor = Outcome::Broken;
            m_stopError = QNetworkReply::ProtocolUnknownError;
        } else if (m_url.scheme().toLower() == QLatin1String("https") &&
                   target.scheme().toLower() != QLatin1String("https")) {
            m_stoppedFor = Outcome::Broken;
            m_stopError = QNetworkReply::InsecureRedirectError;
        } else {
            m_redirectTo = target;
        }
        // Nothing of a redirect's own body is read.
        return false;
    }
    m_status = status;
    m_headers = m_headLines;
    const qint64 announced = contentLength();
    if (announced > m_limits.maxBytes && hasBody(m_method, status)) {
        m_stoppedFor = Outcome::TooLarge;
        return false;
    }
    if (announced > 0 && hasBody(m_method, status)) {
        m_body.reserve(announced);
    }
    m_chunked = rawHeader("Transfer-Encoding").toLower().contains("chunked");
    m_chunk = {};
    m_headReady = true;
    return true;
}

bool BoundedReply::bodyPiece(const char* data, size_t length) {
    if (m_silence.isActive()) {
        m_silence.start();
    }
    if (m_stoppedFor != Outcome::Running) {
        return false;
    }
    if (!m_chunked) {
        return keep(data, qint64(length));
    }
    // The chunked framing comes raw too, so that its every byte is bounded: sizes, extensions and
    // trailers together within kMaxHeadBytes beside the data.
    const char* end = data + length;
    while (data < end) {
        if (m_chunk.state == Chunk::Data) {
            const qint64 n = std::min<qint64>(m_chunk.left, end - data);
            if (!keep(data, n)) {
                return false;
            }
            data += n;
            m_chunk.left -= n;
            if (m_chunk.left == 0) {
                m_chunk.state = Chunk::DataEnd;
            }
            continue;
        }
        const char c = *data++;
        if (++m_chunk.framing > kMaxHeadBytes + m_limits.maxBytes * 8) {
            m_stoppedFor = Outcome::TooLarge;
            return false;
        }
        switch (m_chunk.state) {
            case Chunk::Size:
                if (std::isxdigit(static_cast<unsigned char>(c)) != 0 && m_chunk.digits < 15) {
                    m_chunk.left = m_chunk.left * 16 + QByteArray(1, c).toLongLong(nullptr, 16);
                    ++m_chunk.digits;
                } else if (m_chunk.digits > 0 && c == '\r') {
                    m_chunk.state = Chunk::SizeEnd;
                } else if (m_chunk.digits > 0 && (c == ';' || c == ' ' || c == '\t')) {
                    m_chunk.state = Chunk::Extension;
                } else {
                    m_stoppedFor = Outcome::Broken;
                    m_stopError = QNetworkReply::ProtocolFailure;
                    return false;
                }
                break;
            case Chunk::Extension:
                if (++m_chunk.extra > kMaxHeadBytes) {
                    m_stoppedFor = Outcome::TooLarge;
                    return false;
                }
                if (c == '\r') {
                    m_chunk.state = Chunk::SizeEnd;
                }
                break;
            case Chunk::SizeEnd:
                if (c != '\n') {
                    m_stoppedFor = Outcome::Broken;
                    m_stopError = QNetworkReply::ProtocolFailure;
                    return false;
                }
                m_chunk.state = m_chunk.left > 0 ? Chunk::Data : Chunk::Trailer;
                m_chunk.lineStart = true;
                break;
            case Chunk::DataEnd:
                if (c == '\n') {
                    m_chunk = Chunk{Chunk::Size, 0, 0, m_chunk.extra, m_chunk.framing, true};
                } else if (c != '\r') {
                    m_stoppedFor = Outcome::Broken;
                    m_stopError = QNetworkReply::ProtocolFailure;
                    return false;
                }
                break;
            case Chunk::Trailer:
                if (++m_chunk.extra > kMaxHeadBytes) {
                    m_stoppedFor = Outcome::TooLarge;
                    return false;
                }
                if (c == '\n') {
                    if (m_chunk.lineStart) {
                        m_chunk.state = Chunk::Done;
                    }
                    m_chunk.lineStart = true;
                } else if (c != '\r') {
                    m_chunk.lineStart = false;
                }
                break;
            case Chunk::Data:
            case Chunk::Done:
                break;
        }
    }
    return true;
}

size_t BoundedReply::readBody(char* into, size_t length) {
    const qint64 left = m_bodyDevice->size() - m_bodyDevice->pos();
    const qint64 n = m_bodyDevice->read(into, std::min(qint64(length), left));
    if (n < 0 || (n == 0 && left > 0)) {
        // Short of the length already announced: no body the server could take as whole.
        m_stoppedFor = Outcome::Broken;
        m_stopError = QNetworkReply::UnknownNetworkError;
        return CURL_READFUNC_ABORT;
    }
    return size_t(n);
}

bool BoundedReply::keep(const char* data, qint64 length) {
    if (m_body.size() + length > m_limits.maxBytes) {
        m_stoppedFor = Outcome::TooLarge;
        return false;
    }
    m_body.append(data, qsizetype(length));
    return true;
}

void BoundedReply::afterCurl(bool ended, int result) {
    // Told only here, outside the library's calls: a handler may abort or end this object.
    const QPointer<BoundedReply> self(this);
    // A head within the cap is told even when the body ran over it in the same read.
    if (m_headReady && !m_headTold) {
        m_headTold = true;
        emit headReceived();
        if (!self || m_abandoned) {
            return;
        }
    }
    if (m_body.size() > m_toldBytes && m_stoppedFor == Outcome::Running) {
        const qint64 from = m_toldBytes;
        m_toldBytes = m_body.size();
        emit bodyReceived(from);
        if (!self || m_abandoned) {
            return;
        }
    }
    // A sending again from the start after a 307 or 308 is told only once it passes the last.
    if (m_sent > m_sentTold) {
        m_sentTold = m_sent;
        emit uploadProgress(m_sent, m_sendTotal);
        if (!self || m_abandoned) {
            return;
        }
    }
    if (!ended) {
        return;
    }
    const auto code = CURLcode(result);
    if (m_stoppedFor == Outcome::Running && m_redirectTo.isValid()) {
        // 301 and 302 turn a POST into a GET, as browsers do; 303 turns everything but a HEAD.
        const int status = m_headStatus;
        if ((status == 303 && m_method != "HEAD") ||
            ((status == 301 || status == 302) && m_method == "POST")) {
            m_method = "GET";
            m_requestBody.clear();
            m_bodyDevice.reset();
        }
        ++m_redirects;
        m_url = m_redirectTo;
        endTransfer();
        start();
        return;
    }
    const QString words = m_transfer ? QString::fromUtf8(m_transfer->error.data()) : QString();
    const QString said =
        !words.isEmpty()
            ? words
            : QString::fromUtf8(m_transfer ? m_transfer->curl->easyStrerror(code) : "");
    if (m_stoppedFor != Outcome::Running) {
        const QNetworkReply::NetworkError error = m_stopError != QNetworkReply::NoError
                                                      ? m_stopError
                                                      : QNetworkReply::OperationCanceledError;
        if (m_stoppedFor == Outcome::TooLarge) {
            m_body.clear();
        }
        finishWith(m_stoppedFor, error, {});
        return;
    }
    const qint64 length = contentLength();
    const bool short_ = length >= 0 && m_body.size() < length && hasBody(m_method, m_status);
    if (m_status == 0) {
        finishWith(code == CURLE_OK ? Outcome::Broken : Outcome::Unreachable,
                   code == CURLE_OK ? QNetworkReply::ProtocolFailure : errorOf(code), said);
    } else if (short_ || code == CURLE_PARTIAL_FILE) {
        finishWith(Outcome::CutShort, errorOf(code == CURLE_OK ? CURLE_PARTIAL_FILE : code), said);
    } else if (code != CURLE_OK) {
        finishWith(Outcome::Broken, errorOf(code), said);
    } else {
        finishWith(Outcome::Complete, QNetworkReply::NoError, {});
    }
}

void BoundedReply::endTransfer() {
    m_curlTimer.stop();
    m_transfer.reset();
}

void BoundedReply::finishWith(Outcome outcome, QNetworkReply::NetworkError error,
                              const QString& words) {
    endTransfer();
    m_deadline.stop();
    m_silence.stop();
    m_outcome = outcome;
    m_error = error;
    m_errorWords = words;
    emit finished();
}

void BoundedReply::stopFor(Outcome outcome) {
    if (isFinished() || m_abandoned) {
        return;
    }
    if (outcome == Outcome::TooLarge) {
        m_body.clear();
    }
    const qint64 length = contentLength();
    if (outcome == Outcome::Broken && length >= 0 && m_body.size() < length &&
        hasBody(m_method, m_status)) {
        outcome = Outcome::CutShort;
    }
    finishWith(outcome, QNetworkReply::OperationCanceledError, {});
}

void BoundedReply::abort() {
    m_abandoned = true;
    m_deadline.stop();
    m_silence.stop();
    endTransfer();
}

bool BoundedReply::isSuccess() const {
    return m_outcome == Outcome::Complete && m_status >= 200 && m_status < 300;
}

QByteArray BoundedReply::rawHeader(const QByteArray& name) const {
    const QByteArray lower = name.toLower();
    QByteArray value;
    for (const auto& [headerName, headerValue] : m_headers) {
        if (headerName == lower) {
            value = headerValue;
        }
    }
    return value;
}

qint64 BoundedReply::contentLength() const {
    const QByteArray value = rawHeader("Content-Length");
    bool ok = false;
    const qint64 length = value.toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

QString BoundedReply::errorText() const {
    switch (m_outcome) {
        case Outcome::Running:
            return QStringLiteral("the answer has not ended");
        case Outcome::Complete:
            return isSuccess() ? QString()
                               : QStringLiteral("the server answered with status %1").arg(status());
        case Outcome::TooLarge:
            return QStringLiteral("the answer is larger than %1 bytes").arg(m_limits.maxBytes);
        case Outcome::TooLate:
            return QStringLiteral("no whole answer within %1 ms").arg(m_limits.deadline.count());
        case Outcome::CutShort:
            return QStringLiteral("the answer was cut off");
        case Outcome::Unreachable:
        case Outcome::Broken:
            // The library's own words name the address: only the error's name.
            return QString::fromLatin1(
                QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(m_error));
    }
    return {};
}

QString BoundedReply::networkErrorString() const {
    return m_errorWords.isEmpty() ? errorText() : m_errorWords;
}

}  // namespace platform
