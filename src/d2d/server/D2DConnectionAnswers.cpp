#include "d2d/server/D2DConnection.h"

#include <QFileInfo>
#include <QTcpSocket>
#include <QTimer>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "d2d/server/D2DConnectionSlots.h"
#include "d2d/server/D2DFileCache.h"
#include "d2d/server/D2DResponseWriter.h"
#include "d2d/server/D2DRouting.h"
#include "d2d/server/D2DServer.h"
#include "d2d/server/D2DServerSettings.h"

using platform::HttpResponse;

namespace {

// Answers not yet taken by the socket beyond which no further request is read: a client that
// sends requests without reading their answers makes the connection hold at most this and one
// answer, and then waits, read nothing, until the idle time-out.
constexpr qint64 kMaxUnsent = 65536;

bool pathHolds(const QByteArray& path, const char* text) {
    return path.contains(text);
}

// The photo ("p") and rendition ("s") of a ".../photo_files/Media/<p>/<s>.jpg" path.
QVariantMap photoOfMediaPath(const QByteArray& path) {
    const QByteArray rest = path.mid(path.lastIndexOf("/photo_files/Media/") + 19);
    const QList<QByteArray> pieces = rest.split('/');
    const QByteArray last = pieces.last();
    return {
        {QStringLiteral("p"), pieces.first().toInt()},
        {QStringLiteral("s"),
         last.left(last.indexOf('.') < 0 ? last.size() : last.indexOf('.')).toInt()},
    };
}

// The steps of the router that ask the delegate (or, for an upload address, answer at once), in
// the order they are tried; a step whose delegate answers nothing leaves the request to the next.
enum class RouteStep { Root, AlbumRSS, Upload, Media, PhotoRSS, PhotoHtml };
using RouteSteps = QList<RouteStep>;

// The routing decision: the steps a path matches, in order. None: the document root serves it.
RouteSteps routeStepsOf(const QByteArray& path) {
    RouteSteps steps;
    if (path == "/") {
        steps.append(RouteStep::Root);
    }
    if (path == "/album/album_files/rss.xml") {
        steps.append(RouteStep::AlbumRSS);
    }
    if (pathHolds(path, "/album/photo/upload/")) {
        steps.append(RouteStep::Upload);
    }
    if (pathHolds(path, "/photo_files/Media/")) {
        steps.append(RouteStep::Media);
    }
    if (pathHolds(path, "/photo_files/rss.xml")) {
        steps.append(RouteStep::PhotoRSS);
    }
    if (pathHolds(path, "/album/ye_mian/photo.html")) {
        steps.append(RouteStep::PhotoHtml);
    }
    return steps;
}

// The steps on the main thread. std::nullopt: none of them answered.
std::optional<HttpResponse> routeOnMain(D2DServer& server, const RouteSteps& steps,
                                        const platform::HttpRequestHead& head,
                                        const QVariantMap& parameters,
                                        const D2DConnectionInfo& info) {
    D2DServerDelegate* delegate = server.d2dDelegate();
    const QByteArray path = head.path();
    const int album = parameters.value(QStringLiteral("aid")).toString().toInt();
    for (const RouteStep step : steps) {
        if (step == RouteStep::Upload) {
            const auto uploadAlbum = D2DRouting::lastPathComponentInteger(path);
            if (!uploadAlbum) {
                return HttpResponse::none();
            }
            return HttpResponse::redirect("/album/ye_mian/photo.html?aid=" +
                                          QByteArray::number(*uploadAlbum));
        }
        if (!delegate) {
            continue;
        }
        std::optional<HttpResponse> answer;
        switch (step) {
            case RouteStep::Root:
                answer = delegate->responseForWebServerRoot();
                break;
            case RouteStep::AlbumRSS:
                answer = delegate->responseForAlbumRSS();
                break;
            case RouteStep::Media:
                answer = delegate->responseForPhotoForConnection(photoOfMediaPath(path), info);
                break;
            case RouteStep::PhotoRSS:
                answer = delegate->responseForPhotoRSS(album);
                break;
            case RouteStep::PhotoHtml:
                answer = delegate->responseForPhotoHtmlForConnection(album, info);
                break;
            case RouteStep::Upload:
                break;
        }
        if (answer) {
            return answer;
        }
    }
    return std::nullopt;
}

// What the responder answers at once when the first step is one it holds; std::nullopt leaves
// the request to routeOnMain.
std::optional<HttpResponse> routeOnWorker(D2DWorkerResponder& responder, const RouteSteps& steps,
                                          const QByteArray& path, const QVariantMap& parameters) {
    switch (steps.value(0, RouteStep::Root)) {
        case RouteStep::Media: {
            const QVariantMap photo = photoOfMediaPath(path);
            return responder.photoResponse(photo.value(QStringLiteral("p")).toInt(),
                                           photo.value(QStringLiteral("s")).toInt());
        }
        case RouteStep::PhotoHtml:
            return responder.photoHtmlResponse(
                parameters.value(QStringLiteral("aid")).toString().toInt());
        default:
            return std::nullopt;
    }
}

}  // namespace

bool D2DConnection::clientTook(qint64 handedOn) {
    m_handedOn += handedOn;
    // What the system still holds unacknowledged: the rest reached the client. The system may take
    // more and more of an answer that a client does not read; only what the client took counts.
    int unacknowledged = 0;
    if (::ioctl(int(m_socket->socketDescriptor()), SIOCOUTQ, &unacknowledged) != 0) {
        return true;
    }
    const qint64 taken = m_handedOn - unacknowledged;
    if (taken <= m_taken) {
        return false;
    }
    m_taken = taken;
    return true;
}

