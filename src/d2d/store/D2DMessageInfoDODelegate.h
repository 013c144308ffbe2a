// What a chat message tells its screen about the transfer of the message and its pictures. Every
// method is optional (does nothing here). The download callbacks are never sent: no picture
// download is ever started.
#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

// Declared only, so the shared_ptr aliases below need no full types.
class D2DMessageInfoDO;
class D2DPicInfoDO;

class D2DMessageInfoDODelegate {
public:
    using Message = std::shared_ptr<D2DMessageInfoDO>;
    using Picture = std::shared_ptr<D2DPicInfoDO>;

    // Virtual, so a screen's subclass is destroyed entirely when it is deleted through this base.
    virtual ~D2DMessageInfoDODelegate() = default;

    // Progress for one picture of the message: bytes so far out of total bytes.
    virtual void picUploadByteWithTotalFromMessageFromPicInfo(qint64 bytes, qint64 total,
                                                              const Message& message,
                                                              const Picture& picture) {}
    // Called once per picture, with the picture first and its message second, unlike the progress
    // callbacks.
    virtual void picUploadFinishedFromMessage(const Picture& picture, const Message& message) {}
    virtual void picUploadFailedFromMessageWithError(const Picture& picture, const Message& message,
                                                     const QString& error) {}
    // The download callbacks mirror the upload ones in the same argument order.
    virtual void picDownloadedByteWithTotalFromMessageFromPicInfo(qint64 bytes, qint64 total,
                                                                  const Message& message,
                                                                  const Picture& picture) {}
    virtual void picDownloadFinishedFromMessage(const Picture& picture, const Message& message) {}
    virtual void picDownloadFailedFromMessageWithError(const Picture& picture,
                                                       const Message& message,
                                                       const QString& error) {}
    // response is the peer's answer to sending the message, as a map.
    virtual void messageSendDidRecieveResponseWithMessage(const QVariantMap& response,
                                                          const Message& message) {}
    // The failure counterpart: an error text in place of a response map.
    virtual void messageSendFailedRecieveResponseWithMessage(const QString& error,
                                                             const Message& message) {}
};
