/*
 * Sets up one connection and reads its requests. The constructor adopts the socket descriptor,
 * arms the idle, head-deadline and body-pace timers, and wires the socket's and writer's signals.
 * readAvailable feeds socket bytes to the reader, and pump turns the reader's events into head,
 * body and completion handling until an answer is pending, the connection is closing or no bytes
 * are left. onHead decides from the head alone whether the request passes the gate and whether it
 * opens an upload.
 */
#include "d2d/server/D2DConnection.h"

#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include "d2d/server/D2DConnectionSlots.h"
#include "d2d/server/D2DFileCache.h"
#include "d2d/server/D2DResponseWriter.h"
#include "d2d/server/D2DRouting.h"
#include "d2d/server/D2DServer.h"
#include "d2d/server/D2DServerSettings.h"
#include "d2d/server/D2DUploadSink.h"

using platform::HttpResponse;

namespace {

// Socket bytes read ahead of the request being served; beyond it the kernel holds the client.
constexpr qint64 kReadAhead = 65536;

// Whether an Origin or Referer value names the address the request was sent to (its Host).
bool namesHost(const QByteArray& value, const QByteArray& host) {
    // A value that fails strict parsing, is not http, carries user info or lacks a host never
    // names the host.
    const QUrl url(QString::fromLatin1(value), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || !url.userInfo().isEmpty() ||
        url.host().isEmpty()) {
        return false;
    }
    const QString authority =
        url.port() < 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
    return authority.compare(QString::fromLatin1(host), Qt::CaseInsensitive) == 0;
}

// A state-changing request of the web album comes from the album's own pages: a browser names
// them in Origin and Referer, and another site's page cannot take their name.
bool comesFromOwnPages(const platform::HttpRequestHead& head) {
    const QByteArray host = head.header("Host").trimmed();
    for (const char* name : {"Origin", "Referer"}) {
        const QByteArray value = head.header(name).trimmed();
        // A missing header passes, and a present one must name the Host; an empty Host fails any
        // present header. A request with neither header passes.
        if (!value.isEmpty() && (host.isEmpty() || !namesHost(value, host))) {
            return false;
        }
    }
    return true;
}

}  // namespace

