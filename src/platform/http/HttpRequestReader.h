// Reads HTTP/1.x requests from the bytes of one connection, one request after another (keep-
// alive), without doing any I/O itself: the connection appends what it read and takes events.
// Outside input is bounded before it is decoded:
//   - the request line and each header line end in CRLF and hold at most kMaxLineLength bytes
//     (else 400); more than kMaxHeaderLines header lines drop the request (Close, no answer);
//   - POST and PUT need one Content-Length (none or several: 400, whether they agree or not);
//     other methods must not have one, nor may any request use Transfer-Encoding (400); a
//     method the server does not support gets 405; a body longer than the body limit gets 413;
//   - the body is handed out in chunks of at most kMaxChunkLength bytes.
// After Head the owner decides about the request (it may refuse it and close the connection
// instead of reading the body); after Error no further events come. Any thread; one reader per
// connection.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

#include <optional>

namespace platform {

struct HttpRequestHead {
    QByteArray method;
    QByteArray target;                             // the request target as sent ("/path?query")
    QByteArray version;                            // "HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> headers;  // in order, values trimmed
    std::optional<qint64> contentLength;

    // The first header of that name, compared without regard to case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // The target's path part (before "?"), still percent-encoded.
    QByteArray path() const;
    // HTTP/1.1 keeps the connection unless "Connection: close"; 1.0 only with "keep-alive".
    bool keepAlive() const;
};

class HttpRequestReader {
public:
    static constexpr int kMaxLineLength = 8190;
    static constexpr int kMaxHeaderLines = 100;
    static constexpr int kMaxChunkLength = 65536;
    static constexpr qint64 kDefaultMaxBodyLength = qint64(64) << 20;

    enum class Event {
        NeedMore,  // everything appended has been read
        Head,      // a request head is complete: head()
        Body,      // a body chunk: chunk()
        Complete,  // the request (head and body) is complete; the next one may follow
        Error,     // answer errorStatus() (0: close without answer) and close
    };

    explicit HttpRequestReader(QList<QByteArray> supportedMethods = {"GET", "HEAD", "POST"},
                               qint64 maxBodyLength = kDefaultMaxBodyLength);

    void append(const QByteArray& bytes);
    void append(const char* data, qsizetype size);
    Event next();

    const HttpRequestHead& head() const { return m_head; }
    const QByteArray& chunk() const { return m_chunk; }
    int errorStatus() const { return m_errorStatus; }
    // Bytes appended and not yet read.
    qsizetype bufferedBytes() const { return m_buffer.size() - m_offset; }

private:
    enum class State { RequestLine, Headers, Body, Done, Failed };

    Event fail(int status);
    std::optional<QByteArray> takeLine(bool& tooLong);
    Event finishHead();
    void compact();

    QList<QByteArray> m_supported;
    qint64 m_maxBody;
    State m_state = State::RequestLine;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    HttpRequestHead m_head;
    QByteArray m_chunk;
    qint64 m_bodyLeft = 0;
    int m_headerLines = 0;
    int m_errorStatus = 0;
    bool m_completePending = false;
};

}  // namespace platform
