/*
 * Implements the reader as a state machine over one buffer: append adds bytes, and next consumes
 * lines or body bytes from m_offset and returns one event per call. State moves RequestLine,
 * Headers, Body, Done, and Done resets the head for the next request; fail moves to Failed for
 * good and drops the buffer. Consumed bytes stay in front of m_offset until compact removes them.
 */
#include "platform/http/HttpRequestReader.h"

#include <utility>

namespace platform {

namespace {

// True for a non-empty run of letters, digits and the listed symbols; spaces, colons and control
// bytes fail.
bool isToken(const QByteArray& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Decimal digits only, with no sign or spaces; at most 18 digits keeps the value below 10^18, so
// it cannot overflow qint64. An empty value gives nullopt.
std::optional<qint64> parseLength(const QByteArray& text) {
    if (text.isEmpty() || text.size() > 18) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

QByteArray HttpRequestHead::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool HttpRequestHead::hasHeader(const QByteArray& name) const {
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QByteArray HttpRequestHead::path() const {
    const qsizetype question = target.indexOf('?');
    return question < 0 ? target : target.left(question);
}

// Looks for the token as a substring of the lower-cased value, so on HTTP/1.1 "keep-alive, close"
// still closes.
bool HttpRequestHead::keepAlive() const {
    const QByteArray connection = header("Connection").toLower();
    if (version == "HTTP/1.0") {
        return connection.contains("keep-alive");
    }
    return !connection.contains("close");
}

HttpRequestReader::HttpRequestReader(QList<QByteArray> supportedMethods, qint64 maxBodyLength)
    : m_supported(std::move(supportedMethods)), m_maxBody(maxBodyLength) {}

void HttpRequestReader::append(const QByteArray& bytes) {
    if (m_state != State::Failed && m_offset == m_buffer.size()) {
        // Nothing is waiting: the bytes become the buffer as they are, without a copy, and a
        // body chunk that is all of them shares them too.
        m_buffer = bytes;
        m_offset = 0;
        return;
    }
    append(bytes.constData(), bytes.size());
}

void HttpRequestReader::append(const char* data, qsizetype size) {
    if (m_state == State::Failed || size <= 0) {
        return;
    }
    compact();
    m_buffer.append(data, size);
}

void HttpRequestReader::compact() {
    // Drops the consumed prefix only when nothing is left or more than 64 KiB has been consumed,
    // so a long run of small reads does not move the remaining bytes on every call.
    if (m_offset > 0 && (m_offset == m_buffer.size() || m_offset > 65536)) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
}

HttpRequestReader::Event HttpRequestReader::fail(int status) {
    m_state = State::Failed;
    m_errorStatus = status;
    m_buffer.clear();
    m_offset = 0;
    return Event::Error;
}

std::optional<QByteArray> HttpRequestReader::takeLine(bool& tooLong) {
    tooLong = false;
    const qsizetype end = m_buffer.indexOf("\r\n", m_offset);
    if (end < 0) {
        // Without its CRLF the line is already too long once it passes the limit (plus a
        // possible CR waiting for its LF).
        tooLong = m_buffer.size() - m_offset > kMaxLineLength + 1;
        return std::nullopt;
    }
    // A complete line longer than the limit fails even though its CRLF arrived; exactly
    // kMaxLineLength bytes is accepted.
    if (end - m_offset > kMaxLineLength) {
        tooLong = true;
        return std::nullopt;
    }
    QByteArray line = m_buffer.mid(m_offset, end - m_offset);
    m_offset = end + 2;
    return line;
}

HttpRequestReader::Event HttpRequestReader::next() {
    for (;;) {
        switch (m_state) {
            case State::Failed:
                return Event::Error;
            case State::Done:
                // The previous request ended: start the next one.
                m_state = State::RequestLine;
                m_head = HttpRequestHead();
                m_headerLines = 0;
                continue;
            case State::RequestLine: {
                bool tooLong = false;
                const auto line = takeLine(tooLong);
                if (tooLong) {
                    return fail(400);
                }
                if (!line) {
                    return Event::NeedMore;
                }
                if (line->isEmpty() && m_head.method.isEmpty()) {
                    continue;  // a stray CRLF between requests is tolerated
                }
                // Splits on single spaces, so "GET  / HTTP/1.1" with two spaces gives four parts
                // and a 400; only HTTP/1.1 and HTTP/1.0 are accepted.
                const QList<QByteArray> parts = line->split(' ');
                if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty() ||
                    !(parts[2] == "HTTP/1.1" || parts[2] == "HTTP/1.0")) {
                    return fail(400);
                }
                m_head.method = parts[0];
                m_head.target = parts[1];
                m_head.version = parts[2];
                m_state = State::Headers;
                continue;
            }
            case State::Headers: {
                bool tooLong = false;
                const auto line = takeLine(tooLong);
                if (tooLong) {
                    return fail(400);
                }
                if (!line) {
                    return Event::NeedMore;
                }
                if (line->isEmpty()) {
                    return finishHead();
                }
                // Counts header lines only, not the request line; the 101st drops the request with
                // status 0, meaning close without an answer.
                if (++m_headerLines > kMaxHeaderLines) {
                    return fail(0);
                }
                const qsizetype colon = line->indexOf(':');
                // The name must be a non-empty token right up to the first colon, so "Host : x",
                // with a space before the colon, is 400.
                if (colon <= 0 || !isToken(line->left(colon))) {
                    return fail(400);
                }
                m_head.headers.append({line->left(colon), line->mid(colon + 1).trimmed()});
                continue;
            }
            case State::Body: {
                // Reached right after Head when there is no body, giving Complete at once, and
                // after the last chunk of a body.
                if (m_bodyLeft == 0) {
                    m_state = State::Done;
                    return Event::Complete;
                }
                const qsizetype available = m_buffer.size() - m_offset;
                if (available == 0) {
                    return Event::NeedMore;
                }
                // The chunk is the least of the body left, the bytes buffered and 64 KiB: 100000
                // body bytes all buffered come out as 65536, then 34464.
                const qsizetype take =
                    qsizetype(std::min<qint64>({m_bodyLeft, available, kMaxChunkLength}));
                m_chunk = m_buffer.mid(m_offset, take);
                m_offset += take;
                m_bodyLeft -= take;
                compact();
                return Event::Body;
            }
        }
    }
}

// Checks in order: method, Transfer-Encoding, each Content-Length's syntax, their count, then
// size; the first failure decides the status, so an unsupported method is 405 whatever its
// headers.
HttpRequestReader::Event HttpRequestReader::finishHead() {
    if (!m_supported.contains(m_head.method)) {
        return fail(405);
    }
    if (m_head.hasHeader("Transfer-Encoding")) {
        return fail(400);
    }
    int lengths = 0;
    for (const auto& [key, value] : m_head.headers) {
        if (key.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            ++lengths;
            m_head.contentLength = parseLength(value);
            if (!m_head.contentLength) {
                return fail(400);
            }
        }
    }
    const bool needsLength = m_head.method == "POST" || m_head.method == "PUT";
    // E.g. GET with "Content-Length: 0" is 400, as is POST without one; HEAD or GET without one
    // reads no body.
    if (lengths > 1 || (needsLength && lengths == 0) || (!needsLength && lengths > 0)) {
        return fail(400);
    }
    if (m_head.contentLength.value_or(0) > m_maxBody) {
        return fail(413);
    }
    m_bodyLeft = m_head.contentLength.value_or(0);
    m_state = State::Body;
    return Event::Head;
}

}  // namespace platform
