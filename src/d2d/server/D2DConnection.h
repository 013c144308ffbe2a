// One client connection of the embedded server, living on one of the server's worker threads.
// It reads requests (HttpRequestReader), decides as soon as a request's headers are read
// whether it may go on (a peer's request, or the web album with the right credential; only an
// authenticated POST to /album/photo/upload/<album> may file a picture), streams a multipart
// upload into a temporary file of its own (a peer's picture only within the upload budget, and
// only while its first bytes are a JPEG header of an acceptable size), then routes the request:
// device-link actions and the web album's pages go to the server's delegate on the main thread
// (unless the server's worker responder answers them at once), everything else to a file or a
// directory page of the document root. A refused request is answered and never routed: the
// connection closes after the answer. It reads the next request only once the answers before it
// have left, all but a small bound: a client that sends requests and never reads holds no more
// than that and one answer, and is cut at the idle time-out (only bytes the client took count as
// written). A request head must arrive within the head deadline, and a body keep its pace
// (D2DBodyPace); while it waits for a head (its last answer sent), the connection tells the
// server's slots how much of it arrived, so that on a full server it may give way to a newcomer
// (D2DConnectionSlots).
//
// Only the worker thread touches it; the main thread's answer comes back through deliver().
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "d2d/server/D2DBodyPace.h"
#include "d2d/server/D2DClientGate.h"
#include "d2d/server/D2DServerDelegate.h"
#include "platform/http/HttpRequestReader.h"
#include "platform/http/HttpResponse.h"

class QTcpSocket;
class QTimer;
class D2DServer;
class D2DFileCache;
class D2DResponseWriter;
class D2DUploadSink;
struct D2DServerSettings;

class D2DConnection : public QObject {
    Q_OBJECT
public:
    // `fileCache` belongs to the worker (shared with the others) and outlives the connection;
    // `peerAddress` is the address the server admitted the connection for.
    D2DConnection(qintptr descriptor, quint64 id, const QHostAddress& peerAddress, int workerIndex,
                  std::shared_ptr<const D2DServerSettings> settings, D2DFileCache* fileCache,
                  QObject* parent = nullptr);
    ~D2DConnection() override;

    quint64 id() const { return m_id; }
    D2DConnectionInfo info() const;

    // The main thread's answer to the request being served; std::nullopt means "not answered
    // there": the document root serves it.
    void deliver(const std::optional<platform::HttpResponse>& answer);
    // Its slot went to a newcomer, or it lingers among too many: the connection closes at once.
    void evict();

    // The query parameters of a request target (see D2DRouting).
    static QVariantMap getRequestParamaters(const QByteArray& target);

signals:
    void closed(quint64 id);
    // The last answer is out: the connection only waits, at most the linger time, for its client
    // to close.
    void lingering(quint64 id);

private:
    void readAvailable();
    void pump();
    void onHead();
    // Counts `handedOn` bytes given to the system; whether the client took more than before.
    bool clientTook(qint64 handedOn);
    // Whether the answers waiting to be written hold back the next request.
    bool answerBacklog() const;
    // Reads on from the next event-loop turn (what the reader holds, then the socket).
    void resumeReading();
    // Holds the body the head announced to its pace.
    void startBodyPace();
    // Tells the slots the connection waits for a head, once nothing of an answer is left to send.
    void reportAwaitingHead();
    void onBody(const QByteArray& chunk);
    void onComplete();
    void route();
    void finishUpload();
    // Checks the head of a peer's picture (device, picture identifier, room for its body) and
    // makes its folder the one in `folder`; false once it was refused.
    bool beginPeerUpload(QString& folder);
    void serveFromDocumentRoot();
    void refuse(int status);
    void refuse(platform::HttpResponse response);
    void ask(std::function<std::optional<platform::HttpResponse>(D2DServer&)> job);
    void tell(std::function<void(D2DServer&)> job);
    void send(const platform::HttpResponse& response);
    void responseDone();
    void closeAfterAnswer();
    void shutDownWriting();
    void discardUpload();
    void touch();

    quint64 m_id;
    int m_workerIndex;
    std::shared_ptr<const D2DServerSettings> m_settings;
    D2DFileCache* m_fileCache;
    QTcpSocket* m_socket;
    QTimer* m_idle;
    QTimer* m_headDeadline;
    QTimer* m_bodyPaceTimer;
    D2DResponseWriter* m_writer;
    QHostAddress m_peerAddress;
    D2DClientGate m_gate;
    quint16 m_peerPort = 0;
    platform::HttpRequestReader m_reader;
    D2DBodyPace m_bodyPace;
    platform::HttpRequestHead m_head;
    bool m_waiting = false;  // an answer or a file is on its way
    bool m_closing = false;  // the last answer is out or on its way; nothing more is read
    bool m_writingShut = false;
    bool m_awaitingHead = true;
    bool m_keepAlive = true;
    bool m_inPump = false;
    bool m_heldByAnswer = false;  // no request is read until the answers have left
    qint64 m_handedOn = 0;        // bytes the socket gave the system
    qint64 m_taken = 0;           // of those, the most the client had taken

    // The body of the upload being read, and whether it is a peer's picture.
    std::unique_ptr<D2DUploadSink> m_upload;
    bool m_peerUpload = false;
    QString m_uploadTarget;  // where a peer's picture goes once complete
};
