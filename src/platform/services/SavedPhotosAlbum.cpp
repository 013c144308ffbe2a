#include "platform/services/SavedPhotosAlbum.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStandardPaths>

namespace platform {
namespace {

// Names tried for one second's pictures before giving up ("..._1234.jpg" and so on).
constexpr int kMaxNameAttempts = 1000;

}  // namespace

QString SavedPhotosAlbum::libraryPath() {
    const QString configured = qEnvironmentVariable(kLibraryVariable.data());
    if (!configured.isEmpty()) {
        return QDir::cleanPath(configured);
    }
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString SavedPhotosAlbum::folderPath() {
    return QDir(libraryPath()).filePath(kFolderName);
}

SavedPhotosAlbum::SaveResult SavedPhotosAlbum::saveImage(const QImage& image, int quality) {
    SaveResult result;
    if (image.isNull()) {
        result.error = QStringLiteral("there is no picture to save");
        return result;
    }
    const QString folder = folderPath();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) {
            result.error = QStringLiteral("cannot create the folder %1").arg(folder);
            return result;
        }
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString stem = QStringLiteral("IMG_%1").arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const QString name = attempt == 0 ? stem + QStringLiteral(".jpg")
                                          : QStringLiteral("%1_%2.jpg").arg(stem).arg(attempt);
        QFile file(QDir(folder).filePath(name));
        // NewOnly claims the name: a file another saver made meanwhile is never written over.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            if (file.exists()) {
                continue;
            }
            result.error =
                QStringLiteral("cannot create %1: %2").arg(file.fileName(), file.errorString());
            return result;
        }
        QImageWriter writer(&file, "jpg");
        writer.setQuality(quality);
        const bool written = writer.write(image) && file.flush();
        file.close();
        if (!written || file.error() != QFileDevice::NoError) {
            result.error = QStringLiteral("cannot write %1: %2")
                               .arg(file.fileName(), writer.error() != QImageWriter::UnknownError
                                                         ? writer.errorString()
                                                         : file.errorString());
            file.remove();
            return result;
        }
        result.saved = true;
        result.path = file.fileName();
        return result;
    }
    result.error = QStringLiteral("no free file name in %1").arg(folder);
    return result;
}

}  // namespace platform
