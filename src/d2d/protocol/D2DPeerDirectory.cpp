#include "d2d/protocol/D2DPeerDirectory.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include "d2d/store/D2DLogicService.h"
#include "platform/core/Log.h"
#include "platform/services/DeviceFacts.h"

QString D2DPeerDirectory::hostAndPort(const platform::NetService& service) {
    return D2DPeerModel::hostAndPort(service);
}

std::shared_ptr<D2DNetService> D2DPeerDirectory::addEntry(
    const std::shared_ptr<platform::NetService>& service) {
    return m_model.addEntry(service);
}

std::shared_ptr<D2DNetService> D2DPeerDirectory::entryOfRemoteHost(
    const QString& remoteHost) const {
    return m_model.searchD2DServiceByHost(remoteHost);
}

D2DPeerDirectory::Profile D2DPeerDirectory::profileArrived(
    const std::shared_ptr<D2DNetService>& entry, const QByteArray& answer) {
    const QJsonDocument json = QJsonDocument::fromJson(answer);
    if (!json.isObject()) {
        return Profile::Refused;
    }
    if (json.object().value(QStringLiteral("DeviceID")).toString() ==
        platform::DeviceFacts::uniqueIdentifier()) {
        m_model.removeEntry(entry);  // a device never lists itself
        return Profile::Own;
    }
    auto user = std::make_shared<D2DUserInfoDO>(
        D2DUserInfoDO::initWithDictionary(json.object().toVariantMap()));
    const QString deviceID = user->DeviceID();
    // Our own identifier and malformed ones come back empty: such a profile is never listed.
    if (deviceID.isEmpty()) {
        if (entry->netService()) {
            platform::log(
                QStringLiteral("Refused the profile of %1").arg(hostAndPort(*entry->netService())));
        }
        return Profile::Refused;
    }
    // Two services claiming one device: neither is believed.
    for (const auto& other : userinfos()) {
        if (other != entry && other->userInfo() && other->userInfo()->DeviceID() == deviceID) {
            m_contestedDeviceIDs.insert(deviceID);
        }
    }
    entry->setUserInfo(user);
    if (m_contestedDeviceIDs.contains(deviceID)) {
        m_model.unlistDevice(deviceID);
        platform::log(QStringLiteral("Device %1 is claimed by two services").arg(deviceID));
    } else {
        m_model.listEntry(entry);
    }
    return m_contestedDeviceIDs.contains(deviceID) ? Profile::Contested : Profile::Listed;
}

std::shared_ptr<D2DNetService> D2DPeerDirectory::confirmedEntry(const QString& deviceID,
                                                                const QHostAddress& from) const {
    if (!D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID) ||
        m_contestedDeviceIDs.contains(deviceID)) {
        return nullptr;
    }
    std::shared_ptr<D2DNetService> found;
    for (const auto& entry : userinfos()) {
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

bool D2DPeerDirectory::mayWritePeerRecord(const QString& deviceID) {
    if (!D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID)) {
        return false;
    }
    const auto stored = D2DLogicService().getUserInfoByDeviceID(deviceID);
    return !stored || stored->UserType() != QLatin1String("0");
}

bool D2DPeerDirectory::saveConnectionHistoryWithUser(const std::shared_ptr<D2DUserInfoDO>& user) {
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

void D2DPeerDirectory::rememberPeer(const std::shared_ptr<D2DUserInfoDO>& user) {
    if (!user) {
        return;
    }
    user->setLastConnectDate(QDateTime::currentDateTime());
    if (!mayWritePeerRecord(user->DeviceID())) {
        return;
    }
    D2DLogicService logic;
    if (!logic.getUserInfoByDeviceID(user->DeviceID())) {
        saveConnectionHistoryWithUser(user);
        return;
    }
    user->setUserType(QStringLiteral("1"));
    // A failure is said once; what the record was written for goes on.
    if (!logic.updateUserInfo(*user)) {
        platform::log(QStringLiteral("Error: the record of the peer %1 could not be written")
                          .arg(user->DeviceID()));
    }
}