D2DConnection::D2DConnection(qintptr descriptor, quint64 id, const QHostAddress& peerAddress,
                             int workerIndex, std::shared_ptr<const D2DServerSettings> settings,
                             D2DFileCache* fileCache, QObject* parent)
    : QObject(parent),
      m_id(id),
      m_workerIndex(workerIndex),
      m_settings(std::move(settings)),
      m_fileCache(fileCache),
      m_socket(new QTcpSocket(this)),
      m_idle(new QTimer(this)),
      m_headDeadline(new QTimer(this)),
      m_bodyPaceTimer(new QTimer(this)),
      m_writer(new D2DResponseWriter(m_socket, fileCache, this)),
      m_peerAddress(peerAddress),
      m_gate(m_settings->clients, *m_settings->authenticator, peerAddress),
      m_reader({"GET", "HEAD", "POST"}, m_settings->limits.maxBodyLength),
      m_bodyPace(m_settings->limits.bodyPaceWindow, m_settings->limits.minBodyBytesPerSecond) {
    m_socket->setSocketDescriptor(descriptor);
    m_socket->setReadBufferSize(kReadAhead);
    // An answer's last short segment goes at once instead of waiting for the client's delayed
    // acknowledgement of the one before it.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // info() reads this stored port, also from the disconnected handler.
    m_peerPort = m_socket->peerPort();
    m_idle->setSingleShot(true);
    m_idle->setInterval(m_settings->limits.idleTimeout);
    // Both the idle timer and the head deadline abort the socket outright; no answer is sent.
    connect(m_idle, &QTimer::timeout, this, [this] { m_socket->abort(); });
    m_headDeadline->setSingleShot(true);
    m_headDeadline->setInterval(m_settings->limits.headDeadline);
    connect(m_headDeadline, &QTimer::timeout, this, [this] { m_socket->abort(); });
    // The first head's clock runs from the moment the connection is adopted. Later heads start
    // theirs at their first byte (in pump).
    m_headDeadline->start();
    m_bodyPaceTimer->setInterval(m_bodyPace.tickInterval());
    // Ticks come each quarter of the pace window; one false tick aborts the connection.
    connect(m_bodyPaceTimer, &QTimer::timeout, this, [this] {
        if (!m_bodyPace.tick()) {
            m_socket->abort();
        }
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &D2DConnection::readAvailable);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) {
        // Only bytes the client took count as activity, plus any progress while a file streams. A
        // client that stops reading lets the idle timer run out, even while the system keeps
        // taking bytes.
        if (clientTook(bytes) || m_writer->isStreaming()) {
            touch();
        }
        if (m_writer->isStreaming()) {
            m_writer->streamFile();
        } else if (m_closing && !m_writingShut && m_socket->bytesToWrite() == 0) {
            shutDownWriting();
        } else {
            reportAwaitingHead();
            // A request held back by the backlog is read again once the unsent bytes fall to the
            // bound.
            if (m_heldByAnswer && !answerBacklog()) {
                m_heldByAnswer = false;
                resumeReading();
            }
        }
    });
    connect(m_writer, &D2DResponseWriter::progressed, this, &D2DConnection::touch);
    connect(m_writer, &D2DResponseWriter::streamed, this, [this] {
        m_waiting = false;
        responseDone();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        // The connection info is copied into the job because the connection is deleted after this
        // handler, before the main thread may run the job.
        m_settings->connectionSlots->release(m_id);
        const D2DConnectionInfo about = info();
        tell([about](D2DServer& server) {
            if (auto* delegate = server.d2dDelegate()) {
                delegate->recieveImageDisconnectWithConnection(about);
            }
        });
        emit closed(m_id);
        deleteLater();
    });
    touch();
    // The descriptor did not give a connected socket. closed is emitted on the next turn, since a
    // signal sent inside the constructor would come before any receiver could be connected.
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        QTimer::singleShot(0, this, [this] {
            emit closed(m_id);
            deleteLater();
        });
        return;
    }
    // Bytes already waiting are read on the next turn rather than left for a readyRead.
    if (m_socket->bytesAvailable() > 0) {
        QTimer::singleShot(0, this, &D2DConnection::readAvailable);
    }
}

D2DConnection::~D2DConnection() {
    discardUpload();
    // The slot is released here too, so a connection destroyed without a disconnect still gives
    // its slot up.
    m_settings->connectionSlots->release(m_id);
}

D2DConnectionInfo D2DConnection::info() const {
    return {m_id, m_peerAddress, m_peerPort};
}

QVariantMap D2DConnection::getRequestParamaters(const QByteArray& target) {
    return D2DRouting::getRequestParamaters(target);
}

void D2DConnection::evict() {
    // m_closing is set first so that readAvailable and pump read nothing more.
    m_closing = true;
    m_socket->abort();
}

void D2DConnection::touch() {
    m_idle->start();
}

void D2DConnection::readAvailable() {
    if (m_closing) {
        static_cast<void>(m_socket->readAll());  // dropped: nothing after the last answer counts
        return;
    }
    // While held, unread bytes stay in the socket's buffer, which is bounded by kReadAhead, and in
    // the kernel, which holds the client back.
    if (m_waiting || answerBacklog()) {
        return;  // picked up again once the answer went out
    }
    touch();
    const QByteArray bytes = m_socket->read(kReadAhead);
    m_reader.append(bytes);
    pump();
}

