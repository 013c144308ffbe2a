/*
 * Keeps the peer model's entries honest about which device each one claims. A profile answer is
 * parsed, checked against this device's identifier and attached to its entry, which is listed only
 * while no other entry claims the same device. When an entry is removed, or its profile switches
 * to another device, a device that was disputed is listed for its remaining claimant.
 * confirmedEntry decides whether a request may be trusted. The static helpers decide whether and
 * how a peer's stored record is written through D2DLogicService.
 */
#include "d2d/protocol/D2DPeerDirectory.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include "d2d/store/D2DLogicService.h"
#include "platform/core/Log.h"
#include "platform/services/DeviceFacts.h"

D2DPeerDirectory::D2DPeerDirectory() {
    // A dispute lasts only while both claimants stay.
    QObject::connect(&m_model, &D2DPeerModel::entryRemoved, &m_model,
                     [this](const std::shared_ptr<D2DNetService>& gone) {
                         if (gone->userInfo()) {
                             listSoleClaimant(gone->userInfo()->DeviceID());
                         }
                     });
}

QString D2DPeerDirectory::hostAndPort(const platform::NetService& service) {
    return D2DPeerModel::hostAndPort(service);
}

D2DNetServiceList D2DPeerDirectory::claimantsOf(const QString& deviceID) const {
    D2DNetServiceList claimants;
    // Scans every resolved entry, listed or not, so a disputed pair is still found after both were
    // unlisted.
    for (const auto& entry : userinfos()) {
        if (entry->userInfo() && entry->userInfo()->DeviceID() == deviceID) {
            claimants.append(entry);
        }
    }
    return claimants;
}

void D2DPeerDirectory::listSoleClaimant(const QString& deviceID) {
    const D2DNetServiceList claimants = claimantsOf(deviceID);
    // An entry already shown is left alone, so the log line appears only when a dispute actually
    // ends.
    if (claimants.size() == 1 && !displayServices().contains(claimants.first())) {
        platform::log(QStringLiteral("Device %1 is claimed by one service again").arg(deviceID));
        m_model.listEntry(claimants.first());
    }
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
    // Checked on the raw JSON before parsing, since the parsed record's identifier comes back
    // empty for this device.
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
    // Read before setUserInfo overwrites it. Example: entries A and B both claim X, and A's
    // profile now names Y; X is left with B as its sole claimant, so B is listed.
    const QString earlier = entry->userInfo() ? entry->userInfo()->DeviceID() : QString();
    entry->setUserInfo(user);
    if (!earlier.isEmpty() && earlier != deviceID) {
        listSoleClaimant(earlier);  // the entry no longer claims that device
    }
    // Two services claiming one device: neither is believed while both are there.
    if (claimantsOf(deviceID).size() > 1) {
        m_model.unlistDevice(deviceID);
        platform::log(QStringLiteral("Device %1 is claimed by two services").arg(deviceID));
        return Profile::Contested;
    }
    m_model.listEntry(entry);
    return Profile::Listed;
}

std::shared_ptr<D2DNetService> D2DPeerDirectory::confirmedEntry(const QString& deviceID,
                                                                const QHostAddress& from) const {
    if (!D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID)) {
        return nullptr;
    }
    const D2DNetServiceList claimants = claimantsOf(deviceID);
    if (claimants.size() != 1) {
        return nullptr;  // nobody, or disputed
    }
    const auto& found = claimants.first();
    if (from.isNull()) {
        return found;
    }
    const auto& service = found->netService();
    if (!service) {
        return nullptr;
    }
    for (const QHostAddress& address : service->addresses()) {
        // TolerantConversion lets an IPv4 sender match the IPv4-mapped IPv6 form of the same
        // address, and the other way round.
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
    // A device with no stored record may be written. A stored record whose UserType is "0" is
    // never written from what a peer sent.
    return !stored || stored->UserType() != QLatin1String("0");
}

bool D2DPeerDirectory::saveConnectionHistoryWithUser(const std::shared_ptr<D2DUserInfoDO>& user) {
    if (!user || !mayWritePeerRecord(user->DeviceID())) {
        return false;
    }
    D2DLogicService logic;
    // An existing record is left untouched and still counts as success; only a new one is stamped
    // "1" and inserted.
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
    // The date is set on the caller's object even when the record ends up not being written.
    user->setLastConnectDate(QDateTime::currentDateTime());
    if (!mayWritePeerRecord(user->DeviceID())) {
        return;
    }
    D2DLogicService logic;
    // A peer not yet stored goes through saveConnectionHistoryWithUser, which stamps "1" and
    // inserts instead of updating.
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
