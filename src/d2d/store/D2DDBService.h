// Every statement of the device-link database ("d2d_db.sqlite" in D2D_Files): users, messages
// and pictures, and how rows become records. The process-wide instance opens the file on first
// use (and again after the connection was closed or the sandbox moved): a missing file is copied
// from the package; when that copy fails the file is made empty and the tables are made from the
// schema the program carries, so the device link keeps working.
//
// Keys are assigned by the database (largest key plus one); the inserts predict them the same
// way and write them into the record first. Reads answer none (nullptr / std::nullopt) as the
// statements say; failures are logged by the SQLite layer. Main thread only.
#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "d2d/store/D2DBaseMgrService.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "d2d/store/D2DUserInfoDO.h"

class D2DDBService : public D2DBaseMgrService {
public:
    using UserList = QList<std::shared_ptr<D2DUserInfoDO>>;
    using MessageList = QList<std::shared_ptr<D2DMessageInfoDO>>;
    using PicList = QList<std::shared_ptr<D2DPicInfoDO>>;

    static D2DDBService& sharedD2DDBService();
    // Documents/D2D_Files/d2d_db.sqlite.
    static QString databasePath();

    [[nodiscard]] bool insertUserInfo(const D2DUserInfoDO& user);
    [[nodiscard]] bool updateUserInfo(const D2DUserInfoDO& user);
    std::shared_ptr<D2DUserInfoDO> getUserInfoByDeviceID(const QString& deviceID);
    // Peers (UserType "1"), most recently connected first; none when there is none.
    std::optional<UserList> getOtherUserList();

    // Sets the message's MessageID to the largest stored one plus one, then inserts.
    [[nodiscard]] bool insertMessage(D2DMessageInfoDO& message);
    qint32 getMaxMessageID();
    std::shared_ptr<D2DMessageInfoDO> getMessageInfoByMessageID(qint32 messageID);
    std::shared_ptr<D2DMessageInfoDO> getMessageInfoByRecievedMessageID(qint32 messageID);
    int messageCountWithUser(const QString& deviceID);
    // The `listSize` newest messages exchanged with the device after skipping `from` newer
    // ones, returned oldest first; none when deviceID is none (a null text).
    std::optional<MessageList> getMessageListWithUserFromListSize(const QString& deviceID, int from,
                                                                  int listSize);

    [[nodiscard]] bool insertPicInfo(const D2DPicInfoDO& picture);
    [[nodiscard]] bool updatePicInfo(const D2DPicInfoDO& picture);
    qint32 getMaxPicID();
    // The message's pictures by PicID, each with `message` as its message; none when none.
    std::optional<PicList> getPicInfoListOfMessage(
        const std::shared_ptr<D2DMessageInfoDO>& message);

private:
    D2DDBService() = default;
    void openIfNeeded();

    std::shared_ptr<D2DUserInfoDO> userInfoDBToDO(const QVariantMap& row) const;
    std::shared_ptr<D2DMessageInfoDO> messageInfoDBToDO(const QVariantMap& row);
    std::shared_ptr<D2DPicInfoDO> picInfoDBToDO(const QVariantMap& row) const;
    std::shared_ptr<D2DMessageInfoDO> withPictures(std::shared_ptr<D2DMessageInfoDO> message);
    qint32 maxOf(const QString& sql);
};
