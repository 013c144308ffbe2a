#include "d2d/server/D2DServer.h"

#include <QFileInfo>
#include <QMutex>
#include <QNetworkInterface>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string_view>

#include "d2d/D2DNames.h"
#include "d2d/server/D2DConnectionSlots.h"
#include "d2d/server/D2DFileCache.h"
#include "d2d/server/D2DServerListener.h"
#include "d2d/server/D2DServerSettings.h"
#include "d2d/server/D2DServerWorker.h"
#include "d2d/server/D2DUploadBudget.h"
#include "d2d/store/D2DFileService.h"
#include "platform/core/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Worker.h"
#include "platform/services/DeviceFacts.h"

namespace {

const QString kServiceType = QStringLiteral("_http._tcp.");
const QString kServiceDomain = QStringLiteral("quivra.local.");
const QString kWebAlbumUser = QStringLiteral("album");
// Connections the system may hold for the server before it accepts them (it caps this itself, at
// net.core.somaxconn). While the queue is full the system drops every new connection's first
// packet, a bystander's too, and its client tries again only after 1 s, 3 s, 7 s: hundreds of
// addresses that reconnect at once as they are cut keep thousands of connections coming.
constexpr int kListenBacklog = 4096;
// While every slot has a request under way, or the server holds all the connections being closed
// it may, this many new connections wait for one (not yet counted by the limiter), at most two of
// an address, each at most its patience (a client waits 5 s for its answer); they are offered the
// slots that free at every turn of this.
constexpr int kWaitingRoom = 16;
constexpr int kWaitingPerAddress = 2;
constexpr std::chrono::milliseconds kWaitingPatience{2000};
constexpr std::chrono::milliseconds kWaitingRoomTurn{10};

QMutex& overrideMutex() {
    static QMutex mutex;
    return mutex;
}

QString& addressOverride() {
    static QString address;
    return address;
}

std::atomic<quint64>& nextConnectionID() {
    static std::atomic<quint64> id{1};
    return id;
}

// The first interface that is up and running, not the loopback one, with an IPv4 address.
QPair<QString, QString> lookUpLocalAddress() {
    {
        const QMutexLocker lock(&overrideMutex());
        if (!addressOverride().isEmpty()) {
            return {QStringLiteral("override"), addressOverride()};
        }
    }
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack)) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol &&
                !entry.ip().isLoopback()) {
                return {interface.name(), entry.ip().toString()};
            }
        }
    }
    return {};
}

}  // namespace

D2DServer::D2DServer(QObject* parent) : QObject(parent) {
    startAddressLookup();
}

D2DServer::~D2DServer() {
    stop();
}

void D2DServer::setLocalAddressOverride(const QString& address) {
    const QMutexLocker lock(&overrideMutex());
    addressOverride() = address;
}

void D2DServer::startAddressLookup() {
    auto found = std::make_shared<QPair<QString, QString>>();
    platform::Worker::start(
        this, [found](platform::WorkerToken&) { *found = lookUpLocalAddress(); },
        [this, found] { localAddressInfoUpdate(found->first, found->second); });
}

void D2DServer::localAddressInfoUpdate(const QString& interfaceName, const QString& address) {
    QVariantMap addresses;
    if (!address.isEmpty()) {
        addresses.insert(interfaceName, address);
    }
    platform::NotificationCenter::defaultCenter().postNotificationName(
        d2dnames::kLocalhostAdressesResolved, this, addresses);
    if (address.isEmpty()) {
        return;
    }
    m_localIP = address;
    platform::NotificationCenter::defaultCenter().postNotificationName(
        d2dnames::kServerStartSuccessfully, this);
}

QString D2DServer::hostName() const {
    return QStringLiteral("%1:%2").arg(m_localIP).arg(port());
}

int D2DServer::port() const {
    return m_listener && m_listener->isListening() ? m_listener->port() : m_port;
}

bool D2DServer::isRunning() const {
    return m_listener && m_listener->isListening();
}

QString D2DServer::publishedName() const {
    return m_netService ? m_netService->name() : QString();
}

void D2DServer::uploadsTakenAway() {
    if (m_settings && m_settings->uploadBudget) {
        m_settings->uploadBudget->forgetTakenAway();
    }
}

void D2DServer::uploadHandedOver(const QString& path) {
    if (m_settings && m_settings->uploadBudget) {
        m_settings->uploadBudget->handOver(path);
    }
}

void D2DServer::setDocumentRoot(const QString& folder) {
    const QUrl url(folder);
    m_documentRoot = url.isLocalFile() ? url.toLocalFile() : folder;
}

