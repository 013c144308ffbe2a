// One chat row's model: the message's data and, once fillInfo has run, the layout of its
// bubble. A plain value. Main thread only.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

class D2DMessageInfoDO;
class D2DPicInfoDO;

class CellInfo {
public:
    QRectF labelFrame;
    QRectF bubbleFrame;
    QRectF frame;
    QRectF avatarFrame;
    QList<QRectF> imageFrames;
    QString text;
    QString buddyName;
    QString gender;
    int numberOfImagesToReceive = 0;
    QList<std::shared_ptr<D2DPicInfoDO>> receivedImageInfoArray;
    // The message shown. Its pictures point back at it without holding it, and only through it
    // know whether this device sent them, which says where their icon and preview files are: the
    // row keeps it for as long as it shows them.
    std::shared_ptr<D2DMessageInfoDO> message;
    bool fromSelf = true;
    qint32 messageID = 0;
    bool configured = false;
    QRectF imageFrame;
    // The peer answered busy or refused the message.
    bool notDelivered = false;
};
