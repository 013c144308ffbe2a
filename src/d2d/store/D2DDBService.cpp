/*
 * Opens the device-link database on demand and maps user, message and picture rows to records.
 * Every read goes through executeQuery and the DBToDO converters, which skip missing, NULL or
 * empty-text columns. A message also pulls in its sender and receiver through
 * getUserInfoByDeviceID and its pictures through withPictures, so one message read issues up to
 * three more queries. The shared instance checks the file path again on every sharedD2DDBService
 * call.
 */
#include "d2d/store/D2DDBService.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include "d2d/store/D2DFileService.h"
#include "d2d/store/D2DSchema.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "shell/storage/BaseMgrService.h"

namespace {

// A column that is missing, NULL or empty text leaves the record's own value.
bool isEmptyAttribute(const QString& name, const QVariantMap& row) {
    const auto found = row.constFind(name);
    // An absent column and an SQL NULL both count as empty.
    if (found == row.constEnd() || found->isNull()) {
        return true;
    }
    // Only text can be empty this way: an integer 0 or a real 0.0 is kept.
    return found->typeId() == QMetaType::QString && found->toString().isEmpty();
}

// Splits the bundled schema into single statements. Text from "--" to the end of its line is cut,
// the rest is split at each ';', and blank pieces are dropped, so "a; -- x\n b;" gives "a" and
// "b". The split knows no quoting, so the schema's literals must hold neither ';' nor "--".
QStringList schemaStatements() {
    QString text = QString::fromUtf8(D2DSchema::kSql);
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    QStringList statements;
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        if (!piece.trimmed().isEmpty()) {
            statements.append(piece.trimmed());
        }
    }
    return statements;
}

}  // namespace

D2DDBService& D2DDBService::sharedD2DDBService() {
    static D2DDBService instance;
    // Runs on every access and returns at once when the path matches, so a closed connection or a
    // moved Documents folder is opened again here.
    instance.openIfNeeded();
    return instance;
}

QString D2DDBService::databasePath() {
    return D2DFileService::rootPath() + QStringLiteral("/d2d_db.sqlite");
}

void D2DDBService::openIfNeeded() {
    const QString path = databasePath();
    // A connection whose path differs, including a closed one, goes on to the open below.
    if (_connection.filePath() == path) {
        return;
    }
    if (!QFileInfo::exists(path)) {
        const QString seed = platform::Bundle::main().pathForResource(QStringLiteral("d2d_db"),
                                                                      QStringLiteral("sqlite"));
        // The seeding result is ignored: the open and the schema statements below run either way.
        static_cast<void>(BaseMgrService::seedDatabase(seed, path));
    }
    if (!_connection.open(path)) {
        return;  // logged; every statement now fails
    }
    // Owner read and write only, set on every open before any table is touched.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Harmless on a seeded file; on an empty one (the seed could not be copied) it makes the
    // tables, so the device link does not fail on every statement.
    for (const QString& statement : schemaStatements()) {
        // The first failing statement ends the open before write-ahead logging, and any tables
        // made so far stay.
        if (!_connection.executeNonQuery(statement)) {
            platform::log(QStringLiteral("Error: cannot make the device-link tables"));
            return;
        }
    }
    // Nothing else reads this file; else commits wait for the disk.
    static_cast<void>(_connection.switchToWriteAheadLog());
}

bool D2DDBService::insertUserInfo(const D2DUserInfoDO& user) {
    // The nine placeholders follow the column list in order, and GroupID comes from the nested
    // group record.
    return executeNonQuery(
        QStringLiteral("INSERT INTO d2d_userinfo(DeviceID, UserName, UserIcon, GroupID, "
                       "DeviceType, UserType, UserSex, LastUpdateDate, LastConnectDate) "
                       "VALUES(?,?,?,?,?,?,?,?,?)"),
        user.DeviceID(), user.UserName(), user.UserIcon(), user.Group().GroupID(),
        user.DeviceType(), user.UserType(), user.UserSex(), user.LastUpdateDate(),
        user.LastConnectDate());
}