bool D2DServer::start(QString* error) {
    if (isRunning()) {
        return true;
    }
    std::optional<QString> name;
    if (auto* delegate = m_delegate.get()) {
        name = delegate->appName();
    }
    m_realm = name ? *name : platform::localizedString(QStringLiteral("app_name"));
    m_user = kWebAlbumUser;
    m_password = platform::DigestAuthenticator::randomPassword();

    auto settings = std::make_shared<D2DServerSettings>();
    settings->server = this;
    settings->canonicalRoot =
        m_documentRoot.isEmpty() ? QString() : QFileInfo(m_documentRoot).canonicalFilePath();
    settings->uploadFolder = D2DFileService::rootPath();
    settings->uploadBudget = std::make_shared<D2DUploadBudget>(
        settings->uploadFolder + QStringLiteral("/tmp"), m_uploadBudget,
        m_limits.uploadSharePerAddress,
        D2DUploadBudget::DiskFloor{m_limits.minFreeDiskBytes, m_freeDiskSpace});
    settings->authenticator =
        std::make_unique<platform::DigestAuthenticator>(m_realm, m_user, m_password);
    settings->limits = m_limits;
    // The slots bound the connections served; the limiter's own bound (per address as set) leaves
    // room for the newcomer counted before its slot is found. A connection leaves the limiter's
    // places with its slot (taken, or given up by its worker) and counts as closing, under the
    // limiter's bound of closing ones, until its socket is gone or its last answer has left (then
    // it only lingers, under its worker's bound).
    platform::AddressLimits addressLimits = m_limits.clients;
    addressLimits.maxConnections = 2 * m_limits.clients.maxConnections;
    // Connections taken for newcomers in a flood close as fast as their workers get to them: room
    // for that many before newcomers must wait for them to go.
    addressLimits.maxClosing = 4 * m_limits.clients.maxConnections;
    m_clients = std::make_shared<platform::AddressLimiter>(addressLimits);
    settings->clients = m_clients;
    settings->connectionSlots = std::make_shared<D2DConnectionSlots>(
        m_limits.clients.maxConnections, m_limits.headGrace, platform::steadyClock(),
        [clients = m_clients](const QHostAddress& address) { clients->leave(address); });
    settings->workerResponder = m_workerResponder;
    settings->peerUploads = std::make_shared<std::atomic<int>>(0);
    m_settings = settings;

    m_waitingRoom = std::make_unique<D2DWaitingRoom>(
        kWaitingRoom, kWaitingPerAddress, kWaitingPatience,
        [table = settings->connectionSlots](const QHostAddress& address) {
            return table->turnedAway(address);
        });
    m_waitingTimer = new QTimer(this);
    m_waitingTimer->setInterval(kWaitingRoomTurn);
    connect(m_waitingTimer, &QTimer::timeout, this, &D2DServer::serveWaitingRoom);
    m_listener = new D2DServerListener([this](qintptr descriptor) { accept(descriptor); }, this);
    // Hosts that reconnect as soon as they are cut come in bursts: a short queue of connections
    // not yet accepted would drop a bystander's among them, and its client waits seconds to retry.
    QString text;
    if (!m_listener->listen(m_listenAddress, quint16(m_port), kListenBacklog, &text)) {
        platform::log(QStringLiteral("Error starting D2D Server: %1").arg(text));
        if (error) {
            *error = text;
        }
        delete m_listener;
        m_listener = nullptr;
        m_password.clear();
        return false;
    }
    const int workers = std::clamp(QThread::idealThreadCount(), 2, 8);
    const auto fileCache = std::make_shared<D2DFileCache>();
    for (int index = 0; index < workers; ++index) {
        auto* thread = new QThread(this);
        auto* worker = new D2DServerWorker(index, settings, fileCache);
        worker->moveToThread(thread);
        thread->start();
        m_workers.append(worker);
    }
    if (m_publish) {
        const QString serviceName =
            m_serviceName.isEmpty() ? platform::DeviceFacts::name() : m_serviceName;
        m_netService = std::make_shared<platform::NetService>(kServiceDomain, kServiceType,
                                                              serviceName, port());
        m_netService->setDelegate(this);
        m_netService->publish();
    }
    // The device must not lock while peers and browsers are served.
    platform::Application::sharedApplication().setIdleTimerDisabled(true);
    return true;
}

