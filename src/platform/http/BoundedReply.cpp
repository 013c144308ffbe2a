#include "platform/http/BoundedReply.h"

#include <QEvent>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/http/CurlErrors.h"
#include "platform/http/CurlLibrary.h"
#include "platform/http/CurlSession.h"
#include "platform/http/HttpAddress.h"
#include "platform/http/ProxyRule.h"

namespace platform {

namespace {

constexpr long kLeastReadBuffer = 1024;

// What a caller's headers may carry that belongs to one origin alone.
constexpr std::array<const char*, 3> kCredentialHeaders{"authorization", "cookie",
                                                        "proxy-authorization"};

int portOf(const QUrl& url) {
    return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80);
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().toLower() == b.scheme().toLower() &&
           a.host().toLower() == b.host().toLower() && portOf(a) == portOf(b);
}

}  // namespace

// The libcurl side of one request: its handle, in this thread's session, and its header list.
struct BoundedReply::Transfer {
    CurlSession* session = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // Whether the answer ended whole, so that its connection may serve the next request.
    bool whole = false;
    std::array<char, CURL_ERROR_SIZE> error{};

    ~Transfer() {
        if (easy != nullptr) {
            session->remove(easy, whole);
            session->giveBack(easy);
        }
        if (headers != nullptr) {
            session->curl().slistFreeAll(headers);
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
    if (CurlSession::hasThisThreadEnded()) {
        // Nothing of this thread runs any more to start it, time it or tell of it.
        m_cause = Cause::ThreadEnded;
        m_outcome = Outcome::Unreachable;
        m_error = QNetworkReply::UnknownNetworkError;
        return;
    }
    m_deadlineLeft = m_limits.deadline;
    startDeadline(m_deadlineLeft);
    if (CurlSession* session = CurlSession::forThisThread()) {
        session->follow(this);
    }
    // Started from the event loop, so that every outcome, a refusal included, comes after the
    // caller has connected to it.
    QTimer::singleShot(0, this, &BoundedReply::startFromEventLoop);
}

void BoundedReply::startFromEventLoop() {
    // libcurl asks to be driven at once for a new transfer: done here, rather than a turn of the
    // event loop later. Nothing of this object is touched after start(): a request that ended
    // there has told its handlers, and one of them may have deleted this object's owner.
    if (CurlSession* session = start()) {
        session->driveIfDue();
    }
}

BoundedReply::~BoundedReply() {
    abort();
}

bool BoundedReply::event(QEvent* event) {
    // Told on the thread it leaves, before it goes: a transfer runs on that thread's session, and
    // only that thread may stop its timers. One not started yet has its deadline started again,
    // with what is left of it, by the thread that starts it.
    if (event->type() == QEvent::ThreadChange) {
        if (m_transfer) {
            abort();
        } else if (m_deadline.isActive()) {
            m_deadlineLeft =
                std::chrono::milliseconds(std::max<qint64>(0, m_deadlineDue.remainingTime()));
            m_deadline.stop();
        }
        leaveSession();
    }
    return QObject::event(event);
}

void BoundedReply::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_deadline.timerId()) {
        m_deadline.stop();
        stopFor(Outcome::TooLate);
    } else if (event->timerId() == m_silence.timerId()) {
        m_silence.stop();
        // As when the connection breaks: whatever came of the answer, it did not end.
        m_cause = Cause::Silence;
        stopFor(m_status == 0 ? Outcome::Unreachable : Outcome::Broken);
    } else {
        QObject::timerEvent(event);
    }
}

void BoundedReply::startDeadline(std::chrono::milliseconds left) {
    m_deadlineDue = QDeadlineTimer(left);
    m_deadline.start(int(left.count()), this);
}

void BoundedReply::restartSilence() {
    if (m_silence.isActive()) {
        m_silence.start(m_request.transferTimeout(), this);
    }
}

