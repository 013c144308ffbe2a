#include "d2d/protocol/D2DManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include "album/store/AlbumDBService.h"
#include "d2d/D2DNames.h"
#include "d2d/store/D2DFileService.h"
#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DPictureRenditions.h"
#include "d2d/store/D2DURLUtil.h"
#include "d2d/web/D2DWebAlbum.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Worker.h"
#include "platform/services/DeviceFacts.h"
#include "platform/ui/AlertView.h"
#include "shell/widgets/PubLoadingView.h"

namespace {

constexpr int kActionTimeoutMs = 10000;
// Every answer a peer gives to an action (a profile, a verdict's acknowledgement) is small; a
// larger one is dropped unread beyond this.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;
constexpr int kPictureTimeoutMs = 30000;

QString selfDeviceID() {
    return platform::DeviceFacts::uniqueIdentifier();
}

QString hostAndPort(const platform::NetService& service) {
    return QStringLiteral("%1:%2").arg(service.hostName()).arg(service.port());
}

// Where requests to a peer go: the first address the discovery daemon resolved its host to, so
// no system resolver module for ".local." names is needed; the host name for peers known by it.
QString requestHost(const platform::NetService& service) {
    const QList<QHostAddress> addresses = service.addresses();
    return addresses.isEmpty() ? service.hostName() : addresses.first().toString();
}

int httpStatus(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The icon and preview of a received picture, off the main thread.
void createIcon(const std::shared_ptr<D2DPicInfoDO>& picture, QObject* context) {
    const QString big = picture->getBigImagePath();
    const QString preview = picture->getPreviewImagePath();
    const QString icon = picture->getIconImagePath();
    platform::Worker::start(
        context,
        [big, preview, icon](platform::WorkerToken&) {
            static_cast<void>(D2DPictureRenditions::writePreviewAndIcon(big, preview, icon));
        },
        [picture] {
            platform::NotificationCenter::defaultCenter().postNotificationName(
                d2dnames::kFinishCreatingIconNotice, nullptr,
                {{QStringLiteral("PicID"), picture->PicID()}});
        });
}

// Whether the message went to or came from that device.
bool exchangedWith(const D2DMessageInfoDO& message, const QString& deviceID) {
    const auto& sender = message.MessageSender();
    const auto& receiver = message.MessageReciever();
    return (sender && sender->DeviceID() == deviceID) ||
           (receiver && receiver->DeviceID() == deviceID);
}

// A peer's record could not be written: said once; what it was written for goes on.
void notePeerWrite(bool written, const QString& deviceID) {
    if (!written) {
        platform::log(
            QStringLiteral("Error: the record of the peer %1 could not be written").arg(deviceID));
    }
}

// Whether this device sent the message to that device.
bool sentTo(const D2DMessageInfoDO& message, const QString& deviceID) {
    const auto& sender = message.MessageSender();
    const auto& receiver = message.MessageReciever();
    const auto self = D2DLogicService().getSelfUserInfo();
    return self && sender && receiver && sender->DeviceID() == self->DeviceID() &&
           receiver->DeviceID() == deviceID;
}

}  // namespace

// Asks once per message and hands the answer back to the manager.
class D2DAcceptAlert : public platform::AlertViewDelegate {
public:
    D2DAcceptAlert(D2DManager* manager, D2DManager::Message message)
        : m_manager(manager), m_message(std::move(message)) {}
    void alertViewClickedButtonAtIndex(platform::AlertView*, int buttonIndex) override {
        if (m_manager) {
            m_manager->acceptMessage(m_message, buttonIndex == 1);
        }
    }
    void alertViewDidDismissWithButtonIndex(platform::AlertView*, int) override { delete this; }

private:
    QPointer<D2DManager> m_manager;
    D2DManager::Message m_message;
};

D2DManager::D2DManager(QObject* parent)
    : QObject(parent), m_webAlbum(std::make_unique<D2DWebAlbum>(*this)) {}

D2DManager::~D2DManager() {
    for (const auto& reply : std::as_const(m_uploads)) {
        if (reply) {
            reply->abort();
        }
    }
    if (m_server) {
        m_server->setD2dDelegate(nullptr);
        m_server->stop();
    }
    if (m_browser) {
        m_browser->setD2dDelegate(nullptr);
        if (auto* list = m_browser->list()) {
            list->setD2dDelegate(nullptr);
        }
        delete m_browser;
    }
}

void D2DManager::setServer(D2DServer* server) {
    m_server = server;
    m_server->setParent(this);
    m_server->setD2dDelegate(this);
}

D2DServer* D2DManager::makeServer() {
    if (!m_server) {
        setServer(new D2DServer(this));
        m_server->setDocumentRoot(QUrl::fromLocalFile(D2DFileService::webrootPath()).toString());
        if (!m_webAlbum->copyResourceFiles()) {
            // Pages still holding their placeholders are not shown to anyone.
            platform::log(QStringLiteral("Error: the web album's pages could not be prepared"));
            m_server->setDocumentRoot(QString());
        }
        m_server->setWorkerResponder(m_webAlbum->workerResponder());
        if (m_loopbackOnly) {
            m_server->setListenAddress(QHostAddress::LocalHost);
            m_server->setPublishing(false);
        }
        platform::log(
            QStringLiteral("Server: %1,\nIP: %2.").arg(m_server->hostName(), m_server->localIP()));
    }
    return m_server;
}

bool D2DManager::startServer() {
    makeServer();
    if (m_server->isRunning()) {
        return true;
    }
    removeStaleUploads();
    QString error;
    if (!m_server->start(&error)) {
        platform::log(QStringLiteral("Error starting D2D Server: %1").arg(error));
        return false;
    }
    return true;
}

void D2DManager::stopServer() {
    if (m_server) {
        m_server->stop();
    }
}

void D2DManager::removeStaleUploads() const {
    // Pictures that waited for a verdict when the last run ended will never get one.
    const QString tmp = D2DFileService::rootPath() + QStringLiteral("/tmp");
    QDirIterator files(tmp, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile::remove(files.next());
    }
}

D2DBonjourBrowser* D2DManager::startBrowser() {
    if (!m_browser) {
        adoptBrowser(D2DBonjourBrowser::
                         initForTypeInDomainCustomDomainsShowDisclosureIndicatorsShowCancelButton(
                             QStringLiteral("_http._tcp."), QStringLiteral("quivra.local."), {},
                             false, false));
    }
    return m_browser;
}

void D2DManager::adoptBrowser(D2DBonjourBrowser* browser) {
    m_browser = browser;
    m_browser->setD2dDelegate(this);
    if (auto* list = m_browser->list()) {
        list->setD2dDelegate(this);
    }
}

D2DManager::EntryList& D2DManager::userinfos() {
    if (m_browser && m_browser->list()) {
        return m_browser->list()->userinfos();
    }
    return m_userinfos;
}

D2DManager::EntryList& D2DManager::displayServices() {
    if (m_browser && m_browser->list()) {
        return m_browser->list()->displayServices();
    }
    return m_displayServices;
}

std::shared_ptr<D2DNetService> D2DManager::addPeer(const QString& host, int port) {
    auto service = std::make_shared<platform::NetService>(
        QStringLiteral("quivra.local."), QStringLiteral("_http._tcp."),
        QStringLiteral("%1:%2").arg(host).arg(port));
    QList<QHostAddress> addresses;
    if (const QHostAddress address(host); !address.isNull()) {
        addresses.append(address);
    }
    service->setResolved(host, port, addresses);
    auto entry = std::make_shared<D2DNetService>();
    entry->setNetService(service);
    userinfos().append(entry);
    requestUserInfoOf(service);
    return entry;
}

std::optional<QNetworkRequest> D2DManager::generateRequestFromActionInfoToService(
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
    request.setRawHeader("remote-host", hostAndPort(*service).toUtf8());
    request.setHeader(
        QNetworkRequest::UserAgentHeader,
        QStringLiteral("%1-%2-%3(%4)")
            .arg(platform::localizedString(QStringLiteral("app_name")), QStringLiteral("1.0"),
                 platform::DeviceFacts::model(), QSysInfo::kernelVersion()));
    request.setTransferTimeout(kActionTimeoutMs);
    return request;
}

QByteArray D2DManager::headerSafeText(const QString& text) {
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

void D2DManager::sendAction(const QVariantMap& actionInfo, const platform::NetService* service,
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

std::optional<QVariantMap> D2DManager::firstResolvedClient(const platform::NetService&) {
    return QVariantMap{{QStringLiteral("method"), QStringLiteral("GET")},
                       {QStringLiteral("action"), QStringLiteral("requestUserInfo")}};
}

void D2DManager::requestUserInfoOf(const std::shared_ptr<platform::NetService>& service) {
    const auto description = firstResolvedClient(*service);
    if (!description) {
        return;
    }
    const QString remoteHost = hostAndPort(*service);
    const auto refused = [this, remoteHost] {
        if (const auto entry = entryOfRemoteHost(remoteHost)) {
            emit profileChecked(entry, false);
        }
    };
    sendAction(
        *description, service.get(),
        [this, remoteHost, refused](int status, const QByteArray& body) {
            if (status < 400) {
                userInfoArrived(remoteHost, body);
            } else {
                refused();
            }
        },
        [refused](const QString&) { refused(); });
}

std::shared_ptr<D2DNetService> D2DManager::entryOfRemoteHost(const QString& remoteHost) {
    for (const auto& candidate : userinfos()) {
        if (candidate->netService() && hostAndPort(*candidate->netService()) == remoteHost) {
            return candidate;
        }
    }
    return nullptr;
}

void D2DManager::userInfoArrived(const QString& remoteHost, const QByteArray& answer) {
    const QJsonDocument json = QJsonDocument::fromJson(answer);
    const auto entry = entryOfRemoteHost(remoteHost);
    if (!entry) {
        return;
    }
    if (!json.isObject()) {
        emit profileChecked(entry, false);
        return;
    }
    if (json.object().value(QStringLiteral("DeviceID")).toString() == selfDeviceID()) {
        emit profileChecked(entry, false);
        forgetOwnService(entry);  // a device never lists itself
        return;
    }
    auto user = std::make_shared<D2DUserInfoDO>(
        D2DUserInfoDO::initWithDictionary(json.object().toVariantMap()));
    const QString deviceID = user->DeviceID();
    // Our own identifier and malformed ones come back empty: such a profile is never listed.
    if (deviceID.isEmpty()) {
        platform::log(QStringLiteral("Refused the profile of %1").arg(remoteHost));
        emit profileChecked(entry, false);
        return;
    }
    // Two services claiming one device: neither is believed.
    for (const auto& other : userinfos()) {
        if (other != entry && other->userInfo() && other->userInfo()->DeviceID() == deviceID) {
            m_contestedDeviceIDs.insert(deviceID);
        }
    }
    entry->setUserInfo(user);
    if (m_contestedDeviceIDs.contains(deviceID)) {
        displayServices().removeIf([&deviceID](const std::shared_ptr<D2DNetService>& shown) {
            return shown->userInfo() && shown->userInfo()->DeviceID() == deviceID;
        });
        platform::log(QStringLiteral("Device %1 is claimed by two services").arg(deviceID));
    } else if (!displayServices().contains(entry)) {
        displayServices().append(entry);
    }
    if (m_browser) {
        m_browser->updateBrowserUI();
    }
    const bool listed = !m_contestedDeviceIDs.contains(deviceID);
    if (listed) {
        emit didRecievedUserInfo(entry);
    }
    emit profileChecked(entry, listed);
}

std::shared_ptr<D2DNetService> D2DManager::confirmedEntry(const QString& deviceID,
                                                          const QHostAddress& from) const {
    if (!D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID) ||
        m_contestedDeviceIDs.contains(deviceID)) {
        return nullptr;
    }
    auto& entries = const_cast<D2DManager*>(this)->userinfos();
    std::shared_ptr<D2DNetService> found;
    for (const auto& entry : entries) {
        if (!entry->userInfo() || entry->userInfo()->DeviceID() != deviceID) {
            continue;
        }
        if (found) {
            return nullptr;  // claimed twice
        }
        found = entry;
    }
    if (!found || from.isNull()) {
        return found;
    }
    const auto& service = found->netService();
    if (!service) {
        return nullptr;
    }
    for (const QHostAddress& address : service->addresses()) {
        if (address.isEqual(from, QHostAddress::TolerantConversion)) {
            return found;
        }
    }
    return nullptr;
}

bool D2DManager::mayWritePeerRecord(const QString& deviceID) const {
    if (!D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID)) {
        return false;
    }
    const auto stored = D2DLogicService().getUserInfoByDeviceID(deviceID);
    return !stored || stored->UserType() != QLatin1String("0");
}

bool D2DManager::saveConnectionHistoryWithUser(const std::shared_ptr<D2DUserInfoDO>& user) {
    if (!user || !mayWritePeerRecord(user->DeviceID())) {
        return false;
    }
    D2DLogicService logic;
    if (!logic.getUserInfoByDeviceID(user->DeviceID())) {
        user->setUserType(QStringLiteral("1"));
        if (!logic.insertUserInfo(*user)) {
            platform::log(QStringLiteral("Error: the peer %1 could not be kept in the history")
                              .arg(user->DeviceID()));
            return false;
        }
    }
    return true;
}

QVariantMap D2DManager::myInfo() {
    return D2DLogicService().getSelfUserInfoDictionary();
}

D2DDBService::MessageList D2DManager::getMessageListWithUserListFrom(
    const std::shared_ptr<D2DNetService>& entry, int from) {
    if (!entry || !entry->userInfo()) {
        return {};
    }
    constexpr int kPageSize = 10;
    return D2DLogicService()
        .getMessageListWithUserFromListSize(entry->userInfo()->DeviceID(), from, kPageSize)
        .value_or(D2DDBService::MessageList());
}

QString D2DManager::generateLocalPicURI(int photoID) {
    const auto photo = AlbumDBService::sharedAlbumDBService().getPhotoByID(photoID);
    return photo ? QUrl::fromLocalFile(photo->getModifyImagePath()).toString() : QString();
}

QString D2DManager::_generateUUID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// --- Sending ---

bool D2DManager::requestSendMessageTo(const Message& message,
                                      const std::shared_ptr<D2DNetService>& entry) {
    if (!message || !entry || !entry->userInfo() || !entry->netService()) {
        platform::log(QStringLiteral("Error: a message to a peer that is not on line"));
        return false;
    }
    D2DLogicService logic;
    message->setMessageSender(logic.getSelfUserInfo());
    message->setMessageReciever(entry->userInfo());
    message->setDService(entry);
    message->setDeviceID(entry->userInfo()->DeviceID());
    if (!logic.insertMessage(*message)) {
        platform::log(QStringLiteral("Error: the message could not be stored"));
        return false;
    }
    const auto receiver = entry->userInfo();
    receiver->setLastConnectDate(QDateTime::currentDateTime());
    if (mayWritePeerRecord(receiver->DeviceID())) {
        receiver->setUserType(QStringLiteral("1"));
        if (logic.getUserInfoByDeviceID(receiver->DeviceID())) {
            notePeerWrite(logic.updateUserInfo(*receiver), receiver->DeviceID());
        } else {
            saveConnectionHistoryWithUser(receiver);
        }
    }
    if (message->MessageType() != 0) {
        for (const auto& picture : message->pics()) {
            picture->setDService(entry);
            startPostPic(picture);
        }
        return true;
    }
    QVariantMap description{
        {QStringLiteral("method"), QStringLiteral("GET")},
        {QStringLiteral("action"), QStringLiteral("requestSendMessage")},
        {QStringLiteral("DeviceID"), selfDeviceID()},
        {QStringLiteral("MessageType"), message->MessageType()},
        {QStringLiteral("MessageID"), message->MessageID()},
        {QStringLiteral("MessageDate"), message->MessageDate()},
    };
    if (!message->MessageText().isNull()) {
        description.insert(QStringLiteral("MessageText"), message->MessageText());
    }
    sendAction(
        description, entry->netService().get(),
        [message](int status, const QByteArray& body) {
            platform::log(QStringLiteral("message sended: %1").arg(QString::fromUtf8(body)));
            auto* delegate = message->delegate();
            // An error status is no delivery.
            if (status >= 400) {
                message->setResponseInfo({});
                if (delegate) {
                    delegate->messageSendFailedRecieveResponseWithMessage(
                        QStringLiteral("HTTP %1").arg(status), message);
                }
                return;
            }
            const QJsonDocument json = QJsonDocument::fromJson(body);
            message->setResponseInfo(json.isObject() ? json.object().toVariantMap()
                                                     : QVariantMap());
            if (delegate) {
                delegate->messageSendDidRecieveResponseWithMessage(message->responseInfo(),
                                                                   message);
            }
        },
        [message](const QString& error) {
            platform::log(QStringLiteral("D2DMessageInfoDO error: %1").arg(error));
            message->setResponseInfo({});
            if (auto* delegate = message->delegate()) {
                delegate->messageSendFailedRecieveResponseWithMessage(error, message);
            }
        });
    return true;
}

void D2DManager::startPostPic(const std::shared_ptr<D2DPicInfoDO>& picture) {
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
    request.setRawHeader("DeviceID", selfDeviceID().toUtf8());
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

// --- Receiving ---

D2DServerDelegate::Response D2DManager::responseForGetRequestForConnection(
    const QVariantMap& parameters, const D2DConnectionInfo& connection) {
    const QString action = parameters.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("requestUserInfo")) {
        return platform::HttpResponse::withData(
            QJsonDocument(QJsonObject::fromVariantMap(myInfo())).toJson(QJsonDocument::Compact),
            "application/json");
    }
    if (action == QLatin1String("requestSendMessage")) {
        const auto message = D2DMessageInfoDO::initWithDictionary(parameters);
        // A text message carries no pictures; paths named by a peer are never used.
        message->setPics({});
        const QString deviceID = message->DeviceID();
        if (!confirmedEntry(deviceID, connection.peerAddress)) {
            message->setMessageSender(nullptr);
        }
        D2DLogicService logic;
        message->setMessageReciever(logic.getSelfUserInfo());
        if (const auto& sender = message->MessageSender(); sender && mayWritePeerRecord(deviceID)) {
            sender->setLastConnectDate(QDateTime::currentDateTime());
            sender->setUserType(QStringLiteral("1"));
            notePeerWrite(logic.updateUserInfo(*sender), sender->DeviceID());
        }
        // The reply goes first; the verdict follows as a request of its own.
        if (confirmedEntry(deviceID, connection.peerAddress)) {
            QTimer::singleShot(0, this, [this, message] { responseSendMessage(message); });
        }
        return platform::HttpResponse::withData("{\"status\":\"1\"}", "application/json");
    }
    if (action == QLatin1String("responseSendMessage")) {
        return handleResponseSendMessage(parameters, connection);
    }
    if (action == QLatin1String("completeSendMessage")) {
        return platform::HttpResponse::withData("1", "text/plain");
    }
    if (action == QLatin1String("requestImage")) {
        return handleRequestImage(parameters, connection);
    }
    return std::nullopt;
}

void D2DManager::responseSendMessage(const Message& message) {
    const QString deviceID = message->DeviceID();
    if (m_isSendingBusy && m_chatEntry && m_chatEntry->userInfo() &&
        m_chatEntry->userInfo()->DeviceID() != deviceID) {
        sendVerdict(message, kStatusBusy);
        dropUploads(message);
        return;
    }
    if (!confirmedEntry(deviceID)) {
        dropUploads(message);
        return;
    }
    // The user said No to this peer: the link refuses it without asking again.
    if (m_refusedPeers.contains(deviceID)) {
        sendVerdict(message, kStatusRejected);
        dropUploads(message);
        return;
    }
    // A stored peer was chatted with before and is taken at once; a new one waits for the user.
    if (message->MessageSender()) {
        sendVerdict(message, kStatusAccepted);
        beginProcessRecievedMessage(message);
        return;
    }
    // One question per peer: what else it sends meanwhile (each picture of a message comes on
    // its own) waits for the same answer, up to a few.
    if (auto waiting = m_waitingForAnswer.find(deviceID); waiting != m_waitingForAnswer.end()) {
        if (waiting->size() >= kMaxWaitingPerPeer) {
            sendVerdict(message, kStatusBusy);
            dropUploads(message);
            return;
        }
        waiting->append(message);
        return;
    }
    m_waitingForAnswer.insert(deviceID, {message});
    askForAcceptMessage(message);
}

void D2DManager::askForAcceptMessage(const Message& message) {
    const auto entry = confirmedEntry(message->DeviceID());
    const QString name = entry && entry->userInfo() ? entry->userInfo()->UserName() : QString();
    auto* alert = new platform::AlertView(
        platform::localizedString(QStringLiteral("Recieved Message")),
        platform::localizedString(
            QStringLiteral("%@ send a message/pic to you, do you want to accept?"))
            .replace(QStringLiteral("%@"), name),
        new D2DAcceptAlert(this, message), platform::localizedString(QStringLiteral("No")),
        {platform::localizedString(QStringLiteral("Yes"))});
    alert->show();
}

void D2DManager::acceptMessage(const Message& message, bool accepted) {
    const QString deviceID = message->DeviceID();
    QList<Message> answered = m_waitingForAnswer.take(deviceID);
    if (!answered.contains(message)) {
        answered.prepend(message);
    }
    const auto entry = confirmedEntry(deviceID);
    if (!accepted || !entry) {
        if (entry) {
            m_refusedPeers.insert(deviceID);
        }
        for (const auto& refused : std::as_const(answered)) {
            sendVerdict(refused, kStatusRejected);
            dropUploads(refused);
        }
        return;
    }
    const auto sender = entry->userInfo();
    for (const auto& taken : std::as_const(answered)) {
        sendVerdict(taken, kStatusAccepted);
        sender->setLastConnectDate(QDateTime::currentDateTime());
        taken->setMessageSender(sender);
        beginProcessRecievedMessage(taken);
    }
}

void D2DManager::sendVerdict(const Message& message, int status) {
    const auto entry = confirmedEntry(message->DeviceID());
    if (!entry) {
        return;
    }
    const QVariantMap description{
        {QStringLiteral("method"), QStringLiteral("GET")},
        {QStringLiteral("action"), QStringLiteral("responseSendMessage")},
        {QStringLiteral("MessageID"), message->RecievedMessageID()},
        {QStringLiteral("DeviceID"), selfDeviceID()},
        {QStringLiteral("status"), status},
    };
    sendAction(description, entry->netService().get(), {});
}

void D2DManager::dropUploads(const Message& message) {
    for (const auto& picture : message->pics()) {
        const QString path = picture->getBigImagePath();
        const QString folder = uploadFolderOf(message->DeviceID());
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!folder.isEmpty() && canonical.startsWith(folder + QLatin1Char('/'))) {
            QFile::remove(canonical);
        }
    }
}

