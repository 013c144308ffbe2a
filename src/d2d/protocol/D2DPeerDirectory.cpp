#include "d2d/protocol/D2DPeerDirectory.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include "d2d/store/D2DLogicService.h"
#include "platform/core/Log.h"
#include "platform/services/DeviceFacts.h"

D2DNetServiceList& D2DPeerDirectory::userinfos() {
    if (m_browser && m_browser->list()) {
        return m_browser->list()->userinfos();
    }
    return m_userinfos;
}

D2DNetServiceList& D2DPeerDirectory::displayServices() {
    if (m_browser && m_browser->list()) {
        return m_browser->list()->displayServices();
    }
    return m_displayServices;
}

QString D2DPeerDirectory::hostAndPort(const platform::NetService& service) {
    return QStringLiteral("%1:%2").arg(service.hostName()).arg(service.port());
}

std::shared_ptr<D2DNetService> D2DPeerDirectory::addEntry(
    const std::shared_ptr<platform::NetService>& service) {
    auto entry = std::make_shared<D2DNetService>();
    entry->setNetService(service);
    userinfos().append(entry);
    return entry;
}

std::shared_ptr<D2DNetService> D2DPeerDirectory::entryOfRemoteHost(const QString& remoteHost) {
    for (const auto& candidate : userinfos()) {
        if (candidate->netService() && hostAndPort(*candidate->netService()) == remoteHost) {
            return candidate;
        }
    }
    return nullptr;
}

D2DPeerDirectory::Profile D2DPeerDirectory::profileArrived(
    const std::shared_ptr<D2DNetService>& entry, const QByteArray& answer) {
    const QJsonDocument json = QJsonDocument::fromJson(answer);
    if (!json.isObject()) {
        return Profile::Refused;
    }
    if (json.object().value(QStringLiteral("DeviceID")).toString() ==
        platform::DeviceFacts::uniqueIdentifier()) {
        forgetOwnService(entry);  // a device never lists itself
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
    return m_contestedDeviceIDs.contains(deviceID) ? Profile::Contested : Profile::Listed;
}

void D2DPeerDirectory::forgetOwnService(const std::shared_ptr<D2DNetService>& entry) {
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

std::shared_ptr<D2DNetService> D2DPeerDirectory::confirmedEntry(const QString& deviceID,
                                                                const QHostAddress& from) const {
    if (!D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID) ||
        m_contestedDeviceIDs.contains(deviceID)) {
        return nullptr;
    }
    auto& entries = const_cast<D2DPeerDirectory*>(this)->userinfos();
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
