/*
 * Sends requests to peers over HTTP and paces them per peer. A peer is keyed by the host and port
 * the request is addressed to. Each request is queued under its peer's key with its load: an
 * action (a GET built from an action map) or a picture (a streamed multipart POST). sendWaiting
 * starts queued requests up to kMaxRequestsPerPeer at once, with at most one picture per peer
 * under way; actions may pass a waiting picture. Each answer is read through a BoundedReply, and
 * its end frees the peer's slot and starts the next queued request.
 */
#include "d2d/protocol/D2DPeerClient.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>

#include "d2d/protocol/D2DPeerDirectory.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DMessageInfoDODelegate.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "d2d/store/D2DURLUtil.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/http/BoundedReply.h"
#include "platform/http/FileFormBody.h"
#include "platform/services/DeviceFacts.h"

namespace {

// Nothing arriving for this long fails a request.
constexpr int kActionTimeoutMs = 10000;
constexpr int kPictureTimeoutMs = 30000;
// However steadily it trickles, an action has ended by this time, and a picture by this plus its
// size at the rate below (the peer's server cuts slower bodies too).
constexpr int kActionDeadlineMs = 30000;
constexpr int kPictureDeadlineMs = 30000;
constexpr qint64 kMinPictureBytesPerSecond = 32768;

// The time grows with the size, e.g. a 1 MiB picture: 30000 + 1048576 * 1000 / 32768 = 62000 ms;
// huge sizes are capped at the largest int so the cast cannot wrap.
int pictureDeadlineMs(qint64 pictureBytes) {
    const qint64 msec = kPictureDeadlineMs + pictureBytes * 1000 / kMinPictureBytesPerSecond;
    return int(qMin<qint64>(msec, std::numeric_limits<int>::max()));
}

// Where requests to a peer go: the first address the discovery daemon resolved its host to, so
// no system resolver module for ".local." names is needed; the host name for peers known by it.
QString requestHost(const platform::NetService& service) {
    // A service known only by host name has no addresses, so its name is used as it stands.
    const QList<QHostAddress> addresses = service.addresses();
    return addresses.isEmpty() ? service.hostName() : addresses.first().toString();
}

// The peer a request goes to, as requests to it are counted.
QString peerKey(const platform::NetService& service) {
    // Every request to the same host and port shares one queue and one count of requests under
    // way.
    return QStringLiteral("%1:%2").arg(requestHost(service)).arg(service.port());
}

// What a peer answered: its status and body, or why there was no answer.
struct PeerAnswer {
    int status = 0;
    QByteArray body;
    QString error;  // empty when answered
};

// Sent requests are read through a BoundedReply: at most D2DPeerClient::kMaxAnswerBytes, through a
// read buffer of that size, ended by `deadlineMs` however steadily the peer trickles.
platform::BoundedReply::Limits answerLimits(int deadlineMs) {
    return {D2DPeerClient::kMaxAnswerBytes, std::chrono::milliseconds(deadlineMs),
            D2DPeerClient::kMaxAnswerBytes + 1};
}

// The status is kept even when there is an error, but the body only comes with a complete answer;
// callers check `error` first.
PeerAnswer peerAnswer(const platform::BoundedReply& answer) {
    PeerAnswer peer;
    peer.status = answer.status();
    switch (answer.outcome()) {
        case platform::BoundedReply::Outcome::Complete:
            peer.body = answer.body();
            break;
        case platform::BoundedReply::Outcome::TooLarge:
            peer.error =
                QStringLiteral("an answer over %1 bytes").arg(D2DPeerClient::kMaxAnswerBytes);
            break;
        case platform::BoundedReply::Outcome::TooLate:
            peer.error = QStringLiteral("no whole answer in time");
            break;
        default:
            peer.error = answer.networkErrorString();
            break;
    }
    return peer;
}

}  // namespace

D2DPeerClient::D2DPeerClient(QObject* parent) : QObject(parent) {}

// The requests still under way are this object's children: they go with it, aborted.
D2DPeerClient::~D2DPeerClient() = default;