QString D2DManager::uploadFolderOf(const QString& deviceID) const {
    if (!D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID)) {
        return {};
    }
    return QFileInfo(D2DFileService::rootPath() + QStringLiteral("/tmp/") + deviceID)
        .canonicalFilePath();
}

void D2DManager::beginProcessRecievedMessage(const Message& message) {
    platform::log(QStringLiteral("beginProcessRecievedMessage"));
    D2DLogicService logic;
    const auto& sender = message->MessageSender();
    if (!sender) {
        return;
    }
    sender->setLastConnectDate(QDateTime::currentDateTime());
    saveConnectionHistoryWithUser(sender);
    if (mayWritePeerRecord(sender->DeviceID())) {
        sender->setUserType(QStringLiteral("1"));
        notePeerWrite(logic.updateUserInfo(*sender), sender->DeviceID());
    }
    const QString folder = uploadFolderOf(message->DeviceID());
    D2DMessageInfoDO::PicList kept;
    qint32 nextPicID = logic.getMaxPicID() + 1;
    for (const auto& picture : message->pics()) {
        if (picture->PicID() != 0) {
            kept.append(picture);
            continue;
        }
        const QString canonical = QFileInfo(picture->getBigImagePath()).canonicalFilePath();
        if (folder.isEmpty() || canonical.isEmpty() ||
            !canonical.startsWith(folder + QLatin1Char('/'))) {
            platform::log(QStringLiteral("Error: a picture outside the sender's upload folder"));
            continue;
        }
        picture->setPicID(nextPicID++);
        const QString target = picture->localPicPath();
        QFile::remove(target);
        if (!QFile::rename(canonical, target)) {
            platform::log(QStringLiteral("Error: cannot move %1").arg(canonical));
            QFile::remove(canonical);
            continue;
        }
        picture->setPicUrl(QUrl::fromLocalFile(target).toString());
        createIcon(picture, this);
        kept.append(picture);
    }
    message->setPics(kept);
    if (message->MessageType() != 0 && kept.isEmpty()) {
        return;
    }
    if (!logic.insertMessage(*message)) {
        platform::log(QStringLiteral("Error: the received message could not be stored"));
        return;
    }
    const auto entry = confirmedEntry(message->DeviceID());
    if (!m_isSendingBusy && entry) {
        beginSendMessageView(entry);
    }
    if (m_chat) {
        m_chat->beginProcessRecievedMessage(message);
    }
    emit messageAccepted(message);
}