bool D2DDBService::updateUserInfo(const D2DUserInfoDO& user) {
    // DeviceID is bound last because it feeds the WHERE, so this never changes a stored DeviceID.
    return executeNonQuery(
        QStringLiteral("UPDATE d2d_userinfo SET UserName=?, UserIcon=?, GroupID=?, DeviceType=?, "
                       "UserType=?, UserSex=?, LastUpdateDate=?, LastConnectDate = ? WHERE "
                       "DeviceID=?"),
        user.UserName(), user.UserIcon(), user.Group().GroupID(), user.DeviceType(),
        user.UserType(), user.UserSex(), user.LastUpdateDate(), user.LastConnectDate(),
        user.DeviceID());
}

std::shared_ptr<D2DUserInfoDO> D2DDBService::getUserInfoByDeviceID(const QString& deviceID) {
    // A null text skips the query, but an empty non-null text is still looked up.
    if (deviceID.isNull()) {
        return nullptr;
    }
    const auto rows =
        executeQuery(QStringLiteral("SELECT * FROM d2d_userinfo WHERE DeviceID = ?"), deviceID);
    if (!rows || rows->isEmpty()) {
        return nullptr;
    }
    // Only the first row is used if several share the DeviceID.
    return userInfoDBToDO(rows->first());
}

std::optional<D2DDBService::UserList> D2DDBService::getOtherUserList() {
    const auto rows = executeQuery(QStringLiteral(
        "SELECT * FROM d2d_userinfo WHERE UserType = 1 ORDER BY LastConnectDate DESC"));
    // A failed query and an empty result both answer nullopt.
    if (!rows || rows->isEmpty()) {
        return std::nullopt;
    }
    UserList users;
    for (const QVariantMap& row : *rows) {
        users.append(userInfoDBToDO(row));
    }
    return users;
}

bool D2DDBService::insertMessage(D2DMessageInfoDO& message) {
    // With no stored message, maxOf gives 0, so the first message gets ID 1.
    message.setMessageID(getMaxMessageID() + 1);
    const auto sender = message.MessageSender();
    const auto reciever = message.MessageReciever();
    // A missing sender or receiver binds NULL, not an empty text.
    return executeNonQuery(
        QStringLiteral("INSERT INTO d2d_messageinfo(MessageType, SenderDeviceID, "
                       "RecieverDeviceID, MessageText, MessageDate, RecievedMessageID) "
                       "VALUES(?,?,?,?,?,?)"),
        message.MessageType(), sender ? QVariant(sender->DeviceID()) : QVariant(),
        reciever ? QVariant(reciever->DeviceID()) : QVariant(), message.MessageText(),
        message.MessageDate(), message.RecievedMessageID());
}

qint32 D2DDBService::maxOf(const QString& sql) {
    const auto rows = executeQuery(sql);
    // A failed query, no row, or a row without columns counts as 0.
    if (!rows || rows->isEmpty() || rows->first().isEmpty()) {
        return 0;
    }
    const QVariant value = rows->first().first();
    // max() over an empty table returns one NULL value, which also counts as 0.
    return value.isNull() ? 0 : value.toInt();
}

qint32 D2DDBService::getMaxMessageID() {
    return maxOf(QStringLiteral("SELECT max(MessageID) FROM d2d_messageinfo"));
}

std::shared_ptr<D2DMessageInfoDO> D2DDBService::getMessageInfoByMessageID(qint32 messageID) {
    const auto rows = executeQuery(
        QStringLiteral("SELECT * FROM d2d_messageinfo WHERE MessageID = ?"), messageID);
    if (!rows || rows->isEmpty()) {
        return nullptr;
    }
    // The record comes back with its sender, receiver and pictures loaded.
    return withPictures(messageInfoDBToDO(rows->first()));
}

std::shared_ptr<D2DMessageInfoDO> D2DDBService::getMessageInfoByRecievedMessageID(
    qint32 messageID) {
    const auto rows = executeQuery(
        QStringLiteral("SELECT * FROM d2d_messageinfo WHERE RecievedMessageID = ?"), messageID);
    if (!rows || rows->isEmpty()) {
        return nullptr;
    }
    return withPictures(messageInfoDBToDO(rows->first()));
}

