// One device of the device link and its user: this device's own record (UserType "0") or a peer
// it has talked to ("1"). DeviceID keys the record everywhere. A peer's record is built from the
// profile it sends; what a peer sends is bounded here: a DeviceID that is not 1 to 64 letters,
// digits and hyphens, that names one of the device link's own folders or that is this device's
// own identifier is refused (left empty), and texts are cut to kMaxPeerTextLength characters.
// Main thread only (a plain value: copy it freely).
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include "d2d/store/D2DGroupInfoDO.h"

class D2DUserInfoDO {
public:
    static constexpr int kMaxPeerTextLength = 64;
    static constexpr int kMaxDeviceIDLength = 64;

    // Empty texts, UserType "1", LastUpdateDate and LastConnectDate now, a new group.
    D2DUserInfoDO();
    // From a peer's profile answer: each text percent-decoded, DeviceID as sent when acceptable.
    static D2DUserInfoDO initWithDictionary(const QVariantMap& dictionary);

    // The declared properties with their values (Group included, absent values left out).
    QVariantMap properties_aps() const;

    // A device identifier a peer may use: [A-Za-z0-9-]{1,64}, not this device's own and not a
    // folder name of the device link ("WebRoot", "cache", "tmp", in any case).
    static bool isAcceptablePeerDeviceID(const QString& deviceID);

    QString DeviceID() const { return m_DeviceID; }
    void setDeviceID(const QString& value) { m_DeviceID = value; }
    QString UserName() const { return m_UserName; }
    void setUserName(const QString& value) { m_UserName = value; }
    QString UserIcon() const { return m_UserIcon; }
    void setUserIcon(const QString& value) { m_UserIcon = value; }
    const D2DGroupInfoDO& Group() const { return m_Group; }
    D2DGroupInfoDO& Group() { return m_Group; }
    void setGroup(const D2DGroupInfoDO& group) { m_Group = group; }
    QString DeviceType() const { return m_DeviceType; }
    void setDeviceType(const QString& value) { m_DeviceType = value; }
    QString UserType() const { return m_UserType; }
    void setUserType(const QString& value) { m_UserType = value; }
    QString UserSex() const { return m_UserSex; }
    void setUserSex(const QString& value) { m_UserSex = value; }
    QString LastUpdateDate() const { return m_LastUpdateDate; }
    void setLastUpdateDate(const QString& value) { m_LastUpdateDate = value; }
    QDateTime LastConnectDate() const { return m_LastConnectDate; }
    void setLastConnectDate(const QDateTime& value) { m_LastConnectDate = value; }

private:
    QString m_DeviceID;
    QString m_UserName;
    QString m_UserIcon;
    D2DGroupInfoDO m_Group;
    QString m_DeviceType;
    QString m_UserType;
    QString m_UserSex;
    QString m_LastUpdateDate;
    QDateTime m_LastConnectDate;
};
