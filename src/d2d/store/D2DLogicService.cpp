/*
 * Every query and plain store forwards to the process-wide D2DDBService reached through db(), and
 * only three methods add logic of their own. getSelfUserInfo looks up this device's record by its
 * unique identifier and stores a new one when there is none. getSelfUserInfoDictionary flattens
 * that record into text for sending. insertMessage numbers the message and its pictures from the
 * current maxima and writes them inside one SqlTransaction on the service's connection, committing
 * only when each insert succeeded.
 */
#include "d2d/store/D2DLogicService.h"

#include "d2d/store/D2DURLUtil.h"
#include "platform/services/DeviceFacts.h"
#include "shell/storage/SqlTransaction.h"

namespace {

// Each call returns the same shared service, so these methods keep no state of their own.
D2DDBService& db() {
    return D2DDBService::sharedD2DDBService();
}

}  // namespace

bool D2DLogicService::insertUserInfo(const D2DUserInfoDO& user) {
    return db().insertUserInfo(user);
}

bool D2DLogicService::updateUserInfo(const D2DUserInfoDO& user) {
    return db().updateUserInfo(user);
}

std::shared_ptr<D2DUserInfoDO> D2DLogicService::getUserInfoByDeviceID(const QString& deviceID) {
    return db().getUserInfoByDeviceID(deviceID);
}

std::optional<D2DDBService::UserList> D2DLogicService::getOtherUserList() {
    return db().getOtherUserList();
}

int D2DLogicService::messageCountWithUser(const QString& deviceID) {
    return db().messageCountWithUser(deviceID);
}

std::optional<D2DDBService::MessageList> D2DLogicService::getMessageListWithUserFromListSize(
    const QString& deviceID, int from, int listSize) {
    return db().getMessageListWithUserFromListSize(deviceID, from, listSize);
}

std::shared_ptr<D2DMessageInfoDO> D2DLogicService::getMessageInfoByMessageID(qint32 messageID) {
    return db().getMessageInfoByMessageID(messageID);
}

std::shared_ptr<D2DMessageInfoDO> D2DLogicService::getMessageInfoByRecievedMessageID(
    qint32 messageID) {
    return db().getMessageInfoByRecievedMessageID(messageID);
}

qint32 D2DLogicService::getMaxMessageID() {
    return db().getMaxMessageID();
}

bool D2DLogicService::insertPicInfo(const D2DPicInfoDO& picture) {
    return db().insertPicInfo(picture);
}

bool D2DLogicService::updatePicInfo(const D2DPicInfoDO& picture) {
    return db().updatePicInfo(picture);
}

qint32 D2DLogicService::getMaxPicID() {
    return db().getMaxPicID();
}

std::shared_ptr<D2DUserInfoDO> D2DLogicService::getSelfUserInfo() {
    const QString deviceID = platform::DeviceFacts::uniqueIdentifier();
    // A stored record wins, so a renamed device keeps the name and model saved on first use.
    if (auto stored = db().getUserInfoByDeviceID(deviceID)) {
        return stored;
    }
    auto user = std::make_shared<D2DUserInfoDO>();
    user->setUserType(QStringLiteral("0"));
    user->setUserName(platform::DeviceFacts::name());
    user->setDeviceType(platform::DeviceFacts::model());
    user->setDeviceID(deviceID);
    // The insert result is dropped: the caller still gets the fresh record, and after a failed
    // insert the next call builds and tries again.
    static_cast<void>(db().insertUserInfo(*user));
    return user;
}

QVariantMap D2DLogicService::getSelfUserInfoDictionary() {
    QVariantMap properties = getSelfUserInfo()->properties_aps();
    // Group is removed by name; LastConnectDate falls out below because it is a date, not text.
    properties.remove(QStringLiteral("Group"));
    QVariantMap dictionary;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // Only non-empty text survives, each percent-encoded: a UserName of "My Phone" goes out as
        // "My%20Phone".
        if (it->typeId() == QMetaType::QString && !it->toString().isEmpty()) {
            dictionary.insert(it.key(), D2DURLUtil::percentEncode(it->toString()));
        }
    }
    return dictionary;
}

bool D2DLogicService::insertMessage(D2DMessageInfoDO& message) {
    D2DDBService& service = db();
    // The ID is one past the stored maximum and is set before the transaction opens, so the
    // message keeps it even when false is returned.
    message.setMessageID(service.getMaxMessageID() + 1);
    SqlTransaction transaction(service.connection());
    // An inactive transaction or a failed message row ends the call before any picture is touched,
    // and the transaction is never committed.
    if (!transaction.isActive() || !service.insertMessage(message)) {
        return false;  // rolled back
    }
    if (message.MessageType() != 0) {
        for (const auto& picture : message.pics()) {
            // The maximum is read again for each picture, after the previous picture's insert, so
            // each picture takes the next number.
            picture->setPicID(service.getMaxPicID() + 1);
            // shared_from_this needs the message to be held by a std::shared_ptr, as init() makes
            // it; a message not owned that way fails here.
            picture->setMessageInfo(message.shared_from_this());
            if (!service.insertPicInfo(*picture)) {
                return false;
            }
        }
    }
    // The commit's result is the result of the whole insert.
    return transaction.commit();
}