void D2DManager::willRecieveImageFromFromConnection(const platform::HttpRequestHead&,
                                                    const D2DConnectionInfo& connection) {
    showActivity(platform::localizedString(QStringLiteral("Downloading images")));
    m_uploadingConnection = connection.id;
}

void D2DManager::didRecievedImageFromFromConnection(const platform::HttpRequestHead& request,
                                                    const D2DConnectionInfo& connection) {
    const QString deviceID = QString::fromUtf8(request.header("DeviceID"));
    const qint32 picID = request.header("PicID").toInt();
    const QString uploaded =
        D2DFileService::rootPath() +
        QStringLiteral("/tmp/%1/P%2.jpg").arg(deviceID).arg(picID, 8, 10, QLatin1Char('0'));
    D2DLogicService logic;
    auto message = D2DMessageInfoDO::init();
    message->setMessageType(request.header("MessageType").toInt());
    message->setMessageDate(QString::fromLatin1(request.header("MessageDate")));
    if (const QByteArray text = request.header("MessageText"); !text.isEmpty()) {
        message->setMessageText(QString::fromLatin1(text));
    }
    message->setRecievedMessageID(request.header("MessageID").toInt());
    message->setMessageReciever(logic.getSelfUserInfo());
    message->setMessageID(logic.getMaxMessageID() + 1);
    const auto entry = confirmedEntry(deviceID, connection.peerAddress);
    hideActivity();
    // The picture arrived whole: its connection closing later is no lost connection.
    if (connection.id == m_uploadingConnection) {
        m_uploadingConnection = 0;
    }
    if (!entry) {
        if (D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID)) {
            QFile::remove(uploaded);
        }
        platform::log(QStringLiteral("Error: posted image sender unknow."));
        return;
    }
    message->setDeviceID(deviceID);
    message->setMessageSender(logic.getUserInfoByDeviceID(deviceID));
    auto picture = D2DPicInfoDO::init();
    picture->setRecievedPicID(picID);
    picture->setPicUrl(QUrl::fromLocalFile(uploaded).toString());
    message->addPic(picture);
    QTimer::singleShot(0, this, [this, message] { responseSendMessage(message); });
}