std::optional<QNetworkRequest> D2DPeerClient::generateRequestFromActionInfoToService(
    const QVariantMap& actionInfo, const platform::NetService* service) {
    // Only GET actions are built; anything else, an empty map or no service gives no request, and
    // the caller then sends nothing.
    if (!service || actionInfo.isEmpty() ||
        actionInfo.value(QStringLiteral("method")).toString() != QLatin1String("GET")) {
        return std::nullopt;
    }
    QString query = QStringLiteral("?D2D=1");
    for (auto it = actionInfo.cbegin(); it != actionInfo.cend(); ++it) {
        if (it.key() == QLatin1String("method")) {
            continue;
        }
        const QString value = it->typeId() == QMetaType::QString
                                  ? D2DURLUtil::percentEncode(it->toString())
                                  : QString::number(it->toInt());
        query += QLatin1Char('&') + it.key() + QLatin1Char('=') + value;
    }
    QNetworkRequest request(QUrl(QStringLiteral("http://%1:%2/%3")
                                     .arg(requestHost(*service))
                                     .arg(service->port())
                                     .arg(query)));
    // The action also travels as a header, beside its copy in the query.
    if (actionInfo.contains(QStringLiteral("action"))) {
        request.setRawHeader("action",
                             actionInfo.value(QStringLiteral("action")).toString().toUtf8());
    }
    request.setRawHeader("remote-host", D2DPeerDirectory::hostAndPort(*service).toUtf8());
    request.setHeader(
        QNetworkRequest::UserAgentHeader,
        QStringLiteral("%1-%2-%3(%4)")
            .arg(platform::localizedString(QStringLiteral("app_name")), QStringLiteral("1.0"),
                 platform::DeviceFacts::model(), QSysInfo::kernelVersion()));
    // The transfer timeout fails a request only when nothing arrives for that long; the overall
    // deadline comes from answerLimits.
    request.setTransferTimeout(kActionTimeoutMs);
    return request;
}

// Dropping CR and LF keeps a value from starting another header line. Characters up to 0xFF are
// kept as one Latin-1 byte, so "é" stays and "日" is dropped.
QByteArray D2DPeerClient::headerSafeText(const QString& text) {
    QByteArray safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() > 0xFF) {
            continue;
        }
        safe.append(char(c.unicode()));
    }
    return safe;
}

void D2DPeerClient::sendAction(const QVariantMap& actionInfo, const platform::NetService* service,
                               std::function<void(int, const QByteArray&)> answered,
                               std::function<void(const QString&)> failed) {
    // When no request can be built, neither callback is called.
    const auto request = generateRequestFromActionInfoToService(actionInfo, service);
    if (!request) {
        return;
    }
    // Whatever the caller passed, the request is sent to the same service its URL was built from.
    sendInTurn(peerKey(*service), Load::Action,
               [this, request = *request, answered = std::move(answered),
                failed = std::move(failed)]() -> platform::BoundedReply* {
                   auto* answer =
                       platform::BoundedReply::get(request, answerLimits(kActionDeadlineMs), this);
                   connect(answer, &platform::BoundedReply::finished, this,
                           [answer, answered, failed] {
                               // deleteLater, not delete: the reply is still emitting finished,
                               // and the queue's own handler on the same signal runs after this
                               // one.
                               answer->deleteLater();
                               const PeerAnswer a = peerAnswer(*answer);
                               // An HTTP error status is not a failure here; `answered` gets it
                               // with the body.
                               if (!a.error.isEmpty()) {
                                   platform::log(QStringLiteral("error: %1").arg(a.error));
                                   if (failed) {
                                       failed(a.error);
                                   }
                                   return;
                               }
                               if (answered) {
                                   answered(a.status, a.body);
                               }
                           });
                   return answer;
               });
}

void D2DPeerClient::postPicture(const std::shared_ptr<D2DPicInfoDO>& picture) {
    auto message = picture->messageInfo();
    const auto& entry = picture->dService();
    // A picture without its message or a resolved service is dropped with no delegate told.
    if (!message || !entry || !entry->netService()) {
        return;
    }
    // The message is held while its picture waits, as while it goes: its sender may have let go.
    sendInTurn(peerKey(*entry->netService()), Load::Picture,
               [this, picture, message = std::move(message), service = entry->netService()] {
                   return sendPicture(picture, message, *service);
               });
}

