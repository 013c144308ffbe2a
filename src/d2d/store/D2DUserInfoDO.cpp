/*
 * Builds and checks device-link user records. It makes a default record for this device, and a
 * peer's record from its percent-encoded profile with every text bounded. It also produces the
 * property map the record is sent from, and holds the identifier check that messages and picture
 * folders share.
 */
#include "d2d/store/D2DUserInfoDO.h"

#include <QRegularExpression>

#include "d2d/store/D2DDate.h"
#include "d2d/store/D2DURLUtil.h"
#include "platform/services/DeviceFacts.h"

namespace {

QString peerText(const QVariantMap& dictionary, const char* key) {
    // The text is cut after decoding, so the limit counts characters, not escapes: "%41" counts as
    // one.
    const QString text = D2DURLUtil::percentDecode(dictionary.value(QLatin1String(key)).toString());
    return text.left(D2DUserInfoDO::kMaxPeerTextLength);
}

}  // namespace

D2DUserInfoDO::D2DUserInfoDO()
    : m_UserType(QStringLiteral("1")),
      m_LastUpdateDate(D2DDate::formatToLongDate(QDateTime::currentDateTime())),
      m_LastConnectDate(QDateTime::currentDateTime()) {}

D2DUserInfoDO D2DUserInfoDO::initWithDictionary(const QVariantMap& dictionary) {
    D2DUserInfoDO user;
    const QString deviceID = dictionary.value(QStringLiteral("DeviceID")).toString();
    // DeviceID is not decoded; a "%" fails the pattern, so an encoded identifier is refused rather
    // than decoded.
    user.m_DeviceID = isAcceptablePeerDeviceID(deviceID) ? deviceID : QString();
    user.m_UserName = peerText(dictionary, "UserName");
    user.m_UserIcon = peerText(dictionary, "UserIcon");
    user.m_DeviceType = peerText(dictionary, "DeviceType");
    user.m_UserType = peerText(dictionary, "UserType");
    user.m_UserSex = peerText(dictionary, "UserSex");
    user.m_LastUpdateDate = peerText(dictionary, "LastUpdateDate");
    return user;
}

QVariantMap D2DUserInfoDO::properties_aps() const {
    QVariantMap properties{
        {QStringLiteral("DeviceID"), m_DeviceID},
        {QStringLiteral("UserName"), m_UserName},
        {QStringLiteral("UserIcon"), m_UserIcon},
        {QStringLiteral("Group"), QVariant::fromValue(m_Group.GroupID())},
        {QStringLiteral("DeviceType"), m_DeviceType},
        {QStringLiteral("UserType"), m_UserType},
        {QStringLiteral("UserSex"), m_UserSex},
        {QStringLiteral("LastUpdateDate"), m_LastUpdateDate},
    };
    if (m_LastConnectDate.isValid()) {
        // Left out when invalid, so an unset date never appears as a property.
        properties.insert(QStringLiteral("LastConnectDate"), m_LastConnectDate);
    }
    return properties;
}

bool D2DUserInfoDO::isAcceptablePeerDeviceID(const QString& deviceID) {
    // Compiled once; the anchors make the whole identifier match, so "ab/.." fails.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    if (!pattern.match(deviceID).hasMatch()) {
        return false;
    }
    for (const char* reserved : {"WebRoot", "cache", "tmp"}) {
        // Case-insensitive, so "TMP" or "Cache" is refused as well.
        if (deviceID.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    // The own identifier is refused in any letter case too, so a peer cannot pass as this device.
    return deviceID.compare(platform::DeviceFacts::uniqueIdentifier(), Qt::CaseInsensitive) != 0;
}
