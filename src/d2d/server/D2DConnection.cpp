#include "d2d/server/D2DConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <system_error>

#include "d2d/D2DNames.h"
#include "d2d/server/D2DConnectionSlots.h"
#include "d2d/server/D2DFileCache.h"
#include "d2d/server/D2DResponseWriter.h"
#include "d2d/server/D2DRouting.h"
#include "d2d/server/D2DServer.h"
#include "d2d/server/D2DServerSettings.h"
#include "d2d/server/D2DUploadBudget.h"
#include "d2d/server/D2DUploadSink.h"
#include "d2d/store/D2DUserInfoDO.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"

using platform::HttpResponse;

namespace {

// Socket bytes read ahead of the request being served; beyond it the kernel holds the client.
constexpr qint64 kReadAhead = 65536;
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

// Whether an Origin or Referer value names the address the request was sent to (its Host).
bool namesHost(const QByteArray& value, const QByteArray& host) {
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
        if (!value.isEmpty() && (host.isEmpty() || !namesHost(value, host))) {
            return false;
        }
    }
    return true;
}

// What the browser shows when an upload filed nothing, with the way back to the album.
HttpResponse uploadFailedPage(int album) {
    const QString back = QStringLiteral("/album/ye_mian/photo.html?aid=%1").arg(album);
    HttpResponse page = HttpResponse::withData(
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                       "</head><body><p id=\"upload-failed\">%1</p><p><a href=\"%2\">%3</a></p>"
                       "</body></html>")
            .arg(platform::localizedString(QStringLiteral("Please upload pic file!"))
                     .toHtmlEscaped(),
                 back, platform::localizedString(QStringLiteral("Back to Album")).toHtmlEscaped())
            .toUtf8());
    page.status = 415;
    return page;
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
    m_peerPort = m_socket->peerPort();
    m_idle->setSingleShot(true);
    m_idle->setInterval(m_settings->limits.idleTimeout);
    connect(m_idle, &QTimer::timeout, this, [this] { m_socket->abort(); });
    m_headDeadline->setSingleShot(true);
    m_headDeadline->setInterval(m_settings->limits.headDeadline);
    connect(m_headDeadline, &QTimer::timeout, this, [this] { m_socket->abort(); });
    m_headDeadline->start();
    m_bodyPaceTimer->setInterval(m_bodyPace.tickInterval());
    connect(m_bodyPaceTimer, &QTimer::timeout, this, [this] {
        if (!m_bodyPace.tick()) {
            m_socket->abort();
        }
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &D2DConnection::readAvailable);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) {
        if (clientTook(bytes) || m_writer->isStreaming()) {
            touch();
        }
        if (m_writer->isStreaming()) {
            m_writer->streamFile();
        } else if (m_closing && !m_writingShut && m_socket->bytesToWrite() == 0) {
            shutDownWriting();
        } else {
            reportAwaitingHead();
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
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        QTimer::singleShot(0, this, [this] {
            emit closed(m_id);
            deleteLater();
        });
        return;
    }
    if (m_socket->bytesAvailable() > 0) {
        QTimer::singleShot(0, this, &D2DConnection::readAvailable);
    }
}

D2DConnection::~D2DConnection() {
    discardUpload();
    m_settings->connectionSlots->release(m_id);
}

D2DConnectionInfo D2DConnection::info() const {
    return {m_id, m_peerAddress, m_peerPort};
}

QVariantMap D2DConnection::getRequestParamaters(const QByteArray& target) {
    return D2DRouting::getRequestParamaters(target);
}

void D2DConnection::evict() {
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
    if (m_waiting || answerBacklog()) {
        return;  // picked up again once the answer went out
    }
    touch();
    const QByteArray bytes = m_socket->read(kReadAhead);
    m_reader.append(bytes);
    pump();
}