void D2DManager::recieveImageDisconnectWithConnection(const D2DConnectionInfo& connection) {
    if (m_uploadingConnection == 0 || connection.id != m_uploadingConnection) {
        return;
    }
    m_uploadingConnection = 0;
    hideActivity();
    if (m_chat) {
        m_chat->disconnected();
    }
}

D2DServerDelegate::Response D2DManager::handleResponseSendMessage(
    const QVariantMap& parameters, const D2DConnectionInfo& connection) {
    const bool hasMessage = parameters.contains(QStringLiteral("MessageID"));
    const qint32 messageID = parameters.value(QStringLiteral("MessageID")).toString().toInt();
    const QString deviceID = parameters.value(QStringLiteral("DeviceID")).toString();
    const auto entry = confirmedEntry(deviceID, connection.peerAddress);
    // Only the device a message of ours went to may say what became of it, and only such a
    // verdict makes it a known peer: a verdict on anything else would let any device skip the
    // user's question.
    Message message =
        hasMessage && entry ? D2DLogicService().getMessageInfoByMessageID(messageID) : nullptr;
    if (message && !sentTo(*message, deviceID)) {
        message = nullptr;
    }
    if (message && !D2DLogicService().getUserInfoByDeviceID(deviceID)) {
        saveConnectionHistoryWithUser(entry->userInfo());
    }
    if (message) {
        const int status = parameters.value(QStringLiteral("status")).toString().toInt();
        emit verdictArrived(messageID, status);
        switch (status) {
            case kStatusBusy:
            case kStatusBusyToo:
                messageDidSendRemoteBusy(message);
                break;
            case kStatusAccepted:
                messageDidSendSuccessed(message);
                break;
            case kStatusRejected:
                messageDidSendRejected(message);
                break;
            default:
                break;
        }
    }
    return platform::HttpResponse::withData("1", "text/plain");
}

