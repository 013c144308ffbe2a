#include "d2d/protocol/D2DPeerClient.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QSysInfo>
#include <QUrl>

#include "d2d/protocol/D2DPeerDirectory.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DMessageInfoDODelegate.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "d2d/store/D2DURLUtil.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/services/DeviceFacts.h"

namespace {

constexpr int kActionTimeoutMs = 10000;
// Every answer a peer gives to an action (a profile, a verdict's acknowledgement) is small; a
// larger one is dropped unread beyond this.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;
constexpr int kPictureTimeoutMs = 30000;

// Where requests to a peer go: the first address the discovery daemon resolved its host to, so
// no system resolver module for ".local." names is needed; the host name for peers known by it.
QString requestHost(const platform::NetService& service) {
    const QList<QHostAddress> addresses = service.addresses();
    return addresses.isEmpty() ? service.hostName() : addresses.first().toString();
}

int httpStatus(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace

D2DPeerClient::D2DPeerClient(QObject* parent) : QObject(parent) {}

D2DPeerClient::~D2DPeerClient() {
    for (const auto& reply : std::as_const(m_uploads)) {
        if (reply) {
            reply->abort();
        }
    }
}

std::optional<QNetworkRequest> D2DPeerClient::generateRequestFromActionInfoToService(
    const QVariantMap& actionInfo, const platform::NetService* service) {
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
    request.setTransferTimeout(kActionTimeoutMs);
    return request;
}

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
    const auto request = generateRequestFromActionInfoToService(actionInfo, service);
    if (!request) {
        return;
    }
    QNetworkReply* reply = m_network.get(*request);
    // One byte over the cap is enough to know; the network layer buffers no more than that.
    reply->setReadBufferSize(kMaxAnswerBytes + 1);
    auto oversize = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, this,
            [reply, oversize](qint64 received, qint64 total) {
                if (received > kMaxAnswerBytes || total > kMaxAnswerBytes) {
                    *oversize = true;
                    reply->abort();
                }
            });
    connect(reply, &QNetworkReply::finished, this,
            [reply, oversize, answered = std::move(answered), failed = std::move(failed)] {
                reply->deleteLater();
                const int status = httpStatus(reply);
                if (status == 0 || *oversize) {
                    const QString error =
                        *oversize ? QStringLiteral("an answer over %1 bytes").arg(kMaxAnswerBytes)
                                  : reply->errorString();
                    platform::log(QStringLiteral("error: %1").arg(error));
                    if (failed) {
                        failed(error);
                    }
                    return;
                }
                if (answered) {
                    answered(status, reply->readAll());
                }
            });
}

void D2DPeerClient::postPicture(const std::shared_ptr<D2DPicInfoDO>& picture) {
    const auto message = picture->messageInfo();
    const auto& entry = picture->dService();
    if (!message || !entry || !entry->netService()) {
        return;
    }
    const auto tell = [picture,
                       message](const std::function<void(D2DMessageInfoDODelegate&)>& call) {
        if (auto* delegate = message->delegate()) {
            call(*delegate);
        } else if (auto* own = picture->delegate()) {
            call(*own);
        }
    };
    const QString path = picture->getBigImagePath();
    auto* file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        tell([&](D2DMessageInfoDODelegate& d) {
            d.picUploadFailedFromMessageWithError(picture, message,
                                                  QStringLiteral("cannot read %1").arg(path));
        });
        return;
    }
    picture->setPicBytes(file->size());
    picture->setPostedBytes(0);
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"D2DPicInfoDO\"; filename=\"%1\"")
                       .arg(QFileInfo(path).fileName()));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
    part.setBodyDevice(file);
    file->setParent(multipart);
    multipart->append(part);
    const auto& service = *entry->netService();
    QNetworkRequest request(QUrl(
        QStringLiteral("http://%1:%2/post/image").arg(requestHost(service)).arg(service.port())));
    request.setRawHeader("action", "/post/image");
    request.setRawHeader("DeviceID", platform::DeviceFacts::uniqueIdentifier().toUtf8());
    request.setRawHeader("MessageID", QByteArray::number(message->MessageID()));
    request.setRawHeader("MessageText", headerSafeText(message->MessageText()));
    request.setRawHeader("PicID", QByteArray::number(picture->PicID()));
    request.setRawHeader("MessageType", QByteArray::number(message->MessageType()));
    request.setRawHeader("MessageDate", headerSafeText(message->MessageDate()));
    request.setTransferTimeout(kPictureTimeoutMs);
    QNetworkReply* reply = m_network.post(request, multipart);
    multipart->setParent(reply);
    m_uploads.append(reply);
    connect(reply, &QNetworkReply::uploadProgress, this,
            [picture, message, tell](qint64 sent, qint64 total) {
                // The network layer's last report, once the body is out, is (0, 0): no news.
                if (sent == 0 && total == 0) {
                    return;
                }
                picture->setPostedBytes(sent);
                tell([&](D2DMessageInfoDODelegate& d) {
                    d.picUploadByteWithTotalFromMessageFromPicInfo(
                        picture->postedBytes(), picture->picBytes(), message, picture);
                });
            });
    connect(reply, &QNetworkReply::finished, this, [this, reply, picture, message, tell] {
        m_uploads.removeAll(reply);
        reply->deleteLater();
        const int status = httpStatus(reply);
        if (status == 0 || status >= 400) {
            const QString error =
                status == 0 ? reply->errorString() : QStringLiteral("HTTP %1").arg(status);
            tell([&](D2DMessageInfoDODelegate& d) {
                d.picUploadFailedFromMessageWithError(picture, message, error);
            });
            return;
        }
        tell(
            [&](D2DMessageInfoDODelegate& d) { d.picUploadFinishedFromMessage(picture, message); });
    });
}
