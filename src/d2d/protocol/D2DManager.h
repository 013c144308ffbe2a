// The device-link manager: it sends to peers through its D2DPeerClient (profiles, text messages,
// pictures, verdicts), is the delegate of the embedded server that handles what peers send (with
// D2DServerAnswers for what needs no decision of the user), keeps the peers and the trust in them
// in its D2DPeerDirectory, stores messages through D2DMessageWriter and holds the open chat. It
// also answers the web album's requests through D2DWebAlbum. What it shows the user goes through
// its D2DLinkScreens; it makes no screen itself.
//
// Peers are the entries of the directory's peer model (peerModel): services that discovery
// (startBrowser) resolved, or entries added by address (addPeer) where no discovery runs. Every
// new entry is asked for its profile; an entry that goes away ends the chat with it. The peer
// screens show the same model and open a chat with beginSendMessageView. A message from a trusted
// peer the user has never chatted with waits for the user's yes (askForAcceptMessage), one question
// at a time per peer and per host address; known peers are accepted at once.
//
// Main thread only.
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "d2d/protocol/D2DChatScreen.h"
#include "d2d/protocol/D2DPeerClient.h"
#include "d2d/protocol/D2DPeerDirectory.h"
#include "d2d/server/D2DServer.h"
#include "d2d/server/D2DServerDelegate.h"
#include "d2d/store/D2DDBService.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DNetService.h"
#include "d2d/store/D2DPicInfoDO.h"

class D2DLinkScreens;
class D2DPeerBrowsing;
class D2DWebAlbum;

class D2DManager : public QObject, public D2DServerDelegate {
    Q_OBJECT
public:
    using EntryList = D2DNetServiceList;
    using Message = std::shared_ptr<D2DMessageInfoDO>;

    // Verdict statuses.
    static constexpr int kStatusBusy = 0;
    static constexpr int kStatusBusyToo = 1;
    static constexpr int kStatusAccepted = 2;
    static constexpr int kStatusRejected = 3;

    explicit D2DManager(QObject* parent = nullptr);
    ~D2DManager() override;

    // The server, made on first start; it listens between startServer and stopServer.
    D2DServer* d2dServer() const { return m_server; }
    // The server made now when there is none yet (not listening), with the web album's root.
    D2DServer* makeServer();
    // Serve 127.0.0.1 only and publish nothing (tests and headless devices); before makeServer.
    void setLoopbackOnly(bool loopback) { m_loopbackOnly = loopback; }
    virtual bool startServer();
    void stopServer();
    // Discovery of peers ("_http._tcp." in "quivra.local."), started on first call; it feeds the
    // peer model for as long as the manager lives.
    D2DPeerBrowsing* startBrowser();
    // The peers: what the peer screens show.
    D2DPeerModel* peerModel() { return &m_peers.model(); }

    // A peer known by address, where no discovery runs: listed once its profile arrived.
    std::shared_ptr<D2DNetService> addPeer(const QString& host, int port);
    // The peer entries (resolved) and those whose profile arrived (listed).
    const EntryList& userinfos() const { return m_peers.userinfos(); }
    const EntryList& displayServices() const { return m_peers.displayServices(); }

    // Sends a message (a text, or every picture as its own upload) to a peer entry. False when it
    // could not start (no peer on line, or not stored): nothing was sent and the caller says so;
    // failures after that reach the message's delegate.
    bool requestSendMessageTo(const Message& message, const std::shared_ptr<D2DNetService>& entry);
    D2DDBService::MessageList getMessageListWithUserListFrom(
        const std::shared_ptr<D2DNetService>& entry, int from);
    QVariantMap myInfo();
    QString generateLocalPicURI(int photoID);
    static QString _generateUUID();

    // The open chat; none when no chat is open.
    D2DChatScreen* sendMessageController() const { return m_chat.get(); }
    bool isSendingBusy() const { return m_isSendingBusy; }
    // Opens a chat with a peer (the application's chat screen, once there is one).
    virtual void beginSendMessageView(const std::shared_ptr<D2DNetService>& entry);
    void endSendMessageView();

    // Asks the user whether to take a message from a peer never chatted with; the answer comes
    // to acceptMessage. Replaced by programs without a screen.
    virtual void askForAcceptMessage(const Message& message);
    void acceptMessage(const Message& message, bool accepted);

    // The peer entry whose profile names this device identifier, when exactly one entry claims
    // it and `from` is one of that entry's addresses (a null `from` skips the address check).
    std::shared_ptr<D2DNetService> confirmedEntry(const QString& deviceID,
                                                  const QHostAddress& from = {}) const {
        return m_peers.confirmedEntry(deviceID, from);
    }

