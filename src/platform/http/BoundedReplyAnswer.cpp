// The answer's side of BoundedReply: libcurl's callbacks for the head and the body, each byte
// counted against its bound as it arrives.
#include <algorithm>
#include <cctype>
#include <cstring>

#include <curl/curl.h>

#include "platform/http/BoundedReply.h"
#include "platform/http/HttpAddress.h"
#include "platform/http/ProxyRule.h"

namespace platform {

namespace {

// The bytes of [begin, end) without the white space (as QByteArray::trimmed() sees it) at either
// end; read in place, since a head comes line by line for every answer.
struct Span {
    const char* begin;
    const char* end;
};

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

Span trimmed(const char* begin, const char* end) {
    while (begin < end && isSpace(*begin)) {
        ++begin;
    }
    while (end > begin && isSpace(end[-1])) {
        --end;
    }
    return {begin, end};
}

}  // namespace

bool BoundedReply::headLine(const char* data, size_t length) {
    restartSilence();
    m_headBytes += qint64(length);
    if (m_headBytes > kMaxHeadBytes) {
        return stop(Outcome::TooLarge, Cause::HeadBound);
    }
    const Span line = trimmed(data, data + length);
    if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        // The status is the second of the line's words between single spaces.
        const char* code = std::find(line.begin, line.end, ' ');
        m_headStatus = 0;
        if (code != line.end) {
            ++code;
            const char* codeEnd = std::find(code, line.end, ' ');
            m_headStatus = QByteArray::fromRawData(code, codeEnd - code).toInt();
        }
        m_headLines.clear();
        return true;
    }
    if (line.begin != line.end) {
        const char* colon = std::find(line.begin, line.end, ':');
        if (colon != line.end && colon != line.begin) {
            const Span name = trimmed(line.begin, colon);
            const Span value = trimmed(colon + 1, line.end);
            m_headLines.append({QByteArray(name.begin, name.end - name.begin).toLower(),
                                QByteArray(value.begin, value.end - value.begin)});
        }
        return true;
    }
    return headEnded();
}

bool BoundedReply::headEnded() {
    const int status = m_headStatus;
    if (status / 100 == 1) {
        return true;  // an interim answer; the real one follows, within the same bound
    }
    if (isTunnelAnswer()) {
        // The proxy's answer to the tunnel asked for, never told as the server's.
        if (status / 100 != 2) {
            m_proxyStatus = status;
            return stop(Outcome::Unreachable, Cause::ProxyRefused,
                        status == 407 ? QNetworkReply::ProxyAuthenticationRequiredError
                                      : QNetworkReply::UnknownProxyError);
        }
        m_tunnelMade = true;
        m_headStatus = 0;
        m_headLines.clear();
        m_headBytes = 0;
        return true;
    }
    if (isPlainProxyRefusal(status)) {
        m_proxyStatus = status;
        return stop(Outcome::Unreachable, Cause::ProxyRefused,
                    status == 407 ? QNetworkReply::ProxyAuthenticationRequiredError
                                  : QNetworkReply::UnknownProxyError);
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
            return stop(Outcome::Broken, Cause::TooManyRedirects,
                        QNetworkReply::TooManyRedirectsError);
        }
        if (!isHttpAddress(target)) {
            return stop(Outcome::Broken, Cause::RedirectNotHttp,
                        QNetworkReply::ProtocolUnknownError);
        }
        if (m_url.scheme().toLower() == QLatin1String("https") &&
            target.scheme().toLower() != QLatin1String("https")) {
            return stop(Outcome::Broken, Cause::InsecureRedirect,
                        QNetworkReply::InsecureRedirectError);
        }
        m_redirectTo = target;
        // Nothing of a redirect's own body is read.
        return false;
    }
    m_status = status;
    m_headers = m_headLines;
    const qint64 announced = contentLength();
    if (announced > m_limits.maxBytes && hasBody(m_method, status)) {
        return stop(Outcome::TooLarge, Cause::BodyCap);
    }
    if (announced > 0 && hasBody(m_method, status)) {
        m_body.reserve(announced);
    }
    m_chunked = rawHeader("Transfer-Encoding").toLower().contains("chunked");
    m_chunk = {};
    m_headReady = true;
    return true;
}

bool BoundedReply::isPlainProxyRefusal(int status) const {
    // Over plain http an http proxy answers in the server's place: 407 is only ever its own, and
    // a gateway's failure is what it answers when it cannot reach the server. The same statuses
    // of the server's, passed on, carry nothing that tells them apart for certain (a Via header
    // is added to either by some proxies and to neither by others), so both are the proxy's.
    const bool proxyAnswers =
        ProxyRule::speaksHttp(m_proxy) && m_url.scheme().toLower() == QLatin1String("http");
    return proxyAnswers && (status == 407 || status == 502 || status == 503 || status == 504);
}

bool BoundedReply::bodyPiece(const char* data, size_t length) {
    restartSilence();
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
        if (!chunkFraming(*data++)) {
            return false;
        }
    }
    return true;
}

bool BoundedReply::chunkFraming(char c) {
    if (++m_chunk.framing > kMaxHeadBytes + m_limits.maxBytes * 8) {
        return stop(Outcome::TooLarge, Cause::FramingBound);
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
                return stop(Outcome::Broken, Cause::ChunkFraming, QNetworkReply::ProtocolFailure);
            }
            break;
        case Chunk::Extension:
            if (++m_chunk.extra > kMaxHeadBytes) {
                return stop(Outcome::TooLarge, Cause::FramingBound);
            }
            if (c == '\r') {
                m_chunk.state = Chunk::SizeEnd;
            }
            break;
        case Chunk::SizeEnd:
            if (c != '\n') {
                return stop(Outcome::Broken, Cause::ChunkFraming, QNetworkReply::ProtocolFailure);
            }
            m_chunk.state = m_chunk.left > 0 ? Chunk::Data : Chunk::Trailer;
            m_chunk.lineStart = true;
            break;
        case Chunk::DataEnd:
            if (c == '\n') {
                m_chunk = Chunk{Chunk::Size, 0, 0, m_chunk.extra, m_chunk.framing, true};
            } else if (c != '\r') {
                return stop(Outcome::Broken, Cause::ChunkFraming, QNetworkReply::ProtocolFailure);
            }
            break;
        case Chunk::Trailer:
            if (++m_chunk.extra > kMaxHeadBytes) {
                return stop(Outcome::TooLarge, Cause::FramingBound);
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
    return true;
}

size_t BoundedReply::readBody(char* into, size_t length) {
    const qint64 left = m_bodyDevice->size() - m_bodyDevice->pos();
    const qint64 n = m_bodyDevice->read(into, std::min(qint64(length), left));
    if (n < 0 || (n == 0 && left > 0)) {
        // Short of the length already announced: no body the server could take as whole.
        stop(Outcome::Broken, Cause::BodyUnreadable, QNetworkReply::UnknownNetworkError);
        return CURL_READFUNC_ABORT;
    }
    return size_t(n);
}

bool BoundedReply::keep(const char* data, qint64 length) {
    if (m_body.size() + length > m_limits.maxBytes) {
        return stop(Outcome::TooLarge, Cause::BodyCap);
    }
    m_body.append(data, qsizetype(length));
    return true;
}

}  // namespace platform