platform::BoundedReply* D2DPeerClient::sendPicture(const std::shared_ptr<D2DPicInfoDO>& picture,
                                                   const std::shared_ptr<D2DMessageInfoDO>& message,
                                                   const platform::NetService& service) {
    // The message's delegate is told when it has one, else the picture's own; with neither, nobody
    // hears of the upload.
    const auto tell = [picture,
                       message](const std::function<void(D2DMessageInfoDODelegate&)>& call) {
        if (auto* delegate = message->delegate()) {
            call(*delegate);
        } else if (auto* own = picture->delegate()) {
            call(*own);
        }
    };
    const QString path = picture->getBigImagePath();
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        tell([&](D2DMessageInfoDODelegate& d) {
            d.picUploadFailedFromMessageWithError(picture, message,
                                                  QStringLiteral("cannot read %1").arg(path));
        });
        // nullptr tells sendWaiting that nothing went out, so the peer's slot is freed at once.
        return nullptr;
    }
    // The file's size is fixed here and is the total each progress report is measured against.
    picture->setPicBytes(file->size());
    picture->setPostedBytes(0);
    // One form part, the picture, under a boundary no picture is likely to hold.
    const QByteArray boundary =
        "boundary_.oOo._" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    // The picture itself is read as it goes out, never held whole.
    auto form = std::make_unique<platform::FileFormBody>(
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"D2DPicInfoDO\"; filename=\"" +
            headerSafeText(QFileInfo(path).fileName()).replace('"', "") +
            "\"\r\nContent-Type: image/jpeg\r\n\r\n",
        std::move(file), "\r\n--" + boundary + "--\r\n");
    // Pictures go to a fixed path, not through generateRequestFromActionInfoToService, so no D2D
    // query is added.
    QNetworkRequest request(QUrl(
        QStringLiteral("http://%1:%2/post/image").arg(requestHost(service)).arg(service.port())));
    request.setRawHeader("action", "/post/image");
    request.setRawHeader("DeviceID", platform::DeviceFacts::uniqueIdentifier().toUtf8());
    request.setRawHeader("MessageID", QByteArray::number(message->MessageID()));
    request.setRawHeader("MessageText", headerSafeText(message->MessageText()));
    request.setRawHeader("PicID", QByteArray::number(picture->PicID()));
    request.setRawHeader("MessageType", QByteArray::number(message->MessageType()));
    request.setRawHeader("MessageDate", headerSafeText(message->MessageDate()));
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    request.setTransferTimeout(kPictureTimeoutMs);
    auto* answer = platform::BoundedReply::sendStreamed(
        "POST", request, std::move(form), answerLimits(pictureDeadlineMs(picture->picBytes())),
        this);
    connect(answer, &platform::BoundedReply::uploadProgress, this,
            [picture, message, tell](qint64 sent, qint64 total) {
                // Only the picture's own bytes count, not the form's lines around it.
                if (sent == 0 || total == 0) {
                    return;
                }
                // `sent` also counts the form's boundary lines, so it is capped at the picture's
                // size; the last report is then exactly picBytes of picBytes.
                picture->setPostedBytes(std::min(sent, picture->picBytes()));
                tell([&](D2DMessageInfoDODelegate& d) {
                    d.picUploadByteWithTotalFromMessageFromPicInfo(
                        picture->postedBytes(), picture->picBytes(), message, picture);
                });
            });
    connect(answer, &platform::BoundedReply::finished, this, [answer, picture, message, tell] {
        answer->deleteLater();
        const PeerAnswer peer = peerAnswer(*answer);
        // A picture fails on a transport error and also on any status from 400 up.
        if (!peer.error.isEmpty() || peer.status >= 400) {
            const QString error =
                peer.error.isEmpty() ? QStringLiteral("HTTP %1").arg(peer.status) : peer.error;
            tell([&](D2DMessageInfoDODelegate& d) {
                d.picUploadFailedFromMessageWithError(picture, message, error);
            });
            return;
        }
        tell(
            [&](D2DMessageInfoDODelegate& d) { d.picUploadFinishedFromMessage(picture, message); });
    });
    return answer;
}

void D2DPeerClient::sendInTurn(const QString& peer, Load load,
                               std::function<platform::BoundedReply*()> send) {
    // The queue entry is made on first use of a peer key.
    m_peers[peer].waiting.push_back({load, std::move(send)});
    sendWaiting(peer);
}

void D2DPeerClient::sendWaiting(const QString& peer) {
    // Looked up afresh after each send: a send's own failure may ask for more requests.
    for (;;) {
        const auto it = m_peers.find(peer);
        if (it == m_peers.end()) {
            return;
        }
        // An idle peer with nothing queued is forgotten, which keeps m_peers from growing with
        // every peer ever contacted.
        if (it->underWay == 0 && it->waiting.empty()) {
            m_peers.erase(it);
            return;
        }
        // The first waiting request that may start now: any action, or a picture only while no
        // picture of this peer is under way. A queued picture therefore does not hold back the
        // actions behind it.
        const auto next = std::find_if(it->waiting.begin(), it->waiting.end(), [&](const auto& w) {
            return w.load == Load::Action || !it->picture;
        });
        if (it->underWay >= kMaxRequestsPerPeer || next == it->waiting.end()) {
            return;
        }
        const Waiting waiting = std::move(*next);
        it->waiting.erase(next);
        ++it->underWay;
        if (waiting.load == Load::Picture) {
            it->picture = true;
        }
        // The slot and the picture flag are taken before send(), so a nested sendWaiting from
        // inside it counts this request.
        auto* answer = waiting.send();
        if (!answer) {
            ended(peer, waiting.load);
            continue;
        }
        // This handler is connected after the one in sendAction or sendPicture, so the caller's
        // callbacks have already run. A request they queue waits for this slot to be freed here.
        connect(answer, &platform::BoundedReply::finished, this, [this, peer, load = waiting.load] {
            ended(peer, load);
            sendWaiting(peer);
        });
    }
}

// The peer may already be erased when a request ends after its entry went; then there is nothing
// to count down.
void D2DPeerClient::ended(const QString& peer, Load load) {
    const auto it = m_peers.find(peer);
    if (it == m_peers.end()) {
        return;
    }
    --it->underWay;
    // Only one picture per peer is under way at a time, so its end clears the flag.
    if (load == Load::Picture) {
        it->picture = false;
    }
}
