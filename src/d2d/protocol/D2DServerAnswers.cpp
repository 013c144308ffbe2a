/*
 * Builds the server's two automatic answers. The profile is a compact JSON of the given record. A
 * picture request gets a file response only when it passes every check against the stored message
 * and the peer directory; anything else gets none.
 */
#include "d2d/protocol/D2DServerAnswers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DURLUtil.h"

namespace {

// Whether the message went to or came from that device.
bool exchangedWith(const D2DMessageInfoDO& message, const QString& deviceID) {
    const auto& sender = message.MessageSender();
    const auto& receiver = message.MessageReciever();
    return (sender && sender->DeviceID() == deviceID) ||
           (receiver && receiver->DeviceID() == deviceID);
}

}  // namespace

D2DServerDelegate::Response D2DServerAnswers::profile(const QVariantMap& myInfo) {
    return platform::HttpResponse::withData(
        QJsonDocument(QJsonObject::fromVariantMap(myInfo)).toJson(QJsonDocument::Compact),
        "application/json");
}

D2DServerDelegate::Response D2DServerAnswers::picture(const QVariantMap& parameters,
                                                      const D2DConnectionInfo& connection) const {
    const QByteArray encoded = parameters.value(QStringLiteral("p")).toString().toLatin1();
    // "p" is base64 of a percent-encoded file URL, decoded in that order; the URL's local file
    // gives the path compared below.
    const QString path =
        QUrl(D2DURLUtil::percentDecode(QByteArray::fromBase64(encoded))).toLocalFile();
    const auto message = D2DLogicService().getMessageInfoByMessageID(
        parameters.value(QStringLiteral("MessageID")).toString().toInt());
    // Needs exactly one entry claiming "DeviceID" and a connection from one of its addresses. Such
    // an entry always has a profile, so userInfo() below is set.
    const auto entry = m_peers.confirmedEntry(
        parameters.value(QStringLiteral("DeviceID")).toString(), connection.peerAddress);
    if (path.isEmpty() || !message || !entry ||
        !exchangedWith(*message, entry->userInfo()->DeviceID())) {
        return platform::HttpResponse::none();
    }
    for (const auto& picture : message->pics()) {
        // Only a path equal to one of the message's big-image paths is served, so a request cannot
        // name any other file.
        if (picture->getBigImagePath() == path) {
            return platform::HttpResponse::withFile(path);
        }
    }
    return platform::HttpResponse::none();
}