void D2DServer::stop() {
    if (isRunning()) {
        platform::Application::sharedApplication().setIdleTimerDisabled(false);
    }
    if (m_netService) {
        m_netService->setDelegate(nullptr);
        m_netService->stop();
        m_netService.reset();
    }
    if (m_listener) {
        delete m_listener;
        m_listener = nullptr;
    }
    if (m_waitingRoom) {
        m_waitingRoom->clear(
            [](const D2DWaitingRoom::Guest& guest) { ::close(int(guest.descriptor)); });
        m_waitingRoom.reset();
        delete m_waitingTimer;
        m_waitingTimer = nullptr;
    }
    for (D2DServerWorker* worker : std::as_const(m_workers)) {
        QThread* thread = worker->thread();
        QMetaObject::invokeMethod(worker, &D2DServerWorker::closeAll, Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
        delete worker;
        delete thread;
    }
    m_workers.clear();
    m_settings.reset();
    m_password.clear();
}

void D2DServer::accept(qintptr descriptor) {
    sockaddr_storage peer{};
    socklen_t peerSize = sizeof peer;
    QHostAddress address;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0) {
        address.setAddress(reinterpret_cast<const sockaddr*>(&peer));
    }
    // Refused at once, without an answer: a refused client must not hold a slot even briefly.
    if (m_workers.isEmpty() || address.isNull()) {
        ::close(int(descriptor));
        return;
    }
    serveWaitingRoom();  // those that came first
    if (seat(descriptor, address) != D2DWaitingRoom::Seat::Busy) {
        return;
    }
    const auto entry = m_waitingRoom->enter(descriptor, address);
    if (const auto displaced = entry.displaced) {
        m_settings->connectionSlots->refusedByLimits(displaced->address);
        ::close(int(displaced->descriptor));
    }
    if (!entry.entered) {
        // Refused at the door of a full room: a host that keeps coming back as it is refused so
        // counts against itself, not only one refused while a slot might have been had. Else hosts
        // whose requests keep every slot under way were never counted, and a bystander, refused
        // now and then, could not take their places in the room.
        m_settings->connectionSlots->refusedByLimits(address);
        ::close(int(descriptor));
        return;
    }
    m_waitingTimer->start();
}

D2DWaitingRoom::Seat D2DServer::seat(qintptr descriptor, const QHostAddress& address) {
    if (!m_clients->admit(address)) {
        if (m_clients->closingFull()) {
            return D2DWaitingRoom::Seat::Busy;  // the connections given up are going
        }
        // A host that keeps coming back past its share is one that floods: it counts against it.
        m_settings->connectionSlots->refusedByLimits(address);
        ::close(int(descriptor));
        return D2DWaitingRoom::Seat::Refused;
    }
    const int index = m_nextWorker % m_workers.size();
    D2DServerWorker* worker = m_workers.at(index);
    const quint64 id = nextConnectionID().fetch_add(1);
    // What the client sent already: a client that sent its whole request at once has it under way
    // before its worker reads it, and keeps its slot against the newcomers after it.
    char head[4096];
    const ssize_t arrived = ::recv(int(descriptor), head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
    const bool wholeHead =
        arrived > 0 &&
        std::string_view(head, size_t(arrived)).find("\r\n\r\n") != std::string_view::npos;
    const auto admission = m_settings->connectionSlots->admit({index, id}, address,
                                                              qMax<qint64>(0, arrived), wholeHead);
    if (!admission.admitted) {
        m_clients->release(address, false);
        if (admission.busy) {
            return D2DWaitingRoom::Seat::Busy;
        }
        ::close(int(descriptor));
        return D2DWaitingRoom::Seat::Refused;
    }
    ++m_nextWorker;
    if (const auto evicted = admission.evicted) {
        // Queued after its own adoption on its worker, so it is always found there.
        D2DServerWorker* holder = m_workers.at(evicted->worker);
        QMetaObject::invokeMethod(
            holder, [holder, id = evicted->id] { holder->evict(id); }, Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(
        worker, [worker, descriptor, id, address] { worker->adopt(descriptor, id, address); },
        Qt::QueuedConnection);
    return D2DWaitingRoom::Seat::Seated;
}

void D2DServer::serveWaitingRoom() {
    if (!m_waitingRoom || m_waitingRoom->isEmpty()) {
        return;
    }
    m_waitingRoom->serve(
        [this](const D2DWaitingRoom::Guest& guest) {
            return seat(guest.descriptor, guest.address);
        },
        [](const D2DWaitingRoom::Guest& guest) { ::close(int(guest.descriptor)); });
    if (m_waitingRoom->isEmpty()) {
        m_waitingTimer->stop();
    }
}

void D2DServer::answerOnMain(int workerIndex, quint64 id,
                             std::function<std::optional<platform::HttpResponse>(D2DServer&)> job) {
    QMetaObject::invokeMethod(
        this,
        [this, workerIndex, id, job = std::move(job)] {
            const auto answer = job(*this);
            if (workerIndex >= m_workers.size()) {
                return;  // stopped meanwhile
            }
            D2DServerWorker* worker = m_workers.at(workerIndex);
            QMetaObject::invokeMethod(
                worker, [worker, id, answer] { worker->deliver(id, answer); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void D2DServer::tellOnMain(std::function<void(D2DServer&)> job) {
    QMetaObject::invokeMethod(
        this, [this, job = std::move(job)] { job(*this); }, Qt::QueuedConnection);
}

void D2DServer::netServiceDidPublish(platform::NetService* service) {
    platform::log(
        QStringLiteral("Bonjour Service Published: domain(%1) type(%2) name(%3) hostname(%4)")
            .arg(service->domain(), service->type(), service->name(), service->hostName()));
}

void D2DServer::netServiceDidNotPublish(platform::NetService* service, int errorCode) {
    platform::log(QStringLiteral("Failed to Publish Service: domain(%1) type(%2) name(%3)")
                      .arg(service->domain(), service->type(), service->name()));
    platform::log(QStringLiteral("Error Dict: %1").arg(errorCode));
}
