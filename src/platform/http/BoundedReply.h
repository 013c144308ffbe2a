// BoundedReply: one answer from an outside HTTP server, read with bounds so that no server, slow,
// endless or lying about its length, can hold the application's memory or its request slots.
// Every request to another host is sent through it (get, send, post) and its answer read
// - up to Limits::maxBytes: an answer whose Content-Length announces more is aborted at its head,
//   one that sends more is aborted as the byte over the cap arrives;
// - through a read buffer of Limits::readBufferBytes, so the network layer reads no further ahead
//   of the cap check, however long the main thread is busy; this holds for every method, with a
//   body or without one, and after every redirect followed;
// - within Limits::deadline of its start, however the bytes come (the request's own transfer
//   time-out only notices silence, not a trickle);
// - as sent: the request asks for an uncompressed answer, and one sent compressed anyway is taken
//   raw, since unpacking it would run past any cap and lose its announced length.
//
// headReceived() and bodyReceived() tell the final answer's head and each new piece of body as
// they come, for progress and early refusals; their handlers may abort(). finished() is emitted
// once, when the answer ended either way; body(), outcome() and status() then tell how. Any
// handler may deleteLater() the object, or delete its owner (and so the object); none may delete
// it directly. Destroying the object earlier aborts the request, and finished() never comes. Main
// thread (the reply's thread) only.
//
//     auto* answer = BoundedReply::get(network, request, {64 * 1024, 15s}, this);
//     connect(answer, &BoundedReply::finished, this, [answer] {
//         answer->deleteLater();
//         if (answer->isSuccess()) use(answer->body());
//     });
#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkRequest;

namespace platform {

class BoundedReply : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxBytes = 0;
        std::chrono::milliseconds deadline{0};
        qint64 readBufferBytes = kDefaultReadBufferBytes;
    };
    static constexpr qint64 kDefaultReadBufferBytes = 64 * 1024;

    enum class Outcome {
        Running,
        Complete,     // the whole answer arrived, with a status (which may be an error status)
        Unreachable,  // no answer: refused, no such host, silence before the head
        TooLarge,     // announced or sent more than maxBytes; aborted
        TooLate,      // still running at the deadline; aborted
        CutShort,     // ended before the length it announced
        Broken,       // the transfer failed after the head
    };

    ~BoundedReply() override;

    // Sends `request` as a GET through `network` (its cache, if any, answers first).
    [[nodiscard]] static BoundedReply* get(QNetworkAccessManager& network, QNetworkRequest request,
                                           const Limits& limits, QObject* parent = nullptr);
    // Sends `request` with any method; an empty `body` sends none (with a Content-Length of 0
    // where the method carries one).
    [[nodiscard]] static BoundedReply* send(QNetworkAccessManager& network,
                                            const QByteArray& method, QNetworkRequest request,
                                            const QByteArray& body, const Limits& limits,
                                            QObject* parent = nullptr);
    // POSTs a multipart form, which goes with the reply.
    [[nodiscard]] static BoundedReply* post(QNetworkAccessManager& network, QNetworkRequest request,
                                            QHttpMultiPart* form, const Limits& limits,
                                            QObject* parent = nullptr);
    // Whether the network layer's error comes from the answer's status (the answer itself
    // arrived whole) rather than from its transfer.
    [[nodiscard]] static bool isStatusError(QNetworkReply::NetworkError error);
    // Whether an answer of this status to this request carries a body at all (a HEAD, 204 or
    // 304 answer does not, whatever its Content-Length says).
    [[nodiscard]] static bool hasBody(const QNetworkReply& reply, int status);

    Outcome outcome() const { return m_outcome; }
    bool isFinished() const { return m_outcome != Outcome::Running; }
    // Complete with a 2xx status.
    bool isSuccess() const;
    // The HTTP status, 0 when there was none.
    int status() const;
    // What arrived, at most maxBytes.
    const QByteArray& body() const { return m_body; }
    // The network layer's error, NoError for a complete answer with any status.
    QNetworkReply::NetworkError networkError() const { return m_error; }
    // Why it failed, in a few words naming neither the address nor the answer; empty on success.
    QString errorText() const;
    // The network layer's own words for the failure (they may name the address), or errorText()
    // once the reply is gone.
    QString networkErrorString() const;
    // The reply, for its headers and attributes; null once its manager is gone.
    QNetworkReply* reply() const { return m_reply; }
    const Limits& limits() const { return m_limits; }

    // Aborts a running request; finished() does not follow.
    void abort();

signals:
    // The final answer's head arrived and announces no more than the cap (the heads of redirects
    // followed are not told).
    void headReceived();
    // body() grew: the bytes from `from` on are new.
    void bodyReceived(qint64 from);
    void finished();

private:
    // Reads `reply`, just sent, and starts the deadline; the reply is deleted with this object
    // (or with its manager, should that go first).
    BoundedReply(QNetworkReply* reply, const Limits& limits, QObject* parent);
    static void prepare(QNetworkRequest& request);
    void holdReadAhead();
    void headArrived();
    void bytesArrived();
    void replyFinished();
    void stop(Outcome outcome);
    // A handler aborted, or the answer ended, while a signal was out.
    bool isDone() const { return m_abandoned || m_outcome != Outcome::Running; }

    QPointer<QNetworkReply> m_reply;
    Limits m_limits;
    QTimer m_deadline;
    QByteArray m_body;
    Outcome m_outcome = Outcome::Running;
    // Set when this object aborted the reply for a reason of its own.
    Outcome m_stoppedFor = Outcome::Running;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    int m_status = 0;
    bool m_headTold = false;
    bool m_abandoned = false;
};

}  // namespace platform
