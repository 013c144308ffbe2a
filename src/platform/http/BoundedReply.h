// BoundedReply: one answer from an outside HTTP server, read with bounds so that no server, slow,
// endless or lying about its length, can hold the application's memory or its request slots.
// It takes over a QNetworkReply just sent and reads it
// - up to Limits::maxBytes: an answer whose Content-Length announces more is aborted at its head,
//   one that sends more is aborted as the byte over the cap arrives;
// - through a read buffer of Limits::readBufferBytes, so the network layer reads no further ahead
//   of the cap check, however long the main thread is busy;
// - within Limits::deadline of its start, however the bytes come (the request's own transfer
//   time-out only notices silence, not a trickle).
// Requests should go through prepare(): it asks for an uncompressed answer, since a compressed
// one would be unpacked past any cap and lose its announced length.
//
// finished() is emitted once, when the answer ended either way; body(), outcome() and status()
// then tell how. The handler may deleteLater() the object, never delete it. Destroying the object
// earlier aborts the request, and finished() never comes. Main thread (the reply's thread) only.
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

    // Reads `reply` and starts the deadline; the reply is deleted with this object (or with its
    // manager, should that go first).
    BoundedReply(QNetworkReply* reply, const Limits& limits, QObject* parent = nullptr);
    ~BoundedReply() override;

    // Prepares `request` and sends it as a GET through `network`.
    [[nodiscard]] static BoundedReply* get(QNetworkAccessManager& network, QNetworkRequest request,
                                           const Limits& limits, QObject* parent = nullptr);
    // Sets what every bounded request needs (an uncompressed answer).
    static void prepare(QNetworkRequest& request);
    // Whether the network layer's error comes from the answer's status (the answer itself
    // arrived whole) rather than from its transfer.
    [[nodiscard]] static bool isStatusError(QNetworkReply::NetworkError error);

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
    // The reply, for its headers and attributes; null once its manager is gone.
    QNetworkReply* reply() const { return m_reply; }
    const Limits& limits() const { return m_limits; }

    // Aborts a running request; finished() does not follow.
    void abort();

signals:
    void finished();

private:
    void headArrived();
    void bytesArrived();
    void replyFinished();
    void stop(Outcome outcome);

    QPointer<QNetworkReply> m_reply;
    Limits m_limits;
    QTimer m_deadline;
    QByteArray m_body;
    Outcome m_outcome = Outcome::Running;
    // Set when this object aborted the reply for a reason of its own.
    Outcome m_stoppedFor = Outcome::Running;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    int m_status = 0;
};

}  // namespace platform
