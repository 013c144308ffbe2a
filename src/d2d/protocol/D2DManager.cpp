/*
 * Runs the device link's protocol: it owns the HTTP server (as its delegate), a client for
 * outgoing actions, the peer directory and the web album. Each new peer entry triggers a
 * requestUserInfo call, whose answer feeds the directory and emits profileChecked. Sending stores
 * a message, then either posts its pictures or sends requestSendMessage; the peer's verdict
 * returns later as a separate responseSendMessage request. Incoming text messages and pictures are
 * acknowledged at once, and the verdict (accepted, busy, rejected) is decided on the next
 * event-loop turn, asking the user once per new peer and once per host. Accepted messages are
 * stored and handed to the one open chat, which the manager opens and closes.
 */
#include "d2d/protocol/D2DManager.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

#include "album/store/AlbumDBService.h"
#include "d2d/D2DNames.h"
#include "d2d/discovery/D2DPeerBrowsing.h"
#include "d2d/protocol/D2DLinkScreens.h"
#include "d2d/protocol/D2DMessageWriter.h"
#include "d2d/protocol/D2DServerAnswers.h"
#include "d2d/store/D2DBaseMgrService.h"
#include "d2d/store/D2DFileService.h"
#include "d2d/store/D2DLogicService.h"
#include "d2d/web/D2DWebAlbum.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/services/DeviceFacts.h"

namespace {

QString selfDeviceID() {
    return platform::DeviceFacts::uniqueIdentifier();
}

// Whether this device sent the message to that device.
bool sentTo(const D2DMessageInfoDO& message, const QString& deviceID) {
    const auto& sender = message.MessageSender();
    const auto& receiver = message.MessageReciever();
    // Self is read from the store on every call; with no self record no message counts as sent by
    // this device.
    const auto self = D2DLogicService().getSelfUserInfo();
    return self && sender && receiver && sender->DeviceID() == self->DeviceID() &&
           receiver->DeviceID() == deviceID;
}

}  // namespace

D2DManager::D2DManager(QObject* parent)
    : QObject(parent),
      m_client(new D2DPeerClient(this)),
      m_webAlbum(std::make_unique<D2DWebAlbum>(
          D2DWebAlbum::Owner{[this] { return m_server ? m_server->hostName() : QString(); },
                             [this] { return appName().value_or(QString()); }})) {
    D2DPeerModel* model = &m_peers.model();
    // Every entry the model adds, by browsing or by addPeer, gets a profile request; an entry
    // removed reaches peerWentAway, which can end the open chat.
    connect(model, &D2DPeerModel::entryAdded, this,
            [this](const std::shared_ptr<D2DNetService>& entry) {
                // Whether it is this device's own service shows by the device identifier its
                // profile names: a name can be taken by another device of the same nickname
                // until the discovery daemon renames one of them.
                if (entry->netService()) {
                    requestUserInfoOf(entry->netService());
                }
            });
    connect(model, &D2DPeerModel::entryRemoved, this, &D2DManager::peerWentAway);
}

D2DManager::~D2DManager() {
    // Its screens go first, and quietly: letting go of the open chat closes nothing, so no screen
    // reaches back into a manager that is going.
    m_chat.reset();
    m_screens.reset();
    delete m_client;  // its uploads end before the rest goes
    m_client = nullptr;
    if (m_server) {
        // The delegate is cleared before stopping, so no late request reaches the manager being
        // destroyed.
        m_server->setD2dDelegate(nullptr);
        m_server->stop();
    }
    delete m_browsing;  // no news of peers while the rest goes
    m_browsing = nullptr;
    // Members are destroyed only after this body, so cutting the model's connections here keeps
    // its last signals from reaching this half-destroyed manager.
    m_peers.model().disconnect(this);
}

void D2DManager::setServer(D2DServer* server) {
    m_server = server;
    // With the manager as parent, Qt deletes the server along with it.
    m_server->setParent(this);
    m_server->setD2dDelegate(this);
}