bool D2DConnection::answerBacklog() const {
    return m_awaitingHead && m_socket->bytesToWrite() > kMaxUnsent;
}

void D2DConnection::resumeReading() {
    QTimer::singleShot(0, this, [this] {
        if (!m_waiting && !m_closing && !m_inPump) {
            pump();
            readAvailable();
        }
    });
}

void D2DConnection::reportAwaitingHead() {
    // Resting only once the last answer has left: a newcomer must not take its slot mid-answer.
    if (m_awaitingHead && !m_waiting && !m_closing && m_socket->bytesToWrite() == 0) {
        m_settings->connectionSlots->awaitingHead(m_id, m_reader.bufferedBytes());
    }
}

void D2DConnection::route() {
    const QVariantMap parameters = getRequestParamaters(m_head.target);
    const D2DConnectionInfo about = info();
    if (!parameters.isEmpty() &&
        parameters.value(QStringLiteral("D2D")).toString() == QLatin1String("1")) {
        ask([parameters, about](D2DServer& server) -> std::optional<HttpResponse> {
            auto* delegate = server.d2dDelegate();
            auto answer = delegate ? delegate->responseForGetRequestForConnection(parameters, about)
                                   : std::nullopt;
            return answer ? *answer : HttpResponse::none();
        });
        return;
    }
    if (const RouteSteps steps = routeStepsOf(m_head.path()); !steps.isEmpty()) {
        if (const auto& responder = m_settings->workerResponder) {
            if (auto answer = routeOnWorker(*responder, steps, m_head.path(), parameters)) {
                send(*answer);
                return;
            }
        }
        const platform::HttpRequestHead head = m_head;
        ask([steps, head, parameters, about](D2DServer& server) {
            return routeOnMain(server, steps, head, parameters, about);
        });
        return;
    }
    serveFromDocumentRoot();
}

void D2DConnection::serveFromDocumentRoot() {
    const QString& root = m_settings->canonicalRoot;
    if (root.isEmpty()) {
        send(HttpResponse::none());
        return;
    }
    QByteArray path = m_head.path();
    if (path.endsWith('/')) {
        if (const auto index = m_fileCache->resolveInsideRoot(root, path + "index.html")) {
            if (QFileInfo(*index).isFile()) {
                send(HttpResponse::withFile(*index));
                return;
            }
        }
    } else if (const auto file = m_fileCache->resolveInsideRoot(root, path)) {
        if (QFileInfo(*file).isFile()) {
            send(HttpResponse::withFile(*file));
            return;
        }
    }
    const auto folder = m_fileCache->resolveInsideRoot(root, path);
    if (folder && QFileInfo(*folder).isDir()) {
        send(HttpResponse::withData(D2DRouting::createBrowseableIndex(root, *folder)));
        return;
    }
    send(HttpResponse::none());
}

void D2DConnection::ask(std::function<std::optional<HttpResponse>(D2DServer&)> job) {
    m_waiting = true;
    D2DServer* server = m_settings->server.data();
    if (!server) {
        m_waiting = false;
        send(HttpResponse::withStatus(503));
        return;
    }
    server->answerOnMain(m_workerIndex, m_id, std::move(job));
}

void D2DConnection::tell(std::function<void(D2DServer&)> job) {
    if (D2DServer* server = m_settings->server.data()) {
        server->tellOnMain(std::move(job));
    }
}

void D2DConnection::deliver(const std::optional<HttpResponse>& answer) {
    m_waiting = false;
    if (!answer) {
        serveFromDocumentRoot();
        return;
    }
    send(*answer);
}

void D2DConnection::refuse(int status) {
    refuse(HttpResponse::withStatus(status));
}

void D2DConnection::refuse(HttpResponse response) {
    // The refused request goes no further: its body is never read and it is never routed, since
    // the connection closes after the answer.
    m_keepAlive = false;
    discardUpload();
    send(response);
}

void D2DConnection::send(const HttpResponse& response) {
    const bool waiting = m_waiting;
    m_waiting = true;  // a file on its way; the writer says when it is out
    if (m_writer->send(response, m_head.method != "HEAD", m_keepAlive)) {
        m_waiting = waiting;
        responseDone();
    }
}

void D2DConnection::responseDone() {
    if (!m_keepAlive) {
        closeAfterAnswer();
        return;
    }
    if (m_inPump) {
        return;  // the reading loop goes on with the next request
    }
    // An answer that came later: go on with what the client sent meanwhile.
    resumeReading();
}

void D2DConnection::closeAfterAnswer() {
    m_closing = true;
    // Given up: its slot is a newcomer's while the answer drains and the client closes.
    m_settings->connectionSlots->release(m_id);
    m_headDeadline->stop();
    static_cast<void>(m_socket->readAll());
    if (m_socket->bytesToWrite() == 0) {
        shutDownWriting();
    }  // else once the last byte went out (bytesWritten)
}

void D2DConnection::shutDownWriting() {
    // Closing outright while the client still sends would reset the connection, and a reset can
    // destroy the answer before the client reads it: end the sending side only, then drop what
    // still comes until the client closes or the linger time is over.
    m_writingShut = true;
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    m_idle->start(m_settings->limits.lingerTime);
    // Its answer is all with the system: it no longer holds a newcomer back, and its worker closes
    // it sooner when too many linger.
    m_gate.release();
    emit lingering(m_id);
}
