#include "platform/services/SavedPhotosAlbum.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Names tried for one second's pictures before giving up ("..._1234.jpg" and so on).
constexpr int kMaxNameAttempts = 1000;

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The picture as a JPEG file's bytes; empty when it cannot be encoded (`error` says why).
QByteArray encodedJpeg(const QImage& image, int quality, QString& error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    if (!writer.write(image)) {
        error = QStringLiteral("cannot encode the picture: %1").arg(writer.errorString());
        return {};
    }
    return bytes;
}

// A file of a folder that has no name until it is given one: the system drops it when the
// process ends before. Where the file system cannot make such files, isOpen() is false.
class UnnamedFile {
public:
    explicit UnnamedFile(const QString& folder)
        : m_descriptor(::open(QFile::encodeName(folder).constData(),
                              O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR)) {}
    ~UnnamedFile() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;

    bool isOpen() const { return m_descriptor >= 0; }

    // All of `data`, on the disk before the file has a name.
    bool write(const QByteArray& data) const {
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t written = ::write(m_descriptor, data.constData() + done,
                                            static_cast<std::size_t>(data.size() - done));
            if (written < 0 && errno != EINTR) {
                return false;
            }
            done += written > 0 ? written : 0;
        }
        return ::fsync(m_descriptor) == 0;
    }

    // Gives the file the name `path` unless a file has it already (errno EEXIST then).
    bool linkAs(const QString& path) const {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_descriptor);
        return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(path).constData(),
                        AT_SYMLINK_FOLLOW) == 0;
    }

private:
    int m_descriptor = -1;
};

enum class Naming { Named, Taken, Failed };

// Gives the whole picture in `pending` the name `path`.
Naming linkInPlace(const UnnamedFile& pending, const QString& path, QString& error) {
    if (pending.linkAs(path)) {
        return Naming::Named;
    }
    if (errno == EEXIST) {
        return Naming::Taken;
    }
    error = QStringLiteral("cannot save %1: %2").arg(path, errnoText());
    return Naming::Failed;
}

// Where unnamed files cannot be made: written under the new name it claims (a crash meanwhile
// leaves the picture cut short there).
Naming writeInPlace(const QString& path, const QByteArray& data, QString& error) {
    QFile file(path);
    // NewOnly claims the name: a file another saver made meanwhile is never written over.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (file.exists()) {
            return Naming::Taken;
        }
        error = QStringLiteral("cannot create %1: %2").arg(path, file.errorString());
        return Naming::Failed;
    }
    if (file.write(data) != data.size() || !file.flush()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        file.close();
        file.remove();
        return Naming::Failed;
    }
    return Naming::Named;
}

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
    const QByteArray jpeg = encodedJpeg(image, quality, result.error);
    if (jpeg.isEmpty()) {
        return result;
    }
    // The picture takes its name only once it is whole.
    const UnnamedFile pending(folder);
    if (pending.isOpen() && !pending.write(jpeg)) {
        result.error = QStringLiteral("cannot write a picture in %1: %2").arg(folder, errnoText());
        return result;
    }
    const QString stem = QStringLiteral("IMG_%1").arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const QString name = attempt == 0 ? stem + QStringLiteral(".jpg")
                                          : QStringLiteral("%1_%2.jpg").arg(stem).arg(attempt);
        const QString path = QDir(folder).filePath(name);
        const Naming naming = pending.isOpen() ? linkInPlace(pending, path, result.error)
                                               : writeInPlace(path, jpeg, result.error);
        if (naming == Naming::Named) {
            result.saved = true;
            result.path = path;
            return result;
        }
        if (naming == Naming::Failed) {
            return result;
        }
    }
    result.error = QStringLiteral("no free file name in %1").arg(folder);
    return result;
}

}  // namespace platform