    // What the user is shown (chats, questions, activity); none shows nothing.
    void setScreens(std::unique_ptr<D2DLinkScreens> screens);

    // Server delegate.
    Response responseForGetRequestForConnection(const QVariantMap& parameters,
                                                const D2DConnectionInfo& connection) override;
    void willRecieveImageFromFromConnection(const platform::HttpRequestHead& request,
                                            const D2DConnectionInfo& connection) override;
    void didRecievedImageFromFromConnection(const platform::HttpRequestHead& request,
                                            const D2DConnectionInfo& connection) override;
    void recieveImageDisconnectWithConnection(const D2DConnectionInfo& connection) override;
    std::optional<QVariantMap> firstResolvedClient(const platform::NetService& service) override;
    std::optional<QString> appName() override;
    Response responseForWebServerRoot() override;
    Response responseForAlbumRSS() override;
    Response responseForPhotoRSS(int albumID) override;
    Response responseForPhotoForConnection(const QVariantMap& parameters,
                                           const D2DConnectionInfo& connection) override;
    Response responseForPhotoHtmlForConnection(int albumID,
                                               const D2DConnectionInfo& connection) override;
    UploadFiling fileUploadedAtPath(int albumID, const QString& path) override;

    D2DWebAlbum& webAlbum() { return *m_webAlbum; }

signals:
    // A peer's profile arrived and it is listed.
    void didRecievedUserInfo(const std::shared_ptr<D2DNetService>& entry);
    // A peer's profile answer was looked at: listed, or refused (held back).
    void profileChecked(const std::shared_ptr<D2DNetService>& entry, bool listed);
    // A received message was accepted and stored.
    void messageAccepted(const Message& message);
    // The verdict of the peer on a message this device sent.
    void verdictArrived(qint32 messageID, int status);

protected:
    // The chat the screens open; none without screens.
    virtual std::unique_ptr<D2DChatScreen> makeChatScreen(
        const std::shared_ptr<D2DNetService>& entry);
    void setChatScreen(std::unique_ptr<D2DChatScreen> chat) { m_chat = std::move(chat); }
    // The blocking activity display while a picture arrives (the screens').
    virtual void showActivity(const QString& text);
    virtual void hideActivity();
    void setServer(D2DServer* server);

    // Hooks told the verdict on a sent message.
    virtual void messageDidSendSuccessed(const Message& message) {}
    virtual void messageDidSendRejected(const Message& message);
    virtual void messageDidSendRemoteBusy(const Message& message);

private:
    // An entry left the peer model: the chat with it ends.
    void peerWentAway(const std::shared_ptr<D2DNetService>& entry);
    void requestUserInfoOf(const std::shared_ptr<platform::NetService>& service);
    void userInfoArrived(const QString& remoteHost, const QByteArray& answer);
    // The verdict on a message that came from the host at `from`.
    void responseSendMessage(const Message& message, const QHostAddress& from);
    void sendVerdict(const Message& message, int status);
    void beginProcessRecievedMessage(const Message& message);
    // Removes the pictures of a message not taken from the upload folder.
    void dropUploads(const Message& message);
    // Tells the server that pictures left its upload folder, so their room is free at once.
    void uploadsTakenAway();
    Response handleResponseSendMessage(const QVariantMap& parameters,
                                       const D2DConnectionInfo& connection);

    D2DServer* m_server = nullptr;
    bool m_loopbackOnly = false;
    D2DPeerDirectory m_peers;
    D2DPeerBrowsing* m_browsing = nullptr;  // a child, once discovery runs
    // Messages of peers the user is being asked about (the asked one first), the device each host
    // address has a question waiting about, and peers the user said No to; all last as long as
    // the manager (the device-link screens).
    static constexpr int kMaxWaitingPerPeer = 32;
    QHash<QString, QList<Message>> m_waitingForAnswer;
    QHash<QHostAddress, QString> m_questionOfHost;
    QSet<QString> m_refusedPeers;
    std::unique_ptr<D2DChatScreen> m_chat;
    std::shared_ptr<D2DNetService> m_chatEntry;  // the open chat's peer
    bool m_isSendingBusy = false;
    quint64 m_uploadingConnection = 0;
    D2DPeerClient* m_client;  // a child
    std::unique_ptr<D2DLinkScreens> m_screens;
    std::unique_ptr<D2DWebAlbum> m_webAlbum;
};
