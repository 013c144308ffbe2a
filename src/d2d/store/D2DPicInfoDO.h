// One picture of a device-link message: its stored identifier, the file URL of the picture on
// this device and the files derived from it (preview and icon), and where a received picture is
// kept. A picture refers back to its message without owning it (the message owns its pictures);
// a new picture has no message until one is set. Main thread only.
#pragma once

#include <QString>
#include <QUrl>

#include <memory>

#include "d2d/store/D2DMessageInfoDODelegate.h"
#include "d2d/store/D2DNetService.h"
#include "platform/core/DelegatePointer.h"

class D2DMessageInfoDO;

class D2DPicInfoDO {
public:
    static std::shared_ptr<D2DPicInfoDO> init();

    qint32 PicID() const { return m_PicID; }
    void setPicID(qint32 value) { m_PicID = value; }
    // A file URL text.
    QString PicUrl() const { return m_PicUrl; }
    void setPicUrl(const QString& value) { m_PicUrl = value; }
    std::shared_ptr<D2DMessageInfoDO> messageInfo() const { return m_messageInfo.lock(); }
    void setMessageInfo(const std::shared_ptr<D2DMessageInfoDO>& message) {
        m_messageInfo = message;
    }
    qint32 RecievedPicID() const { return m_RecievedPicID; }
    void setRecievedPicID(qint32 value) { m_RecievedPicID = value; }
    D2DMessageInfoDODelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(D2DMessageInfoDODelegate* delegate) { m_delegate.reset(delegate); }
    qint64 picBytes() const { return m_picBytes; }
    void setPicBytes(qint64 value) { m_picBytes = value; }
    qint64 recievedBytes() const { return m_recievedBytes; }
    void setRecievedBytes(qint64 value) { m_recievedBytes = value; }
    qint64 postedBytes() const { return m_postedBytes; }
    void setPostedBytes(qint64 value) { m_postedBytes = value; }
    const std::shared_ptr<D2DNetService>& dService() const { return m_dService; }
    void setDService(std::shared_ptr<D2DNetService> service) { m_dService = std::move(service); }

    // The file-system path of PicUrl.
    QString getBigImagePath() const;
    // For a picture this device sent from an album (its message's sender is this device):
    // "preview.jpg" / "icon.jpg" beside the album photo; otherwise the big image's path with
    // "_preview" / "_icon" before its extension.
    QString getPreviewImagePath() const;
    QString getIconImagePath() const;
    // Where a received picture is kept: D2D_Files/<sender's DeviceID>/M<MessageID, 8 digits>/
    // P<PicID, 8 digits>.jpg, with "temp_user" for a missing or unusable sender identifier,
    // "temp_message" without a message, and the current time (six decimals) without a PicID.
    // Both folders are created.
    QString localPicPath() const;
    // Whether the icon file exists.
    bool hasDownloadComplete() const;
    // None.
    QString tmpPicPath() const { return {}; }

private:
    D2DPicInfoDO() = default;
    QString derivedPath(const char* ownFileName, const char* suffix) const;

    qint32 m_PicID = 0;
    QString m_PicUrl;
    std::weak_ptr<D2DMessageInfoDO> m_messageInfo;
    qint32 m_RecievedPicID = 0;
    platform::DelegatePointer<D2DMessageInfoDODelegate> m_delegate;
    qint64 m_picBytes = 0;
    qint64 m_recievedBytes = 0;
    qint64 m_postedBytes = 0;
    std::shared_ptr<D2DNetService> m_dService;
};