CurlSession* BoundedReply::start() {
    if (isFinished() || m_abandoned) {
        return nullptr;
    }
    // A read buffer of 0 would mean "unbounded" to a network layer; none is taken.
    if (m_limits.readBufferBytes <= 0 || m_limits.maxBytes < 0) {
        m_cause = Cause::Limits;
        finishWith(Outcome::Broken, QNetworkReply::UnknownNetworkError, {});
        return nullptr;
    }
    if (!isHttpAddress(m_url)) {
        m_cause = Cause::NotHttp;
        finishWith(Outcome::Unreachable, QNetworkReply::ProtocolUnknownError, {});
        return nullptr;
    }
    // The first sending or a 307/308 redirect's: the same bytes from the start.
    if (m_bodyDevice &&
        (!m_bodyDevice->isReadable() || m_bodyDevice->isSequential() || !m_bodyDevice->seek(0))) {
        m_cause = Cause::BodyUnreadable;
        finishWith(Outcome::Broken, QNetworkReply::UnknownNetworkError, {});
        return nullptr;
    }
    CurlSession* session = CurlSession::forThisThread();
    CURL* e = session != nullptr ? session->takeEasy() : nullptr;
    if (e == nullptr) {
        m_cause = CurlSession::hasThisThreadEnded() ? Cause::ThreadEnded : Cause::NoLibrary;
        finishWith(Outcome::Unreachable, QNetworkReply::UnknownNetworkError, {});
        return nullptr;
    }
    session->follow(this);
    if (!m_deadline.isActive()) {
        startDeadline(m_deadlineLeft);  // handed over from another thread
    }
    const CurlLibrary& curl = session->curl();
    m_transfer = std::make_unique<Transfer>();
    Transfer& t = *m_transfer;
    t.session = session;
    t.easy = e;
    m_headStatus = 0;
    m_headLines.clear();
    m_headBytes = 0;
    m_redirectTo.clear();

    const QByteArray address = m_url.toEncoded();
    curl.easySetopt(e, CURLOPT_URL, address.constData());
    // No other protocol, not even on a redirect; redirects are followed here, not by libcurl.
    curl.easySetopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easySetopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easySetopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // HTTP/2 would have the library take a stream's data whether or not anyone reads it.
    curl.easySetopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl.easySetopt(e, CURLOPT_NOSIGNAL, 1L);
    if (m_freshConnection || !mayRepeat()) {
        // A request that may not be repeated goes on a connection of its own: neither libcurl nor
        // this reader sends it again when a kept connection turns out closed, after the server
        // may have acted on it.
        curl.easySetopt(e, CURLOPT_FRESH_CONNECT, 1L);
    }
    // A request given up while its host name is looked up leaves the lookup to end on its own
    // thread rather than wait for it: a name server that never answers holds no one.
    curl.easySetopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl.easySetopt(e, CURLOPT_ERRORBUFFER, t.error.data());
    curl.easySetopt(
        e, CURLOPT_BUFFERSIZE,
        long(std::clamp<qint64>(m_limits.readBufferBytes, kLeastReadBuffer, CURL_MAX_READ_SIZE)));
    // Raw bodies: libcurl unpacks nothing, and hands over chunked framing as it came (it still
    // reads it to find the end), so that no byte of it passes unbounded.
    curl.easySetopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl.easySetopt(e, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
    // The proxy is ours to choose (ProxyRule), never the library's reading of the environment:
    // an empty one goes direct, and the library's own exceptions are none.
    m_proxy = ProxyRule::proxyFor(m_url);
    m_tunnelMade = false;
    curl.easySetopt(e, CURLOPT_PROXY, m_proxy.constData());
    curl.easySetopt(e, CURLOPT_NOPROXY, "");
    if (const QByteArray file = qgetenv("SSL_CERT_FILE"); !file.isEmpty()) {
        // OpenSSL's own variable for the certificates to trust, as every OpenSSL client reads it:
        // the server's, and an https proxy's.
        curl.easySetopt(e, CURLOPT_CAINFO, file.constData());
        curl.easySetopt(e, CURLOPT_PROXY_CAINFO, file.constData());
    }
    const int silence = m_request.transferTimeout();
    long connect = silence > 0 ? long(silence) : 0;
    if (const auto ms = long(m_limits.connect.count()); ms > 0) {
        connect = connect > 0 ? std::min(connect, ms) : ms;
    }
    if (connect > 0) {
        curl.easySetopt(e, CURLOPT_CONNECTTIMEOUT_MS, connect);
    }
    if (silence > 0) {
        m_silence.start(silence, this);
    }
    curl.easySetopt(e, CURLOPT_HEADERDATA, this);
    curl.easySetopt(
        e, CURLOPT_HEADERFUNCTION,
        +[](char* data, size_t size, size_t count, void* self) -> size_t {
            const size_t length = size * count;
            return static_cast<BoundedReply*>(self)->headLine(data, length) ? length : 0;
        });
    curl.easySetopt(e, CURLOPT_WRITEDATA, this);
    curl.easySetopt(
        e, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* self) -> size_t {
            const size_t length = size * count;
            return static_cast<BoundedReply*>(self)->bodyPiece(data, length) ? length : 0;
        });
    curl.easySetopt(e, CURLOPT_NOPROGRESS, 0L);
    curl.easySetopt(e, CURLOPT_XFERINFODATA, this);
    curl.easySetopt(
        e, CURLOPT_XFERINFOFUNCTION,
        +[](void* self, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent) -> int {
            auto* reply = static_cast<BoundedReply*>(self);
            if (sent != reply->m_sent) {
                reply->restartSilence();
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
            curl.slistAppend(t.headers, (name + ": " + m_request.rawHeader(name)).constData());
    }
    t.headers = curl.slistAppend(t.headers, "Accept-Encoding: identity");
    // A signed request carries exactly the headers it was signed with (libcurl's signer takes
    // them all), and sends its body as an upload.
    const bool signing = !m_signature.provider.isEmpty();
    if (!signing) {
        // The body goes at once; no server gets to hold it back.
        t.headers = curl.slistAppend(t.headers, "Expect:");
        if (!hasContentType) {
            // Not the form type libcurl would name for a body.
            t.headers = curl.slistAppend(t.headers, "Content-Type:");
        }
    }
    curl.easySetopt(e, CURLOPT_HTTPHEADER, t.headers);
    if (signing) {
        curl.easySetopt(e, CURLOPT_AWS_SIGV4, m_signature.provider.constData());
        curl.easySetopt(e, CURLOPT_USERNAME, m_signature.accessKey.constData());
        curl.easySetopt(e, CURLOPT_PASSWORD, m_signature.secretKey.constData());
    }
    setRequestBody(e, signing);
    session->add(e, this);
    return session;
}

void BoundedReply::setRequestBody(void* e, bool signing) {
    const CurlLibrary& curl = m_transfer->session->curl();
    if (m_method == "GET") {
        curl.easySetopt(e, CURLOPT_HTTPGET, 1L);
    } else if (m_method == "HEAD") {
        curl.easySetopt(e, CURLOPT_NOBODY, 1L);
    } else if (signing && m_method == "PUT") {
        m_uploaded = 0;
        curl.easySetopt(e, CURLOPT_UPLOAD, 1L);
        curl.easySetopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_requestBody.size()));
        curl.easySetopt(e, CURLOPT_READDATA, this);
        curl.easySetopt(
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
        curl.easySetopt(e, CURLOPT_POST, 1L);
        if (m_method != "POST") {
            curl.easySetopt(e, CURLOPT_CUSTOMREQUEST, m_method.constData());
        }
        curl.easySetopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_bodyDevice->size()));
        curl.easySetopt(e, CURLOPT_READDATA, this);
        curl.easySetopt(
            e, CURLOPT_READFUNCTION,
            +[](char* into, size_t size, size_t count, void* self) -> size_t {
                return static_cast<BoundedReply*>(self)->readBody(into, size * count);
            });
        // For a sending the library itself starts again (a kept connection found closed).
        curl.easySetopt(e, CURLOPT_SEEKDATA, this);
        curl.easySetopt(
            e, CURLOPT_SEEKFUNCTION, +[](void* self, curl_off_t offset, int origin) -> int {
                QIODevice* body = static_cast<BoundedReply*>(self)->m_bodyDevice.get();
                return origin == SEEK_SET && body->seek(qint64(offset)) ? CURL_SEEKFUNC_OK
                                                                        : CURL_SEEKFUNC_FAIL;
            });
    } else if (signing && m_requestBody.isEmpty()) {
        curl.easySetopt(e, CURLOPT_CUSTOMREQUEST, m_method.constData());
    } else {
        if (m_method == "POST") {
            curl.easySetopt(e, CURLOPT_POST, 1L);
        } else {
            curl.easySetopt(e, CURLOPT_CUSTOMREQUEST, m_method.constData());
        }
        // Sent with a Content-Length, 0 for none: a server wants to hear that no body follows
        // rather than wait for one.
        curl.easySetopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_requestBody.size()));
        curl.easySetopt(e, CURLOPT_POSTFIELDS, m_requestBody.constData());
    }
}