void D2DManager::messageDidSendRejected(const Message& message) {
    if (m_chat && message) {
        m_chat->messageNotDelivered(message->MessageID());
    }
}

void D2DManager::messageDidSendRemoteBusy(const Message& message) {
    if (m_chat && message) {
        m_chat->messageNotDelivered(message->MessageID());
    }
}

D2DServerDelegate::Response D2DManager::handleRequestImage(const QVariantMap& parameters,
                                                           const D2DConnectionInfo& connection) {
    const QByteArray encoded = parameters.value(QStringLiteral("p")).toString().toLatin1();
    const QString path =
        QUrl(D2DURLUtil::percentDecode(QByteArray::fromBase64(encoded))).toLocalFile();
    const auto message = D2DLogicService().getMessageInfoByMessageID(
        parameters.value(QStringLiteral("MessageID")).toString().toInt());
    const auto entry = confirmedEntry(parameters.value(QStringLiteral("DeviceID")).toString(),
                                      connection.peerAddress);
    if (path.isEmpty() || !message || !entry ||
        !exchangedWith(*message, entry->userInfo()->DeviceID())) {
        return platform::HttpResponse::none();
    }
    for (const auto& picture : message->pics()) {
        if (picture->getBigImagePath() == path) {
            return platform::HttpResponse::withFile(path);
        }
    }
    return platform::HttpResponse::none();
}

