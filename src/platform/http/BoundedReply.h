// BoundedReply: one answer from an outside HTTP server, read with bounds so that no server, slow,
// endless or lying about its length, can hold the application's memory or its request slots.
// Every request to another host is sent through it and its answer read by libcurl, whose
// callbacks hand this object every byte of every answer, whatever its status:
// - up to Limits::maxBytes of body: an answer whose Content-Length announces more is ended at its
//   head, one that sends more as the byte over the cap arrives; a head (interim answers included)
//   over kMaxHeadBytes is ended too;
// - through a read buffer of Limits::readBufferBytes (libcurl's least, 1 KiB, at the smallest):
//   the transfer is driven by this thread's event loop, so nothing is read while the thread is
//   busy;
// - within Limits::deadline of its start, however the bytes come; the request's transfer time-out
//   ends one that stays silent that long;
// - as sent: the request asks for an uncompressed answer and one sent compressed anyway is kept
//   raw;
// - over HTTP/1.1 (TLS allowed), to http and https addresses with a host only; redirects (301,
//   302, 303, 307, 308) are followed up to kMaxRedirects, never from https to http, and one to
//   another origin drops the caller's Authorization, Cookie and Proxy-Authorization headers; any
//   other answer, a 3xx among them, is the final one and bounded like any;
// - through the proxy ProxyRule names (hosts on the internet only); the head told is the
//   server's, never the proxy's answer to a tunnel (libcurl is asked which head is which), a
//   proxy's refusal ends the request as Unreachable with the proxy's status apart from the
//   server's, and a failure before anything came from beyond the proxy is worded as the proxy's.
//   A proxy's refusal is its answer to a tunnel other than 2xx, or, over plain http where the
//   proxy answers in the server's place, 407 or a gateway's failure (502, 503, 504): those the
//   proxy gives when it cannot reach the server cannot be told from the server's own passed on,
//   so they are all taken as the proxy's;
// - on a connection of this thread's CurlSession, kept for the thread's next requests only after
//   a body read to the end of its framing (never after an answer ended early, nor a bodiless one);
//   a request other than a GET or HEAD goes on a new connection and is never sent twice.
//   Giving a request up never waits for its host name's lookup.
//
// headReceived() and bodyReceived() tell the final answer's head and each new piece of body as
// they come, for progress and early refusals; their handlers may abort(). finished() is emitted
// once, when the answer ended either way; body(), outcome() and status() then tell how. Any
// handler may deleteLater() the object, or delete its owner (and so the object); none may delete
// it directly. Destroying the object earlier aborts the request, and finished() never comes. The
// thread that made the object only; that thread needs a running event loop. (It may be handed
// to another thread before it starts, which then runs it and ends it with itself, its deadline
// still counted from its making; handed on later, it gives up, as on abort(). Made on a thread
// whose requests have ended, it is finished at once, unreachable, and tells nothing.)
//
//     auto* answer = BoundedReply::get(request, {64 * 1024, 15s}, this);
//     connect(answer, &BoundedReply::finished, this, [answer] {
//         answer->deleteLater();
//         if (answer->isSuccess()) use(answer->body());
//     });
#pragma once

#include <QBasicTimer>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>