void D2DConnection::pump() {
    m_inPump = true;
    const auto leave = qScopeGuard([this] { m_inPump = false; });
    while (!m_waiting && !m_closing) {
        if (answerBacklog()) {
            m_heldByAnswer = true;  // the next request waits until the answers have left
            return;
        }
        switch (m_reader.next()) {
            case platform::HttpRequestReader::Event::NeedMore:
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
                m_headDeadline->stop();
                m_awaitingHead = false;
                m_settings->connectionSlots->working(m_id);
                m_head = m_reader.head();
                onHead();
                if (!m_closing) {
                    startBodyPace();
                }
                break;
            case platform::HttpRequestReader::Event::Body:
                m_bodyPace.arrived(m_reader.chunk().size());
                onBody(m_reader.chunk());
                break;
            case platform::HttpRequestReader::Event::Complete:
                m_bodyPaceTimer->stop();
                m_awaitingHead = true;
                onComplete();
                break;
            case platform::HttpRequestReader::Event::Error:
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

void D2DConnection::startBodyPace() {
    if (m_head.contentLength.value_or(0) <= 0 || !m_bodyPace.isActive()) {
        return;
    }
    m_bodyPace.start();
    m_bodyPaceTimer->start();
}

void D2DConnection::reportAwaitingHead() {
    // Resting only once the last answer has left: a newcomer must not take its slot mid-answer.
    if (m_awaitingHead && !m_waiting && !m_closing && m_socket->bytesToWrite() == 0) {
        m_settings->connectionSlots->awaitingHead(m_id, m_reader.bufferedBytes());
    }
}

void D2DConnection::onHead() {
    m_keepAlive = m_head.keepAlive();
    m_upload.reset();
    const QByteArray path = m_head.path();
    const QVariantMap parameters = getRequestParamaters(m_head.target);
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
        if (!beginPeerUpload(folder)) {
            return;
        }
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
    m_upload->open(folder);
    // The request may go on: a client that waits for leave to send its body gets it now.
    if (m_head.version == "HTTP/1.1" &&
        m_head.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0) {
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
}

bool D2DConnection::beginPeerUpload(QString& folder) {
    const QString deviceID = QString::fromUtf8(m_head.header("DeviceID"));
    if (!D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID)) {
        refuse(403);
        return false;
    }
    const auto picID = D2DRouting::pictureIdentifier(m_head.header("PicID"));
    if (!picID) {
        refuse(400);
        return false;
    }
    m_upload = std::make_unique<D2DUploadSink>();
    m_peerUpload = true;
    // Anyone may send pictures: together they hold at most a share of the connections.
    if (const auto& uploads = m_settings->peerUploads) {
        const int share = qMax(1, m_settings->limits.clients.maxConnections / 2);
        if (uploads->fetch_add(1) >= share) {
            uploads->fetch_sub(1);
            refuse(503);
            return false;
        }
        m_upload->holdPeerSlot(uploads);
    }
    // Room in the budget of what waits, where the body is counted as it arrives (a body announced
    // but never sent holds nothing), and room for the whole body on the disk, which accepted
    // pictures fill, beside the rest of the uploads under way.
    auto refusal = D2DUploadBudget::Refusal::Budget;
    auto room = m_settings->uploadBudget->reserve(m_head.contentLength.value_or(0), m_peerAddress,
                                                  &refusal);
    if (!room) {
        platform::log(refusal == D2DUploadBudget::Refusal::Disk
                          ? QStringLiteral("Error: too little free disk space for a picture")
                          : QStringLiteral("Error: no room for pictures from %1").arg(deviceID));
        refuse(507);
        return false;
    }
    m_upload->holdPeerRoom(std::move(*room));
    folder += QStringLiteral("/tmp/") + deviceID;
    m_uploadTarget = folder + QStringLiteral("/P%1.jpg").arg(*picID, 8, 10, QLatin1Char('0'));
    return true;
}

void D2DConnection::onBody(const QByteArray& chunk) {
    if (!m_upload) {
        return;
    }
    // Not a picture (known from its first bytes), or no room left: the rest is never read.
    if (const int status = m_upload->write(chunk); status != 0) {
        if (status == 507) {
            platform::log(QStringLiteral("Error: no more room for pictures from %1")
                              .arg(m_peerAddress.toString()));
        }
        refuse(status);
    }
}

void D2DConnection::onComplete() {
    if (m_head.method == "POST") {
        finishUpload();
        return;
    }
    route();
}

void D2DConnection::finishUpload() {
    const QByteArray name = m_upload ? m_upload->finish() : QByteArray();
    const QByteArray path = m_head.path();
    if (name.isEmpty()) {
        discardUpload();
        if (D2DRouting::isAlbumUploadPath(path)) {
            const int album = *D2DRouting::lastPathComponentInteger(path);
            ask([album](D2DServer&) -> std::optional<HttpResponse> {
                return uploadFailedPage(album);
            });
            return;
        }
        route();
        return;
    }
    const platform::HttpRequestHead head = m_head;
    const D2DConnectionInfo about = info();
    if (m_peerUpload) {
        if (const int status = m_upload->refusalOfPeerPicture(); status != 0) {
            refuse(status);
            return;
        }
        const std::error_code error = m_upload->keepAs(m_uploadTarget);
        discardUpload();
        if (error) {
            platform::log(QStringLiteral("Error: %1").arg(QString::fromStdString(error.message())));
            refuse(500);
            return;
        }
        ask([head, about](D2DServer& server) -> std::optional<HttpResponse> {
            if (auto* delegate = server.d2dDelegate()) {
                delegate->didRecievedImageFromFromConnection(head, about);
            }
            return HttpResponse::withData("{\"status\":\"1\"}", "application/json");
        });
        return;
    }
    // A web-album upload: the delegate files it on the main thread, then the file goes.
    const QString uploaded = m_upload->release();
    discardUpload();
    const int album = *D2DRouting::lastPathComponentInteger(path);
    ask([uploaded, album](D2DServer& server) -> std::optional<HttpResponse> {
        platform::NotificationCenter::defaultCenter().postNotificationName(
            d2dnames::kNewFileUploaded);
        auto* delegate = server.d2dDelegate();
        const UploadFiling filing =
            delegate ? delegate->fileUploadedAtPath(album, uploaded) : UploadFiling::Refused;
        QFile::remove(uploaded);
        switch (filing) {
            case UploadFiling::Filed:
                return HttpResponse::redirect("/album/ye_mian/photo.html?aid=" +
                                              QByteArray::number(album));
            case UploadFiling::CutShort:
                // Not the picture's fault: the application is going away.
                return HttpResponse::withStatus(503);
            case UploadFiling::Refused:
                break;
        }
        return uploadFailedPage(album);
    });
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
}

void D2DConnection::discardUpload() {
    m_upload.reset();
}