void BoundedReply::afterCurl(bool ended, int result) {
    if (!m_transfer || isFinished() || m_abandoned) {
        return;
    }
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
        followRedirect();
        return;
    }
    if (m_stoppedFor == Outcome::Running && failedOnAKeptConnection(code)) {
        // A kept connection the server had closed, or holding bytes no request asked for: the
        // request goes once more, on a connection of its own.
        m_freshConnection = true;
        endTransfer();
        start();
        return;
    }
    // libcurl's words, made only for a failure.
    const auto said = [this, code] {
        const QString words = QString::fromUtf8(m_transfer->error.data());
        return !words.isEmpty() ? words
                                : QString::fromUtf8(m_transfer->session->curl().easyStrerror(code));
    };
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
    m_cause = Cause::Network;
    const qint64 length = contentLength();
    const bool short_ = length >= 0 && m_body.size() < length && hasBody(m_method, m_status);
    if (m_status == 0) {
        finishWith(code == CURLE_OK ? Outcome::Broken : Outcome::Unreachable,
                   code == CURLE_OK ? QNetworkReply::ProtocolFailure : networkErrorOf(code),
                   said());
    } else if (short_ || code == CURLE_PARTIAL_FILE) {
        finishWith(Outcome::CutShort, networkErrorOf(code == CURLE_OK ? CURLE_PARTIAL_FILE : code),
                   said());
    } else if (code != CURLE_OK) {
        finishWith(Outcome::Broken, networkErrorOf(code), said());
    } else {
        m_cause = Cause::None;
        // Kept only after a body read to the end of its framing: bytes after an answer that has
        // none by its status or method (HEAD, 204, 304) could only be read as the next one's.
        m_transfer->whole = hasBody(m_method, m_status);
        finishWith(Outcome::Complete, QNetworkReply::NoError, {});
    }
}

