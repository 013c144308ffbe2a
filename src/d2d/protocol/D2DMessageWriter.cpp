#include "d2d/protocol/D2DMessageWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include "d2d/D2DNames.h"
#include "d2d/protocol/D2DPeerDirectory.h"
#include "d2d/store/D2DFileService.h"
#include "d2d/store/D2DLogicService.h"
#include "d2d/store/D2DPicInfoDO.h"
#include "d2d/store/D2DPictureRenditions.h"
#include "d2d/store/D2DUserInfoDO.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/OutsidePicture.h"

namespace {

// The pictures whose icon and preview wait for the pool or are being made. Main thread.
QSet<QString>& renditionsUnderWay() {
    static QSet<QString> pictures;
    return pictures;
}

// What asks the pool for renditions: the application until it quits. Renditions still waiting for
// a worker then are left (quitting waits only for those being made); the next start of the link
// makes them (remakeMissingRenditions). Main thread.
QObject* renditionAsker() {
    static QPointer<QObject> asker;
    if (!asker) {
        QCoreApplication* application = QCoreApplication::instance();
        asker = new QObject(application);
        QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                         [] { delete asker.data(); });
    }
    return asker;
}

// The icon and preview of a received picture, made on the pool of outside pictures (at most two
// decodes at a time, whatever a peer sends). They belong to the stored picture, not to `context`:
// they are made while the application runs; `context` only hears that they are there.
void createIcon(const std::shared_ptr<D2DPicInfoDO>& picture, QObject* context) {
    const QString big = picture->getBigImagePath();
    if (renditionsUnderWay().contains(big)) {
        return;
    }
    renditionsUnderWay().insert(big);
    const QString preview = picture->getPreviewImagePath();
    const QString icon = picture->getIconImagePath();
    platform::OutsidePicture::runOnWorker(
        renditionAsker(),
        [big, preview, icon] {
            static_cast<void>(D2DPictureRenditions::writePreviewAndIcon(big, preview, icon));
        },
        [big, picID = picture->PicID(), context = QPointer<QObject>(context)] {
            renditionsUnderWay().remove(big);
            if (!context) {
                return;
            }
            platform::NotificationCenter::defaultCenter().postNotificationName(
                d2dnames::kFinishCreatingIconNotice, nullptr, {{QStringLiteral("PicID"), picID}});
        });
}

// The received pictures under the store's folder that lack their icon or preview: each stored as
// <sender's device>/M<message>/P<picture>.jpg, its renditions beside it. Any thread.
QList<std::shared_ptr<D2DPicInfoDO>> picturesMissingRenditions(const QString& root) {
    static const QRegularExpression messageFolder(QStringLiteral("^M\\d{8}$"));
    static const QRegularExpression pictureFile(QStringLiteral("^P(\\d{8})\\.jpg$"));
    QList<std::shared_ptr<D2DPicInfoDO>> missing;
    const QDir store(root);
    for (const QString& sender : store.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!D2DUserInfoDO::isAcceptablePeerDeviceID(sender)) {
            continue;  // the upload folder, the web album's pages
        }
        const QDir senderFolder(store.filePath(sender));
        for (const QString& message : senderFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!messageFolder.match(message).hasMatch()) {
                continue;
            }
            const QDir folder(senderFolder.filePath(message));
            for (const QString& name : folder.entryList(QDir::Files)) {
                const QRegularExpressionMatch match = pictureFile.match(name);
                if (!match.hasMatch()) {
                    continue;
                }
                auto picture = D2DPicInfoDO::init();
                picture->setPicID(match.captured(1).toInt());
                picture->setPicUrl(QUrl::fromLocalFile(folder.filePath(name)).toString());
                if (!QFileInfo::exists(picture->getPreviewImagePath()) ||
                    !QFileInfo::exists(picture->getIconImagePath())) {
                    missing.append(picture);
                }
            }
        }
    }
    return missing;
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

void D2DMessageWriter::remakeMissingRenditions(QObject* context) {
    auto missing = std::make_shared<QList<std::shared_ptr<D2DPicInfoDO>>>();
    platform::OutsidePicture::runOnWorker(
        renditionAsker(),
        [missing, root = D2DFileService::rootPath()] {
            *missing = picturesMissingRenditions(root);
        },
        [missing, context = QPointer<QObject>(context)] {
            for (const auto& picture : std::as_const(*missing)) {
                createIcon(picture, context);
            }
        });
}

QString D2DMessageWriter::uploadFolderOf(const QString& deviceID) {
    if (!D2DUserInfoDO::isAcceptablePeerDeviceID(deviceID)) {
        return {};
    }
    return QFileInfo(D2DFileService::rootPath() + QStringLiteral("/tmp/") + deviceID)
        .canonicalFilePath();
}