int D2DDBService::messageCountWithUser(const QString& deviceID) {
    // A null text answers 0 without a query.
    if (deviceID.isNull()) {
        return 0;
    }
    const auto rows = executeQuery(QStringLiteral("SELECT count(*) FROM d2d_messageinfo WHERE "
                                                  "(SenderDeviceID = ? OR RecieverDeviceID = ?)"),
                                   deviceID, deviceID);
    // count(*) gives one row even with no match, so this guards only a failed query. The OR counts
    // a message between the device and itself once.
    if (!rows || rows->isEmpty() || rows->first().isEmpty()) {
        return 0;
    }
    return rows->first().first().toInt();
}

std::optional<D2DDBService::MessageList> D2DDBService::getMessageListWithUserFromListSize(
    const QString& deviceID, int from, int listSize) {
    if (deviceID.isNull()) {
        return std::nullopt;
    }
    // "LIMIT ?,?" takes the offset first, then the count. With IDs 1 to 50, from 20 and listSize
    // 10, the query takes 30 down to 21, and the reverse below returns 21 to 30.
    const auto rows =
        executeQuery(QStringLiteral("SELECT * FROM d2d_messageinfo WHERE (SenderDeviceID = ? OR "
                                    "RecieverDeviceID = ?)  ORDER BY MessageID DESC LIMIT ?,?"),
                     deviceID, deviceID, from, listSize);
    MessageList messages;
    // A failed query answers an empty list, while only a null deviceID answers nullopt.
    if (!rows) {
        return messages;
    }
    for (const QVariantMap& row : *rows) {
        messages.append(withPictures(messageInfoDBToDO(row)));
    }
    std::reverse(messages.begin(), messages.end());
    return messages;
}

bool D2DDBService::insertPicInfo(const D2DPicInfoDO& picture) {
    const auto message = picture.messageInfo();
    // A picture without a message binds NULL as its MessageID, and PicID is not bound.
    return executeNonQuery(
        QStringLiteral("INSERT INTO d2d_picinfo(MessageID, PicUrl, RecievedPicID) VALUES(?,?,?)"),
        message ? QVariant(message->MessageID()) : QVariant(), picture.PicUrl(),
        picture.RecievedPicID());
}

bool D2DDBService::updatePicInfo(const D2DPicInfoDO& picture) {
    const auto message = picture.messageInfo();
    // PicID is bound last because it feeds the WHERE.
    return executeNonQuery(
        QStringLiteral("UPDATE d2d_picinfo set PicUrl = ?, MessageID = ?, RecievedPicID = ? "
                       "WHERE PicID = ?"),
        picture.PicUrl(), message ? QVariant(message->MessageID()) : QVariant(),
        picture.RecievedPicID(), picture.PicID());
}

qint32 D2DDBService::getMaxPicID() {
    return maxOf(QStringLiteral("SELECT max(PicID) FROM d2d_picinfo"));
}

std::optional<D2DDBService::PicList> D2DDBService::getPicInfoListOfMessage(
    const std::shared_ptr<D2DMessageInfoDO>& message) {
    // Without a message, no query runs.
    if (!message) {
        return std::nullopt;
    }
    const auto rows = executeQuery(
        QStringLiteral("SELECT * FROM d2d_picinfo WHERE MessageID = ?  ORDER BY PicID ASC"),
        message->MessageID());
    if (!rows || rows->isEmpty()) {
        return std::nullopt;
    }
    PicList pictures;
    for (const QVariantMap& row : *rows) {
        auto picture = picInfoDBToDO(row);
        // Each picture points at the caller's message object, not at a message loaded again.
        picture->setMessageInfo(message);
        pictures.append(picture);
    }
    return pictures;
}

