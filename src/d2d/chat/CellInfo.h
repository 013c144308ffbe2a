// One chat row's model: the message's data and, once fillInfo has run, the layout of its
// bubble. A plain value. Main thread only.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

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
    bool fromSelf = true;
    qint32 messageID = 0;
    bool configured = false;
    QRectF imageFrame;
    // The peer answered busy or refused the message.
    bool notDelivered = false;
};
