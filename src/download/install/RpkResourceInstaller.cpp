#include "download/install/RpkResourceInstaller.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include "download/face/RpkDownloadUtil.h"
#include "download/install/RpkZipExtractor.h"
#include "download/store/DownloadItemDO.h"
#include "download/store/RpkInputCheck.h"
#include "platform/core/Log.h"
#include "shell/image/ImageFiles.h"

namespace {

RpkResourceInstaller::Result failed(const QString& why) {
    platform::log(QStringLiteral("Error: %1").arg(why));
    return {false, why};
}

// Puts the unpacked folder in place of `target` (an earlier copy goes).
bool replaceFolder(const QString& unpacked, const QString& target) {
    const QFileInfo existing(target);
    if (existing.isSymLink() || existing.isFile()) {
        if (!QFile::remove(target)) {
            return false;
        }
    } else if (existing.isDir() && !QDir(target).removeRecursively()) {
        return false;
    }
    return QDir().rename(unpacked, target);
}

bool startsAsPicture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray head = file.peek(8);
    if (head.startsWith("\x89PNG") || head.startsWith("\xFF\xD8")) {
        return true;
    }
    // The readers of a pack's pictures go by the first bytes, so a file that any image reader
    // of this machine (a plugin installed later included) takes for a picture is one, whatever
    // its name.
    return !QImageReader::imageFormat(&file).isEmpty();
}

// A pack's pictures came from another host. Whatever could be read as one (a name that ends as
// any picture format's does, or first bytes an image reader knows) must be a PNG or JPEG that the
// picture gate passes at a pack picture's bounds; the first that is not is named. The readers
// check each picture again when they decode it; refusing here keeps it off the disk.
std::optional<QString> refusedPicture(const QString& folder) {
    static const QList<QByteArray> kPictureSuffixes = [] {
        QList<QByteArray> suffixes = QImageReader::supportedImageFormats();
        suffixes << "png"
                 << "jpg"
                 << "jpeg";
        return suffixes;
    }();
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QByteArray suffix = QFileInfo(path).suffix().toLower().toUtf8();
        if (!kPictureSuffixes.contains(suffix) && !startsAsPicture(path)) {
            continue;
        }
        const std::optional<QSize> size = downloadedPictureSize(path);
        if (!size || !isWithinDownloadedBounds(*size)) {
            return QDir(folder).relativeFilePath(path);
        }
    }
    return std::nullopt;
}

}  // namespace

QString RpkResourceInstaller::recordedPath(const DownloadItemDO& item) {
    const QString name =
        item.isZipPack() ? item.resId() : QStringLiteral("%1.png").arg(item.resId());
    return QStringLiteral("/downloads/%1/%2").arg(item.restype(), name);
}

RpkResourceInstaller::Result RpkResourceInstaller::installDownloadedItem(DownloadItemDO& item,
                                                                         const QByteArray& body) {
    if (!RpkInputCheck::isSafeName(item.resId()) || !RpkInputCheck::isSafeName(item.restype())) {
        return failed(QStringLiteral("refused resource id or type %1 / %2")
                          .arg(item.resId().left(80), item.restype().left(80)));
    }
    const QString folder = QStringLiteral("/downloads/%1").arg(item.restype());
    if (!item.isZipPack()) {
        const QString name = QStringLiteral("%1.png").arg(item.resId());
        const std::optional<QSize> size = downloadedPictureSize(body);
        if (!size || !isWithinDownloadedBounds(*size)) {
            return failed(
                QStringLiteral("refused %1: not a PNG or JPEG picture within bounds").arg(name));
        }
        if (!RpkDownloadUtil::saveDataIntoFileAtPath(body, name, folder)) {
            return failed(QStringLiteral("cannot store %1").arg(name));
        }
    } else {
        const QString name = QStringLiteral("%1.zip").arg(item.resId());
        const std::optional<QString> typeFolder =
            RpkDownloadUtil::confinedDownloadsFolder(item.restype());
        if (!typeFolder || !RpkDownloadUtil::saveDataIntoFileAtPath(body, name, folder)) {
            return failed(QStringLiteral("cannot store %1").arg(name));
        }
        const QString archive = *typeFolder + QLatin1Char('/') + name;
        // Hidden (ids never start with a dot) and removed with everything in it unless kept.
        QTemporaryDir unpacked(*typeFolder +
                               QStringLiteral("/.%1.unpack-XXXXXX").arg(item.resId()));
        if (!unpacked.isValid()) {
            QFile::remove(archive);
            return failed(QStringLiteral("cannot make a folder to unpack %1").arg(name));
        }
        const RpkZipExtractor::Result result =
            RpkZipExtractor::unpackFile(archive, unpacked.path());
        if (!result.ok) {
            QFile::remove(archive);
            return failed(QStringLiteral("cannot unpack %1: %2").arg(name, result.error));
        }
        if (const std::optional<QString> refused = refusedPicture(unpacked.path())) {
            QFile::remove(archive);
            return failed(
                QStringLiteral("refused %1: %2 is not a PNG or JPEG picture within bounds")
                    .arg(name, refused->left(200)));
        }
        const QString target = *typeFolder + QLatin1Char('/') + item.resId();
        if (!replaceFolder(unpacked.path(), target)) {
            QFile::remove(archive);
            return failed(QStringLiteral("cannot put %1 in place").arg(item.resId()));
        }
        unpacked.setAutoRemove(false);
    }
    item.setPath(recordedPath(item));
    if (!RpkDownloadUtil::saveDownloadedItem(item)) {
        item.setPath(QString());
        return failed(QStringLiteral("cannot record %1 in the resource index").arg(item.resId()));
    }
    return {true, QString()};
}