std::shared_ptr<D2DUserInfoDO> D2DDBService::userInfoDBToDO(const QVariantMap& row) const {
    auto user = std::make_shared<D2DUserInfoDO>();
    // Calls a text setter only for a non-empty column, otherwise leaving the record's default.
    // UserType and LastUpdateDate are read as text this way.
    const auto text = [&row](const char* name, void (D2DUserInfoDO::*set)(const QString&),
                             D2DUserInfoDO& target) {
        if (!isEmptyAttribute(QLatin1String(name), row)) {
            (target.*set)(row.value(QLatin1String(name)).toString());
        }
    };
    text("DeviceID", &D2DUserInfoDO::setDeviceID, *user);
    text("UserName", &D2DUserInfoDO::setUserName, *user);
    text("UserIcon", &D2DUserInfoDO::setUserIcon, *user);
    text("DeviceType", &D2DUserInfoDO::setDeviceType, *user);
    text("UserType", &D2DUserInfoDO::setUserType, *user);
    text("UserSex", &D2DUserInfoDO::setUserSex, *user);
    text("LastUpdateDate", &D2DUserInfoDO::setLastUpdateDate, *user);
    if (!isEmptyAttribute(QStringLiteral("GroupID"), row)) {
        // toInt gives 0 for a value that is not a number.
        user->Group().setGroupID(row.value(QStringLiteral("GroupID")).toInt());
    }
    if (!isEmptyAttribute(QStringLiteral("LastConnectDate"), row)) {
        // The column is read as seconds since the epoch with the fraction kept, so 1.5 becomes
        // 1500 milliseconds.
        const double seconds = row.value(QStringLiteral("LastConnectDate")).toDouble();
        user->setLastConnectDate(QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0)));
    }
    return user;
}

// Not const, because it looks up the sender and receiver through getUserInfoByDeviceID.
std::shared_ptr<D2DMessageInfoDO> D2DDBService::messageInfoDBToDO(const QVariantMap& row) {
    auto message = D2DMessageInfoDO::init();
    // Answers nullopt for an empty column, so the setter is skipped instead of being handed the 0
    // that toInt would give.
    const auto integer = [&row](const char* name) -> std::optional<qint32> {
        if (isEmptyAttribute(QLatin1String(name), row)) {
            return std::nullopt;
        }
        return row.value(QLatin1String(name)).toInt();
    };
    if (const auto id = integer("MessageID")) {
        message->setMessageID(*id);
    }
    if (const auto type = integer("MessageType")) {
        message->setMessageType(*type);
    }
    if (const auto id = integer("RecievedMessageID")) {
        message->setRecievedMessageID(*id);
    }
    if (!isEmptyAttribute(QStringLiteral("MessageText"), row)) {
        message->setMessageText(row.value(QStringLiteral("MessageText")).toString());
    }
    if (!isEmptyAttribute(QStringLiteral("MessageDate"), row)) {
        message->setMessageDate(row.value(QStringLiteral("MessageDate")).toString());
    }
    // A sender ID with no row in d2d_userinfo sets a null sender.
    if (!isEmptyAttribute(QStringLiteral("SenderDeviceID"), row)) {
        message->setMessageSender(
            getUserInfoByDeviceID(row.value(QStringLiteral("SenderDeviceID")).toString()));
    }
    if (!isEmptyAttribute(QStringLiteral("RecieverDeviceID"), row)) {
        message->setMessageReciever(
            getUserInfoByDeviceID(row.value(QStringLiteral("RecieverDeviceID")).toString()));
    }
    return message;
}

std::shared_ptr<D2DPicInfoDO> D2DDBService::picInfoDBToDO(const QVariantMap& row) const {
    auto picture = D2DPicInfoDO::init();
    if (!isEmptyAttribute(QStringLiteral("PicID"), row)) {
        picture->setPicID(row.value(QStringLiteral("PicID")).toInt());
    }
    if (!isEmptyAttribute(QStringLiteral("PicUrl"), row)) {
        picture->setPicUrl(row.value(QStringLiteral("PicUrl")).toString());
    }
    if (!isEmptyAttribute(QStringLiteral("RecievedPicID"), row)) {
        picture->setRecievedPicID(row.value(QStringLiteral("RecievedPicID")).toInt());
    }
    return picture;
}

std::shared_ptr<D2DMessageInfoDO> D2DDBService::withPictures(
    std::shared_ptr<D2DMessageInfoDO> message) {
    // Without pictures, the message keeps whatever list init gave it.
    if (const auto pictures = getPicInfoListOfMessage(message)) {
        message->setPics(*pictures);
    }
    return message;
}
