// The device link's HTTP client to peers: actions as GET requests (a profile, a text message, a
// verdict), and pictures as multipart POSTs with their message's headers, each read from its file
// as it is sent, whose progress and end go to the message's delegate (or the picture's own). Every
// answer of a peer is small: it is read through a platform::BoundedReply, through a read buffer of
// the cap's size, and aborted once it announces or brings more than kMaxAnswerBytes (a failure,
// never an answer); every request has an overall deadline however steadily a peer trickles, a
// picture's growing with its size.
//
// A peer's server takes only so many connections from one address before the web album's
// credential, and holds one picture of the largest size per address: so requests to one peer go
// at most kMaxRequestsPerPeer at a time, pictures one at a time, and the rest wait their turn in
// the order they were asked for (a burst of photos or verdicts is delivered whole, never cut off
// at the peer's door). A request's deadlines start when it goes.
//
// Main thread only.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QNetworkRequest>
#include <QObject>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/services/NetService.h"

class D2DMessageInfoDO;
class D2DPicInfoDO;
namespace platform {
class BoundedReply;
}

class D2DPeerClient : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;
    // Half of what a peer admits from one address before the credential.
    static constexpr int kMaxRequestsPerPeer = 4;

    explicit D2DPeerClient(QObject* parent = nullptr);
    ~D2DPeerClient() override;

    // The request of an action ("method" "GET", "action" and its parameters) to a peer's
    // service: http://host:port/?D2D=1&key=value..., headers "action" and "remote-host".
    // std::nullopt without a service or for another method.
    static std::optional<QNetworkRequest> generateRequestFromActionInfoToService(
        const QVariantMap& actionInfo, const platform::NetService* service);
    // The picture header's form of a message text: no line breaks, Latin-1 only.
    static QByteArray headerSafeText(const QString& text);

    // Sends an action; `answered` gets the status and the answer, `failed` why there was none
    // (no answer, or one over the cap). Nothing happens for a request that cannot be made.
    void sendAction(const QVariantMap& actionInfo, const platform::NetService* service,
                    std::function<void(int status, const QByteArray& body)> answered,
                    std::function<void(const QString& error)> failed = {});
    // Posts one picture of a sent message to the peer entry the picture names.
    void postPicture(const std::shared_ptr<D2DPicInfoDO>& picture);

private:
    enum class Load { Action, Picture };
    // A request waiting for its turn: `send` sends it and gives its answer, or null when it sent
    // nothing.
    struct Waiting {
        Load load;
        std::function<platform::BoundedReply*()> send;
    };
    struct Peer {
        int underWay = 0;
        bool picture = false;  // a picture is under way
        std::deque<Waiting> waiting;
    };

    // Sends when the peer `peer` ("host:port") has room, now or once a request to it ended.
    void sendInTurn(const QString& peer, Load load, std::function<platform::BoundedReply*()> send);
    void sendWaiting(const QString& peer);
    platform::BoundedReply* sendPicture(const std::shared_ptr<D2DPicInfoDO>& picture,
                                        const std::shared_ptr<D2DMessageInfoDO>& message,
                                        const platform::NetService& service);
    void ended(const QString& peer, Load load);

    QHash<QString, Peer> m_peers;
};
