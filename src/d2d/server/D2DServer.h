// The device's embedded web server: HTTP/1.1 for peer devices (device-link actions and picture
// uploads) and for a desktop browser (the web album), published on the local network as a
// "_http._tcp." service in "quivra.local." so peers find it.
//
// Sockets are read and written on a few worker threads (one D2DConnection per client); what a
// request asks of the application goes to the delegate on the main thread, and its answer
// returns to the connection. Files of the document root, and what the worker responder already
// holds (setWorkerResponder), are served from the workers.
//
// Safe by default: every request other than a peer's ("GET" with D2D=1 and no body, or the
// "POST" of /post/image with its Action header) needs the web-album credential, checked with
// HTTP Digest authentication; the credential is made at random by every start and kept in memory
// only (webAlbumUser / webAlbumPassword, for the screen that shows the address). Refused
// requests are answered as soon as their headers are read, their bodies are never written and
// their connections close. The limits (D2DServerLimits) bound how long a client may idle or take
// to send a request head, how slowly a body may come, how large a body may be, how many
// connections the server and each client address may hold, and how many wrong passwords an address
// may try before it is locked out for a while; when every connection is taken, a newcomer may take
// the place of one that only waits for a request, never of one whose request is under way, in the
// order D2DConnectionSlots.h gives (the one full statement of it); while every one has a request
// under way, or the connections being closed are at their bound, a newcomer waits a moment for one
// (D2DWaitingRoom). A connection given up (taken, timed out, or closing after its last answer)
// leaves its place at once. Connections are accepted on the main thread a few each turn of its
// event loop (D2DServerListener), so a storm of them never holds it.
// A connection reads its next request only once the answers before it have left, but for a small
// bound. Nothing outside the document root is listed or served. A peer's upload must be a JPEG of
// at most 64 megapixels with a numeric picture identifier, and the pictures peers sent that still
// wait in D2D_Files/tmp may take up at most uploadBudget bytes (507 beyond), an upload counting the
// bytes of it that arrived and one client address's uploads and waiting pictures at most the
// limits' share per address; none may leave the disk with less than the limits' free-space floor
// beside what the uploads under way announced (507). Peers' uploads hold at most half the server's
// connections (503 beyond). A web-album upload must come from the album's own pages (Origin and
// Referer, when sent, name the address the request went to; 403 otherwise).
#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "d2d/server/D2DServerDelegate.h"
#include "d2d/server/D2DServerSettings.h"
#include "d2d/server/D2DWaitingRoom.h"
#include "platform/core/DelegatePointer.h"
#include "platform/services/NetService.h"

class D2DServerWorker;
class D2DServerListener;
class QTimer;

class D2DServer : public QObject, private platform::NetServiceDelegate {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultUploadBudget = qint64(256) << 20;

    explicit D2DServer(QObject* parent = nullptr);
    ~D2DServer() override;

    // Listens and publishes. False (with `error` set) when the port cannot be had.
    [[nodiscard]] bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;

    // 0 (the default) lets the system pick a free port; read it back after start.
    int port() const;
    void setPort(int port) { m_port = port; }
    // Where the server listens; every IPv4 address by default (tests use 127.0.0.1).
    void setListenAddress(const QHostAddress& address) { m_listenAddress = address; }
    QString documentRoot() const { return m_documentRoot; }
    // A folder path or file URL; applies from the next start.
    void setDocumentRoot(const QString& folder);
    void setIdleTimeout(int msec) { m_limits.idleTimeout = std::chrono::milliseconds(msec); }
    // Time-outs and connection shares; they apply from the next start.
    const D2DServerLimits& limits() const { return m_limits; }
    void setLimits(const D2DServerLimits& limits) { m_limits = limits; }
    // Bytes the pictures of peers may take up in D2D_Files/tmp; applies from the next start.
    void setUploadBudget(qint64 bytes) { m_uploadBudget = bytes; }
    // Peers' pictures were taken away from D2D_Files/tmp (into the store, or removed): the room
    // they held is free at once, not at the next count of the folder. Main thread.
    void uploadsTakenAway();
    // A peer's picture at `path` in D2D_Files/tmp is taken in without asking anyone: it stops
    // counting against its sender's share now, before its answer goes. Main thread.
    void uploadHandedOver(const QString& path);
    // What the disk under D2D_Files has free, for its floor (limits().minFreeDiskBytes); the
    // disk's own figure unless set (tests stand in a small disk). Applies from the next start.
    void setFreeDiskSpace(std::function<qint64()> freeBytes) {
        m_freeDiskSpace = std::move(freeBytes);
    }
    // The published service's name (the device's name unless set); read it back once published:
    // a name another service holds is replaced by the next free one.
    QString publishedName() const;
    void setServiceName(const QString& name) { m_serviceName = name; }
    void setPublishing(bool publish) { m_publish = publish; }
    std::shared_ptr<platform::NetService> publishedService() const { return m_netService; }

