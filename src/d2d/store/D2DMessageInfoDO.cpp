/*
 * Builds chat messages either blank or from a received message's parameters. Whenever pictures are
 * set or added, it keeps each picture's back-reference to its message in step. Both factories hand
 * out a std::shared_ptr, which shared_from_this in setPics and addPic depends on.
 */
#include "d2d/store/D2DMessageInfoDO.h"

#include "d2d/store/D2DDBService.h"
#include "d2d/store/D2DDate.h"
#include "d2d/store/D2DPicInfoDO.h"

// Sender and receiver start as blank records rather than null, so their fields can be read until
// they are replaced.
D2DMessageInfoDO::D2DMessageInfoDO()
    : m_MessageSender(std::make_shared<D2DUserInfoDO>()),
      m_MessageReciever(std::make_shared<D2DUserInfoDO>()),
      m_MessageDate(D2DDate::formatToLongDate(QDateTime::currentDateTime())) {}

std::shared_ptr<D2DMessageInfoDO> D2DMessageInfoDO::init() {
    // Uses new instead of std::make_shared because the constructor is private.
    return std::shared_ptr<D2DMessageInfoDO>(new D2DMessageInfoDO());
}

std::shared_ptr<D2DMessageInfoDO> D2DMessageInfoDO::initWithDictionary(
    const QVariantMap& parameters) {
    auto message = init();
    message->m_MessageDate = parameters.value(QStringLiteral("MessageDate")).toString();
    // A non-numeric MessageID becomes 0; the sender's number fills both IDs.
    const qint32 messageID = parameters.value(QStringLiteral("MessageID")).toString().toInt();
    message->m_MessageID = messageID;
    message->m_RecievedMessageID = messageID;
    message->m_MessageText = parameters.value(QStringLiteral("MessageText")).toString();
    message->m_MessageType = parameters.value(QStringLiteral("MessageType")).toString().toInt();
    const QString deviceID = parameters.value(QStringLiteral("DeviceID")).toString();
    message->m_DeviceID = deviceID;
    // Null for an unacceptable DeviceID, so a refused identifier never reaches the database
    // lookup.
    message->m_MessageSender =
        D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID)
            ? D2DDBService::sharedD2DDBService().getUserInfoByDeviceID(deviceID)
            : nullptr;
    const QStringList items = parameters.value(QStringLiteral("pics"))
                                  .toString()
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        auto pic = D2DPicInfoDO::init();
        pic->setPicUrl(item);
        message->addPic(pic);
    }
    return message;
}

void D2DMessageInfoDO::setPics(const PicList& pics) {
    m_pics = pics;
    for (const auto& pic : m_pics) {
        pic->setMessageInfo(shared_from_this());
    }
}

void D2DMessageInfoDO::addPic(const std::shared_ptr<D2DPicInfoDO>& pic) {
    pic->setMessageInfo(shared_from_this());
    m_pics.append(pic);
}