// --- Chat life cycle ---

std::unique_ptr<D2DChatScreen> D2DManager::makeChatScreen(const std::shared_ptr<D2DNetService>&) {
    return nullptr;
}

void D2DManager::beginSendMessageView(const std::shared_ptr<D2DNetService>& entry) {
    platform::log(QStringLiteral("beginSendMessageView"));
    m_isSendingBusy = true;
    m_chat.reset();
    m_chatEntry = entry;
    m_chat = makeChatScreen(entry);
}

void D2DManager::endSendMessageView() {
    platform::log(QStringLiteral("endSendMessageView"));
    if (m_chat) {
        m_chat->closeChat();
        m_chat.reset();
    }
    m_chatEntry.reset();
    m_isSendingBusy = false;
}

void D2DManager::bonjourBrowserDidResolveInstance(
    D2DBrowserViewController* list, const std::shared_ptr<platform::NetService>& service) {
    if (!service) {
        return;
    }
    // Whether it is this device's own service shows by the device identifier its profile names:
    // a name can be taken by another device of the same nickname until the discovery daemon
    // renames one of them.
    requestUserInfoOf(service);
}

void D2DManager::forgetOwnService(const std::shared_ptr<D2DNetService>& entry) {
    const auto own = entry->netService();
    D2DBrowserViewController* list = m_browser ? m_browser->list() : nullptr;
    if (list && own) {
        list->services().removeIf(
            [&](const std::shared_ptr<platform::NetService>& s) { return s->isEqual(*own); });
    }
    userinfos().removeAll(entry);
    displayServices().removeAll(entry);
    if (m_browser) {
        m_browser->updateBrowserUI();
    }
}

