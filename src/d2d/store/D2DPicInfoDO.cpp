/*
 * Turns a picture's URL and its message into file paths: the picture itself, its preview and icon
 * beside it, and the folder where a received picture is stored. Paths depend on the message
 * through the weak back-reference, so a picture whose message is gone is treated as having none.
 */
#include "d2d/store/D2DPicInfoDO.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "d2d/store/D2DFileService.h"
#include "d2d/store/D2DMessageInfoDO.h"
#include "platform/services/DeviceFacts.h"

std::shared_ptr<D2DPicInfoDO> D2DPicInfoDO::init() {
    return std::shared_ptr<D2DPicInfoDO>(new D2DPicInfoDO());
}

QString D2DPicInfoDO::getBigImagePath() const {
    const QUrl url(m_PicUrl);
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

QString D2DPicInfoDO::derivedPath(const char* ownFileName, const char* suffix) const {
    const QString big = getBigImagePath();
    const auto message = messageInfo();
    const bool sentFromAlbum =
        message && message->MessageSender() &&
        message->MessageSender()->DeviceID() == platform::DeviceFacts::uniqueIdentifier();
    const QFileInfo info(big);
    if (sentFromAlbum) {
        return info.path() + QLatin1Char('/') + QLatin1String(ownFileName);
    }
    const QString suffixText = info.suffix();
    // "/d/a.jpg" with "_icon" becomes "/d/a_icon.jpg": the extension and its dot are cut off and
    // put back after the suffix.
    const QString stem = suffixText.isEmpty() ? big : big.left(big.size() - suffixText.size() - 1);
    return QStringLiteral("%1%2.%3").arg(stem, QLatin1String(suffix), suffixText);
}

QString D2DPicInfoDO::getPreviewImagePath() const {
    return derivedPath("preview.jpg", "_preview");
}

QString D2DPicInfoDO::getIconImagePath() const {
    return derivedPath("icon.jpg", "_icon");
}

QString D2DPicInfoDO::localPicPath() const {
    const auto message = messageInfo();
    QString userFolder = QStringLiteral("temp_user");
    if (message && message->MessageSender() &&
        D2DUserInfoDO::isAcceptablePeerDeviceID(message->MessageSender()->DeviceID())) {
        userFolder = message->MessageSender()->DeviceID();
    }
    // MessageID 12 gives "M00000012".
    const QString messageFolder =
        message ? QStringLiteral("M%1").arg(message->MessageID(), 8, 10, QLatin1Char('0'))
                : QStringLiteral("temp_message");
    const QString folder = D2DFileService::rootPath() + QLatin1Char('/') + userFolder +
                           QLatin1Char('/') + messageFolder;
    // The result is ignored; the path is returned even if the folder could not be made.
    static_cast<void>(D2DFileService().createDirectory(folder));
    const QString name =
        m_PicID > 0
            ? QStringLiteral("P%1.jpg").arg(m_PicID, 8, 10, QLatin1Char('0'))
            : QStringLiteral("%1.jpg").arg(QDateTime::currentMSecsSinceEpoch() / 1000.0, 0, 'f', 6);
    return folder + QLatin1Char('/') + name;
}

bool D2DPicInfoDO::hasDownloadComplete() const {
    // The icon is the last file written from a picture, so its existence stands for the whole set.
    return QFileInfo::exists(getIconImagePath());
}
