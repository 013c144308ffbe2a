// The device link's HTTP client to peers: actions as GET requests (a profile, a text message, a
// verdict), and pictures as multipart POSTs with their message's headers, each read from its file
// as it is sent, whose progress and end go to the message's delegate (or the picture's own). Every
// answer of a peer is small: it is read through a platform::BoundedReply, through a read buffer of
// the cap's size, and aborted once it announces or brings more than kMaxAnswerBytes (a failure,
// never an answer); every request has an overall deadline however steadily a peer trickles, a
// picture's growing with its size.
//
// Main thread only.
#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include "platform/services/NetService.h"

class D2DPicInfoDO;

class D2DPeerClient : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;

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
};
