// The device link's front to its database: forwards to D2DDBService and adds this device's own
// user record, its dictionary form for peers and the transactional message insert. Stateless:
// make one wherever it is needed. Main thread only.
#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "d2d/store/D2DDBService.h"

class D2DLogicService {
public:
    [[nodiscard]] bool insertUserInfo(const D2DUserInfoDO& user);
    [[nodiscard]] bool updateUserInfo(const D2DUserInfoDO& user);
    std::shared_ptr<D2DUserInfoDO> getUserInfoByDeviceID(const QString& deviceID);
    std::optional<D2DDBService::UserList> getOtherUserList();
    int messageCountWithUser(const QString& deviceID);
    std::optional<D2DDBService::MessageList> getMessageListWithUserFromListSize(
        const QString& deviceID, int from, int listSize);
    std::shared_ptr<D2DMessageInfoDO> getMessageInfoByMessageID(qint32 messageID);
    std::shared_ptr<D2DMessageInfoDO> getMessageInfoByRecievedMessageID(qint32 messageID);
    qint32 getMaxMessageID();
    [[nodiscard]] bool insertPicInfo(const D2DPicInfoDO& picture);
    [[nodiscard]] bool updatePicInfo(const D2DPicInfoDO& picture);
    qint32 getMaxPicID();

    // The stored record of this device; made (UserType "0", the device's name, model and
    // identifier) and stored on first use.
    std::shared_ptr<D2DUserInfoDO> getSelfUserInfo();
    // The own record as peers receive it: every non-empty text property, percent-encoded, under
    // its name (Group and LastConnectDate are never sent).
    QVariantMap getSelfUserInfoDictionary();
    // Stores the message and, for a picture message, its pictures in one transaction, assigning
    // MessageID and each PicID; nothing is stored when any insert fails.
    [[nodiscard]] bool insertMessage(D2DMessageInfoDO& message);
};
