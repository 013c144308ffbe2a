// One chat message of the device link, sent or received, with its pictures in order. A message
// owns its pictures; each picture refers back to it without owning it, so releasing the
// message's last holder releases both. Records are shared (std::shared_ptr): the database makes
// new ones for every row it reads, the chat screens keep lists of them. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

#include "d2d/store/D2DMessageInfoDODelegate.h"
#include "d2d/store/D2DNetService.h"
#include "d2d/store/D2DUserInfoDO.h"
#include "platform/core/DelegatePointer.h"

class D2DPicInfoDO;

class D2DMessageInfoDO : public std::enable_shared_from_this<D2DMessageInfoDO> {
public:
    using PicList = QList<std::shared_ptr<D2DPicInfoDO>>;

    // Blank sender and receiver, empty text, the current time as its date, no pictures.
    static std::shared_ptr<D2DMessageInfoDO> init();
    // From the (already percent-decoded) query parameters of a received text message: date,
    // identifiers, text and type as sent; the sender is the stored record of "DeviceID" (none
    // when there is no such record); one picture per non-empty item of "pics" split at ",".
    static std::shared_ptr<D2DMessageInfoDO> initWithDictionary(const QVariantMap& parameters);

    qint32 MessageID() const { return m_MessageID; }
    void setMessageID(qint32 value) { m_MessageID = value; }
    // 0 a text message, anything else a picture message.
    qint32 MessageType() const { return m_MessageType; }
    void setMessageType(qint32 value) { m_MessageType = value; }
    const std::shared_ptr<D2DUserInfoDO>& MessageSender() const { return m_MessageSender; }
    void setMessageSender(std::shared_ptr<D2DUserInfoDO> user) {
        m_MessageSender = std::move(user);
    }
    const std::shared_ptr<D2DUserInfoDO>& MessageReciever() const { return m_MessageReciever; }
    void setMessageReciever(std::shared_ptr<D2DUserInfoDO> user) {
        m_MessageReciever = std::move(user);
    }
    QString MessageText() const { return m_MessageText; }
    void setMessageText(const QString& value) { m_MessageText = value; }
    QString MessageDate() const { return m_MessageDate; }
    void setMessageDate(const QString& value) { m_MessageDate = value; }
    qint32 RecievedMessageID() const { return m_RecievedMessageID; }
    void setRecievedMessageID(qint32 value) { m_RecievedMessageID = value; }
    const PicList& pics() const { return m_pics; }
    void setPics(const PicList& pics);
    // Appends a picture and makes this message its message.
    void addPic(const std::shared_ptr<D2DPicInfoDO>& pic);
    QVariantMap responseInfo() const { return m_responseInfo; }
    void setResponseInfo(const QVariantMap& value) { m_responseInfo = value; }
    D2DMessageInfoDODelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(D2DMessageInfoDODelegate* delegate) { m_delegate.reset(delegate); }
    QString DeviceID() const { return m_DeviceID; }
    void setDeviceID(const QString& value) { m_DeviceID = value; }
    const std::shared_ptr<D2DNetService>& dService() const { return m_dService; }
    void setDService(std::shared_ptr<D2DNetService> service) { m_dService = std::move(service); }

private:
    D2DMessageInfoDO();

    qint32 m_MessageID = 0;
    qint32 m_MessageType = 0;
    std::shared_ptr<D2DUserInfoDO> m_MessageSender;
    std::shared_ptr<D2DUserInfoDO> m_MessageReciever;
    QString m_MessageText;
    QString m_MessageDate;
    qint32 m_RecievedMessageID = 0;
    PicList m_pics;
    QVariantMap m_responseInfo;
    platform::DelegatePointer<D2DMessageInfoDODelegate> m_delegate;
    QString m_DeviceID;
    std::shared_ptr<D2DNetService> m_dService;
};