namespace platform {

class CurlSession;

class BoundedReply : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxBytes = 0;
        std::chrono::milliseconds deadline{0};
        // At least 1; none ("unbounded") is refused.
        qint64 readBufferBytes = kDefaultReadBufferBytes;
        // When above 0, a connection (TLS handshake included) not made within it ends the request
        // as Unreachable, sooner than the request's transfer time-out would.
        std::chrono::milliseconds connect{0};
    };
    static constexpr qint64 kDefaultReadBufferBytes = 64 * 1024;
    static constexpr int kMaxRedirects = 10;
    static constexpr qint64 kMaxHeadBytes = 64 * 1024;

    // A request to cloud storage signed with AWS Signature Version 4 (libcurl's signer).
    struct AwsSignature {
        QByteArray provider;  // "aws:amz:<region>:s3"
        QByteArray accessKey;
        QByteArray secretKey;
    };

    enum class Outcome {
        Running,
        Complete,     // the whole answer arrived, with a status (which may be an error status)
        Unreachable,  // no answer: refused, no such host, not an http(s) address, silence first
        TooLarge,     // announced or sent more than maxBytes; aborted
        TooLate,      // still running at the deadline; aborted
        CutShort,     // ended before the length it announced
        Broken,       // the transfer failed after the head, or a redirect was refused
    };

    ~BoundedReply() override;

    // Sends `request` as a GET.
    [[nodiscard]] static BoundedReply* get(QNetworkRequest request, const Limits& limits,
                                           QObject* parent = nullptr);
    // Sends `request` with any method; an empty `body` sends none (with a Content-Length of 0
    // where the method is neither GET nor HEAD).
    [[nodiscard]] static BoundedReply* send(const QByteArray& method, QNetworkRequest request,
                                            const QByteArray& body, const Limits& limits,
                                            QObject* parent = nullptr);
    // Sends `request` with a body read from `body` piece by piece as it goes out, so that a large
    // one (a file) is never held whole. `body` must be open for reading, random-access and of a
    // fixed size(); it is read again from its start when a 307 or 308 redirect sends it on, and
    // one that ends short of its size or cannot seek back fails the request as Broken. The reply
    // owns it.
    [[nodiscard]] static BoundedReply* sendStreamed(const QByteArray& method,
                                                    QNetworkRequest request,
                                                    std::unique_ptr<QIODevice> body,
                                                    const Limits& limits,
                                                    QObject* parent = nullptr);
    // The same, signed for cloud storage.
    [[nodiscard]] static BoundedReply* sendSigned(const QByteArray& method, QNetworkRequest request,
                                                  const QByteArray& body,
                                                  const AwsSignature& signature,
                                                  const Limits& limits, QObject* parent = nullptr);
    // Whether an answer of this status to this method carries a body at all (a HEAD, 1xx, 204 or
    // 304 answer does not, whatever its Content-Length says).
    [[nodiscard]] static bool hasBody(const QByteArray& method, int status);

    Outcome outcome() const { return m_outcome; }
    bool isFinished() const { return m_outcome != Outcome::Running; }
    // Complete with a 2xx status.
    bool isSuccess() const;
    // The answering server's HTTP status: 0 before its head, and when no server answered (a
    // proxy's refusal is told by proxyStatus(), never here).
    int status() const { return m_status; }
    // The status of the proxy's refusal, 0 when no proxy refused the request.
    int proxyStatus() const { return m_proxyStatus; }
    // What arrived, at most maxBytes.
    const QByteArray& body() const { return m_body; }
    // A header of the final answer (the last of that name), empty when it has none.
    QByteArray rawHeader(const QByteArray& name) const;
    // The final answer's Content-Length, -1 when it announced none.
    qint64 contentLength() const;
    // The network error, NoError for a complete answer with any status.
    QNetworkReply::NetworkError networkError() const { return m_error; }
    // Why it failed, in a few words naming neither the address nor the answer; empty on success.
    QString errorText() const;
    // The network layer's own words for the failure (they may name the address); errorText()
    // when this object ended the answer itself, or it did not fail.
    QString networkErrorString() const;
    const Limits& limits() const { return m_limits; }

    // Aborts a running request; finished() does not follow.
    void abort();