void D2DManager::bonjourBrowserDidSelectedInstance(D2DBrowserViewController*,
                                                   const std::shared_ptr<D2DNetService>& entry) {
    beginSendMessageView(entry);
}

void D2DManager::bonjourBrowserDidRemovedService(D2DBrowserViewController*,
                                                 const std::shared_ptr<D2DNetService>& entry) {
    if (m_isSendingBusy && entry && m_chatEntry == entry) {
        endSendMessageView();
        hideActivity();
    }
}

void D2DManager::showActivity(const QString& text) {
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(text);
}

void D2DManager::hideActivity() {
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
}

// --- Web album ---

std::optional<QString> D2DManager::appName() {
    return platform::localizedString(QStringLiteral("app_name"));
}

D2DServerDelegate::Response D2DManager::responseForWebServerRoot() {
    return platform::HttpResponse::redirect("/album/album.html");
}

D2DServerDelegate::Response D2DManager::responseForAlbumRSS() {
    return m_webAlbum->responseForAlbumRSS();
}

D2DServerDelegate::Response D2DManager::responseForPhotoRSS(int albumID) {
    return m_webAlbum->responseForPhotoRSS(albumID);
}

D2DServerDelegate::Response D2DManager::responseForPhotoForConnection(const QVariantMap& parameters,
                                                                      const D2DConnectionInfo&) {
    return m_webAlbum->responseForPhoto(parameters.value(QStringLiteral("p")).toInt(),
                                        parameters.value(QStringLiteral("s")).toInt());
}

D2DServerDelegate::Response D2DManager::responseForPhotoHtmlForConnection(
    int albumID, const D2DConnectionInfo&) {
    return m_webAlbum->responseForPhotoHtml(albumID);
}

bool D2DManager::fileUploadedAtPath(int albumID, const QString& path) {
    return m_webAlbum->fileUploaded(albumID, path);
}