    // This device's address on the local network; empty until the address lookup answered.
    QString localIP() const { return m_localIP; }
    // "<localIP>:<port>": the host part of every address the web album writes.
    QString hostName() const;
    // The credential of this run; empty while stopped.
    QString webAlbumUser() const { return m_user; }
    QString webAlbumPassword() const { return m_password; }
    QString realm() const { return m_realm; }

    D2DServerDelegate* d2dDelegate() const { return m_delegate.get(); }
    void setD2dDelegate(D2DServerDelegate* delegate) { m_delegate.reset(delegate); }
    void setDelegate(D2DServerDelegate* delegate) { setD2dDelegate(delegate); }
    // Answers the workers give without the main thread; applies from the next start.
    void setWorkerResponder(std::shared_ptr<D2DWorkerResponder> responder) {
        m_workerResponder = std::move(responder);
    }

    // Tests choose the address the lookup answers ("" restores the real lookup).
    static void setLocalAddressOverride(const QString& address);

    // Connections open now: served, waiting for a slot, or closing.
    int connectionCount() const { return m_clients ? m_clients->connectionCount() : 0; }

private:
    friend class D2DConnection;

    void localAddressInfoUpdate(const QString& interfaceName, const QString& address);
    void startAddressLookup();
    void accept(qintptr descriptor);
    // A slot for the accepted connection, or refused (closed), or Busy: every slot has a request
    // under way, or the connections given up are at their bound, and it may wait.
    D2DWaitingRoom::Seat seat(qintptr descriptor, const QHostAddress& address);
    void serveWaitingRoom();
    // Runs `job` on the main thread and hands its answer to the connection `id` of `worker`.
    void answerOnMain(int worker, quint64 id,
                      std::function<std::optional<platform::HttpResponse>(D2DServer&)> job);
    void tellOnMain(std::function<void(D2DServer&)> job);

    void netServiceDidPublish(platform::NetService* service) override;
    void netServiceDidNotPublish(platform::NetService* service, int errorCode) override;

    int m_port = 0;
    QHostAddress m_listenAddress = QHostAddress::AnyIPv4;
    QString m_documentRoot;
    D2DServerLimits m_limits;
    qint64 m_uploadBudget = kDefaultUploadBudget;
    std::function<qint64()> m_freeDiskSpace;
    QString m_serviceName;
    bool m_publish = true;
    QString m_localIP;
    QString m_user;
    QString m_password;
    QString m_realm;
    platform::DelegatePointer<D2DServerDelegate> m_delegate;
    std::shared_ptr<D2DWorkerResponder> m_workerResponder;
    D2DServerListener* m_listener = nullptr;
    std::unique_ptr<D2DWaitingRoom> m_waitingRoom;
    QTimer* m_waitingTimer = nullptr;
    QList<D2DServerWorker*> m_workers;
    int m_nextWorker = 0;
    std::shared_ptr<D2DServerSettings> m_settings;
    std::shared_ptr<platform::AddressLimiter> m_clients;
    std::shared_ptr<platform::NetService> m_netService;
};