D2DServer* D2DManager::makeServer() {
    // Made once; later calls return the same server, so the settings below apply only at creation.
    if (!m_server) {
        setServer(new D2DServer(this));
        // The document root is the local web root as a file URL.
        m_server->setDocumentRoot(QUrl::fromLocalFile(D2DFileService::webrootPath()).toString());
        if (!m_webAlbum->copyResourceFiles()) {
            // Pages still holding their placeholders are not shown to anyone.
            platform::log(QStringLiteral("Error: the web album's pages could not be prepared"));
            m_server->setDocumentRoot(QString());
        }
        // Handed over for the requests the server answers on its worker threads.
        m_server->setWorkerResponder(m_webAlbum->workerResponder());
        // Listens on the loopback address only and publishes nothing.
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
    // Already running: no cleanup and no restart.
    if (m_server->isRunning()) {
        return true;
    }
    // Cleanup runs only before a real start, while no upload is being written.
    D2DMessageWriter::removeStaleUploads();
    D2DMessageWriter::remakeMissingRenditions(this);
    QString error;
    // On failure error holds the server's message; nothing listens, and a later call tries again.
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

D2DPeerBrowsing* D2DManager::startBrowser() {
    // Browsing starts once; its results go straight into the model.
    if (!m_browsing) {
        m_browsing = new D2DPeerBrowsing(&m_peers.model(), this);
        m_browsing->setResolvesFoundServices(true);
        m_browsing->searchForServicesOfTypeInDomain(QStringLiteral("_http._tcp."),
                                                    QStringLiteral("quivra.local."));
    }
    return m_browsing;
}

std::shared_ptr<D2DNetService> D2DManager::addPeer(const QString& host, int port) {
    auto service = std::make_shared<platform::NetService>(
        QStringLiteral("quivra.local."), QStringLiteral("_http._tcp."),
        QStringLiteral("%1:%2").arg(host).arg(port));
    QList<QHostAddress> addresses;
    // A host name that is no IP literal gives a null address, so the service carries only the host
    // name.
    if (const QHostAddress address(host); !address.isNull()) {
        addresses.append(address);
    }
    service->setResolved(host, port, addresses);
    return m_peers.addEntry(service);  // which asks for its profile
}

std::optional<QVariantMap> D2DManager::firstResolvedClient(const platform::NetService&) {
    // The same description for every service.
    return QVariantMap{{QStringLiteral("method"), QStringLiteral("GET")},
                       {QStringLiteral("action"), QStringLiteral("requestUserInfo")}};
}

void D2DManager::requestUserInfoOf(const std::shared_ptr<platform::NetService>& service) {
    const auto description = firstResolvedClient(*service);
    if (!description) {
        return;
    }
    // Keyed by "host:port" rather than by the entry: by the time the answer comes the entry may be
    // gone, and the lookup then finds nothing.
    const QString remoteHost = D2DPeerDirectory::hostAndPort(*service);
    const auto refused = [this, remoteHost] {
        if (const auto entry = m_peers.entryOfRemoteHost(remoteHost)) {
            emit profileChecked(entry, false);
        }
    };
    m_client->sendAction(
        *description, service.get(),
        [this, remoteHost, refused](int status, const QByteArray& body) {
            // Any status below 400 counts as an answer; profileArrived decides whether the body is
            // a usable profile.
            if (status < 400) {
                userInfoArrived(remoteHost, body);
            } else {
                // An error status or a failed request reports the entry as refused, if it still
                // exists.
                refused();
            }
        },
        [refused](const QString&) { refused(); });
}

void D2DManager::userInfoArrived(const QString& remoteHost, const QByteArray& answer) {
    const auto entry = m_peers.entryOfRemoteHost(remoteHost);
    if (!entry) {
        return;
    }
    // Only a profile the directory lists emits didRecievedUserInfo; profileChecked follows either
    // way with the outcome.
    const bool listed = m_peers.profileArrived(entry, answer) == D2DPeerDirectory::Profile::Listed;
    if (listed) {
        emit didRecievedUserInfo(entry);
    }
    emit profileChecked(entry, listed);
}

QVariantMap D2DManager::myInfo() {
    return D2DLogicService().getSelfUserInfoDictionary();
}

D2DDBService::MessageList D2DManager::getMessageListWithUserListFrom(
    const std::shared_ptr<D2DNetService>& entry, int from) {
    // No entry or no profile yet: an empty list.
    if (!entry || !entry->userInfo()) {
        return {};
    }
    // Pages of at most 10 messages starting at from; a failed read gives an empty list.
    constexpr int kPageSize = 10;
    return D2DLogicService()
        .getMessageListWithUserFromListSize(entry->userInfo()->DeviceID(), from, kPageSize)
        .value_or(D2DDBService::MessageList());
}

QString D2DManager::generateLocalPicURI(int photoID) {
    const auto photo = AlbumDBService::sharedAlbumDBService().getPhotoByID(photoID);
    // An unknown photo gives an empty string.
    return photo ? QUrl::fromLocalFile(photo->getModifyImagePath()).toString() : QString();
}

QString D2DManager::_generateUUID() {
    return D2DBaseMgrService::createUuid();
}

// --- Sending ---

bool D2DManager::requestSendMessageTo(const Message& message,
                                      const std::shared_ptr<D2DNetService>& entry) {
    // A profile and a service are both needed: without them there is no device to address.
    if (!message || !entry || !entry->userInfo() || !entry->netService()) {
        platform::log(QStringLiteral("Error: a message to a peer that is not on line"));
        return false;
    }
    // Stored before sending, so a failed store sends nothing.
    if (!D2DMessageWriter::storeSent(message, entry)) {
        return false;
    }
    // A non-zero type is a picture message: each picture is tagged with its entry and posted on
    // its own, and no requestSendMessage goes out.
    if (message->MessageType() != 0) {
        for (const auto& picture : message->pics()) {
            picture->setDService(entry);
            m_client->postPicture(picture);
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
    // Left out when null rather than sent as an empty text.
    if (!message->MessageText().isNull()) {
        description.insert(QStringLiteral("MessageText"), message->MessageText());
    }
    // The callbacks capture the message's shared pointer, which keeps it alive until the reply or
    // error arrives.
    m_client->sendAction(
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
            // A body that is not a JSON object gives empty response info, still reported to the
            // delegate as a response.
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
    // true means sent off, not delivered; delivery is reported through the delegate and the later
    // verdict.
    return true;
}

// --- Receiving ---

D2DServerDelegate::Response D2DManager::responseForGetRequestForConnection(
    const QVariantMap& parameters, const D2DConnectionInfo& connection) {
    const QString action = parameters.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("requestUserInfo")) {
        // Answered without checking who asks.
        return D2DServerAnswers::profile(myInfo());
    }
    if (action == QLatin1String("requestSendMessage")) {
        const auto message = D2DMessageInfoDO::initWithDictionary(parameters);
        // A text message carries no pictures; paths named by a peer are never used.
        message->setPics({});
        const QString deviceID = message->DeviceID();
        // A sender named in the parameters is kept only when the device is confirmed at the
        // connection's address.
        if (!confirmedEntry(deviceID, connection.peerAddress)) {
            message->setMessageSender(nullptr);
        }
        message->setMessageReciever(D2DLogicService().getSelfUserInfo());
        D2DPeerDirectory::rememberPeer(message->MessageSender());
        // The reply goes first; the verdict follows as a request of its own.
        if (confirmedEntry(deviceID, connection.peerAddress)) {
            // A zero-delay single shot runs after this handler has returned its reply; the message
            // and the address are captured by value.
            QTimer::singleShot(0, this, [this, message, from = connection.peerAddress] {
                responseSendMessage(message, from);
            });
        }
        // This reply only acknowledges receipt and says nothing about acceptance.
        return platform::HttpResponse::withData("{\"status\":\"1\"}", "application/json");
    }
    if (action == QLatin1String("responseSendMessage")) {
        return handleResponseSendMessage(parameters, connection);
    }
    if (action == QLatin1String("completeSendMessage")) {
        return platform::HttpResponse::withData("1", "text/plain");
    }
    if (action == QLatin1String("requestImage")) {
        return D2DServerAnswers(m_peers).picture(parameters, connection);
    }
    // Any other action gets no answer from here.
    return std::nullopt;
}

void D2DManager::responseSendMessage(const Message& message, const QHostAddress& from) {
    const QString deviceID = message->DeviceID();
    // While a chat with another device is open, any other device is answered busy; the chat's own
    // peer passes on.
    if (m_isSendingBusy && m_chatEntry && m_chatEntry->userInfo() &&
        m_chatEntry->userInfo()->DeviceID() != deviceID) {
        sendVerdict(message, kStatusBusy);
        dropUploads(message);
        return;
    }
    // An unconfirmed device gets no verdict at all; only its uploads are dropped.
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
        // Once the queue holds kMaxWaitingPerPeer messages, the next one is answered busy.
        if (waiting->size() >= kMaxWaitingPerPeer) {
            sendVerdict(message, kStatusBusy);
            dropUploads(message);
            return;
        }
        waiting->append(message);
        return;
    }
    // And one per host: a host may publish any number of services, each naming a device of its
    // own choosing; the others it names are answered busy, unasked, until the user answered.
    if (const auto asked = m_questionOfHost.constFind(from);
        asked != m_questionOfHost.cend() && *asked != deviceID) {
        sendVerdict(message, kStatusBusy);
        dropUploads(message);
        return;
    }
    // The first message from a new peer starts its queue and claims its host before the user is
    // asked.
    m_waitingForAnswer.insert(deviceID, {message});
    m_questionOfHost.insert(from, deviceID);
    askForAcceptMessage(message);
}

void D2DManager::askForAcceptMessage(const Message& message) {
    if (!m_screens) {
        platform::log(
            QStringLiteral("No one to ask about a message from %1").arg(message->DeviceID()));
        return;  // it waits, as for a question nobody answers
    }
    // The name shown comes from the directory entry; it is empty when the entry has no profile.
    const auto entry = confirmedEntry(message->DeviceID());
    const QString name = entry && entry->userInfo() ? entry->userInfo()->UserName() : QString();
    // QPointer covers an answer that arrives after the manager is destroyed: then nothing happens.
    m_screens->askToAcceptMessage(name, [manager = QPointer<D2DManager>(this), message](bool yes) {
        if (manager) {
            manager->acceptMessage(message, yes);
        }
    });
}

void D2DManager::acceptMessage(const Message& message, bool accepted) {
    const QString deviceID = message->DeviceID();
    // take empties the queue, so a second answer for the same device finds nothing waiting.
    QList<Message> answered = m_waitingForAnswer.take(deviceID);
    // Every host claim naming this device is released, so those hosts can ask again.
    m_questionOfHost.removeIf([&deviceID](const QHash<QHostAddress, QString>::iterator& asked) {
        return asked.value() == deviceID;
    });
    // The answered message is included even when no longer queued, ahead of the rest.
    if (!answered.contains(message)) {
        answered.prepend(message);
    }
    const auto entry = confirmedEntry(deviceID);
    // A No, or a peer no longer confirmed, rejects everything queued; only a confirmed peer is
    // remembered as refused, so its later messages are rejected without asking.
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
    // Each taken message gets its verdict, then the entry's profile as sender with the connect
    // date set to now, before it is stored.
    for (const auto& taken : std::as_const(answered)) {
        sendVerdict(taken, kStatusAccepted);
        sender->setLastConnectDate(QDateTime::currentDateTime());
        taken->setMessageSender(sender);
        beginProcessRecievedMessage(taken);
    }
}

void D2DManager::sendVerdict(const Message& message, int status) {
    // Verdicts go only to a confirmed entry's service; an unconfirmed device hears nothing.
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
    // No callbacks: what becomes of the verdict request is not followed.
    m_client->sendAction(description, entry->netService().get(), {});
}

void D2DManager::dropUploads(const Message& message) {
    D2DMessageWriter::dropUploads(message);
    // The server is told after each drop.
    uploadsTakenAway();
}

void D2DManager::uploadsTakenAway() {
    if (m_server) {
        m_server->uploadsTakenAway();
    }
}

void D2DManager::beginProcessRecievedMessage(const Message& message) {
    platform::log(QStringLiteral("beginProcessRecievedMessage"));
    const bool stored = D2DMessageWriter::storeReceived(message, this);
    uploadsTakenAway();  // its pictures left the upload folder, stored or not
    if (!stored) {
        return;
    }
    const auto entry = confirmedEntry(message->DeviceID());
    // With no chat open the sender's chat opens first; the message then goes to whichever chat is
    // open.
    if (!m_isSendingBusy && entry) {
        beginSendMessageView(entry);
    }
    if (m_chat) {
        m_chat->beginProcessRecievedMessage(message);
    }
    // Emitted only for stored messages.
    emit messageAccepted(message);
}

void D2DManager::willRecieveImageFromFromConnection(const platform::HttpRequestHead&,
                                                    const D2DConnectionInfo& connection) {
    // Shown while a picture arrives; hidden when it completes or its connection drops.
    showActivity(platform::localizedString(QStringLiteral("Downloading images")));
    // Only this connection's disconnect later counts as a lost upload.
    m_uploadingConnection = connection.id;
}

void D2DManager::didRecievedImageFromFromConnection(const platform::HttpRequestHead& request,
                                                    const D2DConnectionInfo& connection) {
    const QString deviceID = QString::fromUtf8(request.header("DeviceID"));
    const qint32 picID = request.header("PicID").toInt();
    // The upload path comes from the headers; for example DeviceID "abc" and PicID 42 give the
    // root followed by "/tmp/abc/P00000042.jpg".
    const QString uploaded =
        D2DFileService::rootPath() +
        QStringLiteral("/tmp/%1/P%2.jpg").arg(deviceID).arg(picID, 8, 10, QLatin1Char('0'));
    D2DLogicService logic;
    auto message = D2DMessageInfoDO::init();
    message->setMessageType(request.header("MessageType").toInt());
    message->setMessageDate(QString::fromLatin1(request.header("MessageDate")));
    // An empty MessageText header leaves the text unset.
    if (const QByteArray text = request.header("MessageText"); !text.isEmpty()) {
        message->setMessageText(QString::fromLatin1(text));
    }
    message->setRecievedMessageID(request.header("MessageID").toInt());
    message->setMessageReciever(logic.getSelfUserInfo());
    // The local ID is one past the largest stored ID.
    message->setMessageID(logic.getMaxMessageID() + 1);
    const auto entry = confirmedEntry(deviceID, connection.peerAddress);
    hideActivity();
    // The picture arrived whole: its connection closing later is no lost connection.
    if (connection.id == m_uploadingConnection) {
        m_uploadingConnection = 0;
    }
    if (!entry) {
        // The device ID is part of the file path, so the file is removed only for an ID that
        // passes isAcceptablePeerDeviceID.
        if (D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID)) {
            QFile::remove(uploaded);
            uploadsTakenAway();
        }
        platform::log(QStringLiteral("Error: posted image sender unknow."));
        return;
    }
    message->setDeviceID(deviceID);
    // A stored user for the device makes the sender known and accepted at once; without one the
    // sender stays null and the user is asked.
    message->setMessageSender(logic.getUserInfoByDeviceID(deviceID));
    auto picture = D2DPicInfoDO::init();
    picture->setRecievedPicID(picID);
    picture->setPicUrl(QUrl::fromLocalFile(uploaded).toString());
    message->addPic(picture);
    // A known sender's picture is taken in (or dropped) right after this answer, asking no one: the
    // room it holds is its sender's no more, so the sender's next picture, which may come before
    // it was moved, finds it.
    if (message->MessageSender() && m_server) {
        m_server->uploadHandedOver(uploaded);
    }
    // The verdict is decided after this response, as for text messages.
    QTimer::singleShot(0, this, [this, message, from = connection.peerAddress] {
        responseSendMessage(message, from);
    });
}

void D2DManager::recieveImageDisconnectWithConnection(const D2DConnectionInfo& connection) {
    // Only the connection of an unfinished upload counts; 0 means none is pending.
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
    // Parameters arrive as strings; a non-numeric ID gives 0.
    const qint32 messageID = parameters.value(QStringLiteral("MessageID")).toString().toInt();
    const QString deviceID = parameters.value(QStringLiteral("DeviceID")).toString();
    const auto entry = confirmedEntry(deviceID, connection.peerAddress);
    // Only the device a message of ours went to may say what became of it, and only such a
    // verdict makes it a known peer: a verdict on anything else would let any device skip the
    // user's question.
    Message message =
        hasMessage && entry ? D2DLogicService().getMessageInfoByMessageID(messageID) : nullptr;
    // A stored message not sent by this device to this device ID is ignored, so a verdict naming
    // another peer's message changes nothing.
    if (message && !sentTo(*message, deviceID)) {
        message = nullptr;
    }
    // The first verdict from a device with no stored user saves the connection history with the
    // entry's profile.
    if (message && !D2DLogicService().getUserInfoByDeviceID(deviceID)) {
        D2DPeerDirectory::saveConnectionHistoryWithUser(entry->userInfo());
    }
    if (message) {
        const int status = parameters.value(QStringLiteral("status")).toString().toInt();
        // Emitted for every status value, including ones the switch ignores.
        emit verdictArrived(messageID, status);
        switch (status) {
            case kStatusBusy:
            // Both busy codes are handled alike.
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
    // The same reply whether the verdict was taken or ignored.
    return platform::HttpResponse::withData("1", "text/plain");
}

void D2DManager::messageDidSendRejected(const Message& message) {
    // Without an open chat a rejection only reaches verdictArrived listeners.
    if (m_chat && message) {
        m_chat->messageNotDelivered(message->MessageID());
    }
}

void D2DManager::messageDidSendRemoteBusy(const Message& message) {
    // Busy reports to the chat exactly like a rejection: not delivered.
    if (m_chat && message) {
        m_chat->messageNotDelivered(message->MessageID());
    }
}

// --- Chat life cycle ---

std::unique_ptr<D2DChatScreen> D2DManager::makeChatScreen(
    const std::shared_ptr<D2DNetService>& entry) {
    // Without screens no chat is made and m_chat stays null.
    return m_screens ? m_screens->openChat(*this, entry) : nullptr;
}

void D2DManager::beginSendMessageView(const std::shared_ptr<D2DNetService>& entry) {
    platform::log(QStringLiteral("beginSendMessageView"));
    // A chat still open closes first, as Back would; that may end it here again.
    if (const std::unique_ptr<D2DChatScreen> previous = std::move(m_chat)) {
        previous->closeChat();
    }
    // Busy even when no chat screen could be made, so other peers are answered busy until
    // endSendMessageView.
    m_isSendingBusy = true;
    m_chatEntry = entry;
    m_chat = makeChatScreen(entry);
}

void D2DManager::endSendMessageView() {
    platform::log(QStringLiteral("endSendMessageView"));
    // Out of the manager before it closes: closing brings the peer list back, which ends the chat
    // again.
    const std::unique_ptr<D2DChatScreen> chat = std::move(m_chat);
    m_chatEntry.reset();
    m_isSendingBusy = false;
    if (chat) {
        chat->closeChat();
    }
}

void D2DManager::peerWentAway(const std::shared_ptr<D2DNetService>& entry) {
    // Only the open chat's entry ends it; other peers leaving change nothing here.
    if (m_isSendingBusy && entry && m_chatEntry == entry) {
        endSendMessageView();
        // Any activity display is hidden as well.
        hideActivity();
    }
}

void D2DManager::setScreens(std::unique_ptr<D2DLinkScreens> screens) {
    // An open chat stays as it is when the screens are replaced.
    m_screens = std::move(screens);
}

void D2DManager::showActivity(const QString& text) {
    if (m_screens) {
        m_screens->showActivity(text);
    }
}

void D2DManager::hideActivity() {
    if (m_screens) {
        m_screens->hideActivity();
    }
}

// --- Web album ---

std::optional<QString> D2DManager::appName() {
    return platform::localizedString(QStringLiteral("app_name"));
}

D2DServerDelegate::Response D2DManager::responseForWebServerRoot() {
    // The root redirects to the album page.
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
    // Missing or non-numeric p and s become 0.
    return m_webAlbum->responseForPhoto(parameters.value(QStringLiteral("p")).toInt(),
                                        parameters.value(QStringLiteral("s")).toInt());
}

D2DServerDelegate::Response D2DManager::responseForPhotoHtmlForConnection(
    int albumID, const D2DConnectionInfo&) {
    return m_webAlbum->responseForPhotoHtml(albumID);
}

UploadFiling D2DManager::fileUploadedAtPath(int albumID, const QString& path) {
    // How an upload is filed is left to the web album.
    return m_webAlbum->fileUploaded(albumID, path);
}
