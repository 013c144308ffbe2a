#include "d2d/protocol/D2DMessageWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include "d2d/D2DNames.h"
#include "d2d/protocol/D2DPeerDirectory.h"
#include "d2d/store/D2DFileService.h"
#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DPictureRenditions.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/OutsidePicture.h"

namespace {

// The icon and preview of a received picture, made on the pool of outside pictures (at most two
// decodes at a time, whatever a peer sends). They belong to the stored picture, not to `context`:
// they are made while the application runs; `context` only hears that they are there.
void createIcon(const std::shared_ptr<D2DPicInfoDO>& picture, QObject* context) {
    const QString big = picture->getBigImagePath();
    const QString preview = picture->getPreviewImagePath();
    const QString icon = picture->getIconImagePath();
    platform::OutsidePicture::runOnWorker(
        QCoreApplication::instance(),
        [big, preview, icon] {
            static_cast<void>(D2DPictureRenditions::writePreviewAndIcon(big, preview, icon));
        },
        [picture, context = QPointer<QObject>(context)] {
            if (!context) {
                return;
            }
            platform::NotificationCenter::defaultCenter().postNotificationName(
                d2dnames::kFinishCreatingIconNotice, nullptr,
                {{QStringLiteral("PicID"), picture->PicID()}});
        });
}

}  // namespace

bool D2DMessageWriter::storeSent(const Message& message,
                                 const std::shared_ptr<D2DNetService>& entry) {
    D2DLogicService logic;
    message->setMessageSender(logic.getSelfUserInfo());
    message->setMessageReciever(entry->userInfo());
    message->setDService(entry);
    message->setDeviceID(entry->userInfo()->DeviceID());
    if (!logic.insertMessage(*message)) {
        platform::log(QStringLiteral("Error: the message could not be stored"));
        return false;
    }
    D2DPeerDirectory::rememberPeer(entry->userInfo());
    return true;
}

bool D2DMessageWriter::storeReceived(const Message& message, QObject* context) {
    const auto& sender = message->MessageSender();
    if (!sender) {
        return false;
    }
    D2DPeerDirectory::rememberPeer(sender);
    D2DLogicService logic;
    const QString folder = uploadFolderOf(message->DeviceID());
    D2DMessageInfoDO::PicList kept;
    qint32 nextPicID = logic.getMaxPicID() + 1;
    for (const auto& picture : message->pics()) {
        if (picture->PicID() != 0) {
            kept.append(picture);
            continue;
        }
        const QString canonical = QFileInfo(picture->getBigImagePath()).canonicalFilePath();
        if (folder.isEmpty() || canonical.isEmpty() ||
            !canonical.startsWith(folder + QLatin1Char('/'))) {
            platform::log(QStringLiteral("Error: a picture outside the sender's upload folder"));
            continue;
        }
        picture->setPicID(nextPicID++);
        const QString target = picture->localPicPath();
        QFile::remove(target);
        if (!QFile::rename(canonical, target)) {
            platform::log(QStringLiteral("Error: cannot move %1").arg(canonical));
            QFile::remove(canonical);
            continue;
        }
        picture->setPicUrl(QUrl::fromLocalFile(target).toString());
        createIcon(picture, context);
        kept.append(picture);
    }
    message->setPics(kept);
    if (message->MessageType() != 0 && kept.isEmpty()) {
        return false;
    }
    if (!logic.insertMessage(*message)) {
        platform::log(QStringLiteral("Error: the received message could not be stored"));
        return false;
    }
    return true;
}

void D2DMessageWriter::dropUploads(const Message& message) {
    const QString folder = uploadFolderOf(message->DeviceID());
    for (const auto& picture : message->pics()) {
        const QString canonical = QFileInfo(picture->getBigImagePath()).canonicalFilePath();
        if (!folder.isEmpty() && canonical.startsWith(folder + QLatin1Char('/'))) {
            QFile::remove(canonical);
        }
    }
}

void D2DMessageWriter::removeStaleUploads() {
    // Pictures that waited for a verdict when the last run ended will never get one.
    const QString tmp = D2DFileService::rootPath() + QStringLiteral("/tmp");
    QDirIterator files(tmp, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile::remove(files.next());
    }
}

QString D2DMessageWriter::uploadFolderOf(const QString& deviceID) {
    if (!D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID)) {
        return {};
    }
    return QFileInfo(D2DFileService::rootPath() + QStringLiteral("/tmp/") + deviceID)
        .canonicalFilePath();
}