signals:
    // The final answer's head arrived and announces no more than the cap.
    void headReceived();
    // body() grew: the bytes from `from` on are new.
    void bodyReceived(qint64 from);
    // So much of the request's body is sent. It never falls back: a body sent again from its start
    // on a redirect is told once it has gone further than before.
    void uploadProgress(qint64 sent, qint64 total);
    void finished();

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    friend class CurlSession;
    struct Transfer;
    // Why the answer failed, for its words.
    enum class Cause {
        None,
        Network,           // libcurl's error, in m_error
        Limits,            // the reader's limits are not valid
        NotHttp,           // not an http(s) address with a host
        NoLibrary,         // libcurl cannot be used
        ThreadEnded,       // made on a thread that has ended its requests
        BodyUnreadable,    // the request's body could not be read whole from its start
        BodyCap,           // more than maxBytes of body
        HeadBound,         // a head over kMaxHeadBytes
        FramingBound,      // chunk framing (sizes, extensions, trailers) over its bound
        ChunkFraming,      // chunk framing broken
        Silence,           // nothing came within the silence time-out
        TooManyRedirects,  // more than the redirects allowed
        RedirectNotHttp,   // a redirect to an address that is not http(s)
        InsecureRedirect,  // a redirect from https to http
        ProxyRefused,      // the proxy refused the tunnel or the request (m_proxyStatus)
    };

    BoundedReply(const QByteArray& method, QNetworkRequest request, const QByteArray& body,
                 std::unique_ptr<QIODevice> bodyDevice, const AwsSignature& signature,
                 const Limits& limits, QObject* parent);
    // Sends the request on this thread's session and returns that session; null when the request
    // ended instead (it has then told finished(), whose handlers may have deleted this object).
    CurlSession* start();
    void startFromEventLoop();
    void setRequestBody(void* easy, bool signing);  // a CURL handle
    void afterCurl(bool ended, int result);
    void followRedirect();
    // Whether the request may be sent again (on a kept connection, or after one failed): GET and
    // HEAD only.
    bool mayRepeat() const;
    // Whether the head just ended is a proxy's answer to the tunnel libcurl asked for, not the
    // server's.
    bool isTunnelAnswer() const;
    // Whether the head just ended, of this status, is taken as the proxy's refusal of a plain http
    // request it answers in the server's place.
    bool isPlainProxyRefusal(int status) const;
    // Whether a failure before the server's head is the proxy's: the request goes through one
    // and no tunnel was made through it.
    bool proxyInTheWay() const;
    // Whether the transfer failed on a connection kept from an earlier request before any of
    // its own answer came, the first time.
    bool failedOnAKeptConnection(int result) const;
    void endTransfer();
    void startDeadline(std::chrono::milliseconds left);
    // Something moved: the silence time-out, when it runs, starts again.
    void restartSilence();
    // Leaves the session following this reply, if any (on this reply's thread).
    void leaveSession();
    void finishWith(Outcome outcome, QNetworkReply::NetworkError error, const QString& words);
    void stopFor(Outcome outcome);
    bool stop(Outcome outcome, Cause cause,
              QNetworkReply::NetworkError error = QNetworkReply::NoError);
    bool headLine(const char* data, size_t length);
    bool headEnded();
    bool bodyPiece(const char* data, size_t length);
    bool chunkFraming(char c);
    bool keep(const char* data, qint64 length);
    size_t readBody(char* into, size_t length);
    QString networkWords(const QString& peer) const;

    QByteArray m_method;
    QNetworkRequest m_request;
    QByteArray m_requestBody;
    std::unique_ptr<QIODevice> m_bodyDevice;
    AwsSignature m_signature;
    QUrl m_url;
    Limits m_limits;
    std::unique_ptr<Transfer> m_transfer;
    // The session of this reply's thread that ends it with the thread, while it has something to
    // end; set and cleared on this reply's thread only.
    CurlSession* m_session = nullptr;
    // The deadline and the silence time-out: timers of this object itself (no child objects to
    // make for every request), moved with it to another thread as any of its timers.
    QBasicTimer m_deadline;
    QBasicTimer m_silence;
    // When the deadline falls, while its timer runs.
    QDeadlineTimer m_deadlineDue;
    // What is left of the deadline of a request handed to another thread before it started: its
    // timer stops on the thread it leaves and starts again on the thread that starts it.
    std::chrono::milliseconds m_deadlineLeft{0};
    int m_redirects = 0;
    // Sent again on a new connection after its kept one failed before the answer began.
    bool m_freshConnection = false;
    // The proxy of the present address (ProxyRule), empty when it goes direct.
    QByteArray m_proxy;
    // The proxy's tunnel to the server was made (its answer heard, 2xx).
    bool m_tunnelMade = false;
    int m_proxyStatus = 0;

    // The head being read (interim, redirect and a proxy's tunnel heads included).
    int m_headStatus = 0;
    QList<QPair<QByteArray, QByteArray>> m_headLines;
    qint64 m_headBytes = 0;
    QUrl m_redirectTo;

    int m_status = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    qint64 m_toldBytes = 0;
    // Where a chunked body's framing stands.
    struct Chunk {
        enum State { Size, Extension, SizeEnd, Data, DataEnd, Trailer, Done } state = Size;
        qint64 left = 0;
        int digits = 0;
        qint64 extra = 0;    // extension and trailer bytes
        qint64 framing = 0;  // every byte besides the data
        bool lineStart = true;
    };
    bool m_chunked = false;
    Chunk m_chunk;
    bool m_headReady = false;
    bool m_headTold = false;
    qint64 m_uploaded = 0;
    qint64 m_sent = 0;
    qint64 m_sendTotal = 0;
    qint64 m_sentTold = 0;

    Outcome m_outcome = Outcome::Running;
    // Set when this object ends the transfer for a reason of its own.
    Outcome m_stoppedFor = Outcome::Running;
    QNetworkReply::NetworkError m_stopError = QNetworkReply::NoError;
    Cause m_cause = Cause::None;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    QString m_errorWords;
    bool m_abandoned = false;
};

}  // namespace platform