bool BoundedReply::isTunnelAnswer() const {
    // Asked of libcurl, never guessed: a kept tunnel asks nothing of its proxy, a SOCKS proxy
    // answers with no head, and a host NO_PROXY names goes direct. At the end of a tunnel's
    // answer libcurl has noted the proxy's status and no answer of the server's yet; the
    // server's status line is noted as it comes.
    if (!m_tunnelMade && m_transfer && ProxyRule::speaksHttp(m_proxy)) {
        const CurlLibrary& curl = m_transfer->session->curl();
        long proxyStatus = 0;
        long serverStatus = 0;
        curl.easyGetinfo(m_transfer->easy, CURLINFO_HTTP_CONNECTCODE, &proxyStatus);
        curl.easyGetinfo(m_transfer->easy, CURLINFO_RESPONSE_CODE, &serverStatus);
        return proxyStatus != 0 && serverStatus == 0;
    }
    return false;
}

bool BoundedReply::proxyInTheWay() const {
    return !m_proxy.isEmpty() && !m_tunnelMade && m_status == 0;
}

bool BoundedReply::mayRepeat() const {
    // Only these ask for nothing to be done at the server; every other request (a sign-in, an
    // upload, a deletion) is sent once at most, whatever RFC 9110 says of its method.
    return m_method == "GET" || m_method == "HEAD";
}

bool BoundedReply::failedOnAKeptConnection(int result) const {
    // The failures of a connection that ended, or was read past an answer, while it was idle.
    constexpr std::array<CURLcode, 6> kFailures{
        CURLE_UNSUPPORTED_PROTOCOL, CURLE_GOT_NOTHING,        CURLE_RECV_ERROR,
        CURLE_SEND_ERROR,           CURLE_WEIRD_SERVER_REPLY, CURLE_SSL_CONNECT_ERROR};
    if (!mayRepeat() || m_freshConnection || m_headBytes > 0 ||
        std::find(kFailures.begin(), kFailures.end(), CURLcode(result)) == kFailures.end()) {
        return false;
    }
    long made = 0;
    m_transfer->session->curl().easyGetinfo(m_transfer->easy, CURLINFO_NUM_CONNECTS, &made);
    return made == 0;
}

void BoundedReply::followRedirect() {
    // 301 and 302 turn a POST into a GET, as browsers do; 303 turns everything but a HEAD.
    const int status = m_headStatus;
    if ((status == 303 && m_method != "HEAD") ||
        ((status == 301 || status == 302) && m_method == "POST")) {
        m_method = "GET";
        m_requestBody.clear();
        m_bodyDevice.reset();
    }
    if (!sameOrigin(m_url, m_redirectTo)) {
        // Credentials the caller gave for one origin never go to another.
        for (const char* name : kCredentialHeaders) {
            for (const QByteArray& header : m_request.rawHeaderList()) {
                if (header.toLower() == name) {
                    m_request.setRawHeader(header, QByteArray());
                }
            }
        }
        m_signature = {};
    }
    ++m_redirects;
    m_freshConnection = false;
    m_url = m_redirectTo;
    endTransfer();
    start();
}

void BoundedReply::endTransfer() {
    m_transfer.reset();
}

void BoundedReply::leaveSession() {
    if (m_session != nullptr) {
        m_session->unfollow(this);
    }
}

void BoundedReply::finishWith(Outcome outcome, QNetworkReply::NetworkError error,
                              const QString& words) {
    endTransfer();
    leaveSession();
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

bool BoundedReply::stop(Outcome outcome, Cause cause, QNetworkReply::NetworkError error) {
    m_stoppedFor = outcome;
    m_cause = cause;
    m_stopError = error;
    return false;
}

void BoundedReply::abort() {
    m_abandoned = true;
    m_deadline.stop();
    m_silence.stop();
    endTransfer();
    leaveSession();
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

}  // namespace platform