void D2DConnection::pump() {
    // m_inPump tells responseDone that this loop will go on by itself. The guard clears it on
    // every return path.
    m_inPump = true;
    const auto leave = qScopeGuard([this] { m_inPump = false; });
    while (!m_waiting && !m_closing) {
        if (answerBacklog()) {
            // The next request waits until the answers have left. A client that sent it before
            // taking them pipelines: it may give way like a resting connection meanwhile.
            m_heldByAnswer = true;
            // The slots hear of it only when bytes of another request are already waiting.
            if (m_reader.bufferedBytes() > 0 || m_socket->bytesAvailable() > 0) {
                m_settings->connectionSlots->heldByAnswers(m_id);
            }
            return;
        }
        switch (m_reader.next()) {
            case platform::HttpRequestReader::Event::NeedMore:
                // The socket is drained in pieces of kReadAhead before the reader is left waiting.
                if (m_socket->bytesAvailable() > 0) {
                    m_reader.append(m_socket->read(kReadAhead));
                    continue;
                }
                if (m_awaitingHead) {
                    reportAwaitingHead();
                    // The next request's clock starts with its first byte.
                    if (m_reader.bufferedBytes() > 0 && !m_headDeadline->isActive()) {
                        m_headDeadline->start();
                    }
                }
                return;
            case platform::HttpRequestReader::Event::Head:
                // The head clock stops, and the slots learn that the connection is working.
                m_headDeadline->stop();
                m_awaitingHead = false;
                m_settings->connectionSlots->working(m_id);
                m_head = m_reader.head();
                onHead();
                // A head refused in onHead starts no body pace.
                if (!m_closing) {
                    startBodyPace();
                }
                break;
            case platform::HttpRequestReader::Event::Body:
                // Each body chunk counts toward the pace before it is handed on.
                m_bodyPace.arrived(m_reader.chunk().size());
                onBody(m_reader.chunk());
                break;
            case platform::HttpRequestReader::Event::Complete:
                m_bodyPaceTimer->stop();
                // The next bytes belong to a new request, so the connection again waits for a
                // head.
                m_awaitingHead = true;
                onComplete();
                break;
            case platform::HttpRequestReader::Event::Error:
                // An error status of 0 means an abort with no answer. Any other status is refused
                // with that status, and the connection closes after the answer.
                if (m_reader.errorStatus() == 0) {
                    m_closing = true;
                    m_socket->abort();
                    return;
                }
                refuse(m_reader.errorStatus());
                return;
        }
    }
}

void D2DConnection::startBodyPace() {
    // A pace applies only to a positive declared Content-Length. A GET without a body, or a
    // Content-Length of 0, starts no timer.
    if (m_head.contentLength.value_or(0) <= 0 || !m_bodyPace.isActive()) {
        return;
    }
    m_bodyPace.start();
    m_bodyPaceTimer->start();
}

void D2DConnection::onHead() {
    m_keepAlive = m_head.keepAlive();
    // Any sink left from an earlier request is dropped before this one is judged.
    m_upload.reset();
    const QByteArray path = m_head.path();
    const QVariantMap parameters = getRequestParamaters(m_head.target);
    // Peer requests (a GET marked D2D=1 with no Content-Length header, or a POST to /post/image
    // whose Action header repeats that path) skip both the gate and the origin check.
    const bool peerAction =
        m_head.method == "GET" && !m_head.contentLength &&
        parameters.value(QStringLiteral("D2D")).toString() == QLatin1String("1");
    const bool peerUpload = m_head.method == "POST" && path == "/post/image" &&
                            m_head.header("Action") == "/post/image";
    if (!peerAction && !peerUpload) {
        if (auto refusal = m_gate.refusalOf(m_head)) {
            refuse(*refusal);
            return;
        }
        // After the gate, a web-album POST must target the upload path and come from the album's
        // own pages; otherwise it gets 403.
        if (m_head.method == "POST" &&
            (!D2DRouting::isAlbumUploadPath(path) || !comesFromOwnPages(m_head))) {
            refuse(403);
            return;
        }
    }
    if (m_head.method != "POST") {
        return;
    }
    QString folder = m_settings->uploadFolder;
    if (peerUpload) {
        // beginPeerUpload sends its own refusal, so there is nothing left to do here.
        if (!beginPeerUpload(folder)) {
            return;
        }
        // The head and info are copied because the job runs on the main thread.
        const platform::HttpRequestHead head = m_head;
        const D2DConnectionInfo about = info();
        tell([head, about](D2DServer& server) {
            if (auto* delegate = server.d2dDelegate()) {
                delegate->willRecieveImageFromFromConnection(head, about);
            }
        });
    } else {
        m_uploadTarget.clear();
        m_upload = std::make_unique<D2DUploadSink>();
        m_peerUpload = false;
    }
    // The folder is the settings' upload folder, or the one beginPeerUpload chose for a peer's
    // picture.
    m_upload->open(folder);
    // The request may go on: a client that waits for leave to send its body gets it now.
    if (m_head.version == "HTTP/1.1" &&
        m_head.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0) {
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
}
