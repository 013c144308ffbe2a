#include "shell/image/DownloadedPictureRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <sys/stat.h>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "shell/storage/SandboxPaths.h"

namespace {

// A record of the largest pack the zip limits admit is a small fraction of this.
constexpr qint64 kMaxRecordBytes = 4 * 1024 * 1024;
const QLatin1String kRecordSuffix{".checked"};

QJsonArray toJson(const DownloadedPictureRecord::Entry& entry) {
    return {double(entry.bytes), QString::number(entry.modifiedNs), entry.size.width(),
            entry.size.height(), QString::number(entry.changedNs),  QString::number(entry.inode)};
}

std::optional<DownloadedPictureRecord::Entry> fromJson(const QJsonValue& value) {
    const QJsonArray array = value.toArray();
    if (array.size() != 6) {
        return std::nullopt;
    }
    bool timeRead = false;
    bool changeRead = false;
    bool inodeRead = false;
    DownloadedPictureRecord::Entry entry;
    entry.bytes = qint64(array.at(0).toDouble(-1));
    entry.modifiedNs = array.at(1).toString().toLongLong(&timeRead);
    entry.size = QSize(array.at(2).toInt(-1), array.at(3).toInt(-1));
    entry.changedNs = array.at(4).toString().toLongLong(&changeRead);
    entry.inode = array.at(5).toString().toULongLong(&inodeRead);
    if (!timeRead || !changeRead || !inodeRead || entry.bytes < 0 || entry.size.isEmpty()) {
        return std::nullopt;
    }
    return entry;
}

}  // namespace

QString DownloadedPictureRecord::recordPathOf(const QString& packPath) {
    const QFileInfo pack(packPath);
    return pack.path() + QStringLiteral("/.") + pack.fileName() + kRecordSuffix;
}

std::optional<DownloadedPictureRecord::Entry> DownloadedPictureRecord::stamp(const QString& path) {
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    Entry entry;
    entry.bytes = qint64(status.st_size);
    entry.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    entry.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    entry.inode = quint64(status.st_ino);
    return entry;
}

bool DownloadedPictureRecord::write(const QString& packPath, const Entries& entries) {
    QJsonObject files;
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        files.insert(entry.key(), toJson(entry.value()));
    }
    const QByteArray bytes = QJsonDocument(files).toJson(QJsonDocument::Compact);
    QSaveFile file(recordPathOf(packPath));
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        return false;
    }
    return true;
}

std::optional<QSize> DownloadedPictureRecord::recordedSize(const QString& path) {
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty()) {
        return std::nullopt;
    }
    for (const QString& base :
         {platform::Sandbox::documentsPath(), platform::Sandbox::cachesPath()}) {
        const QString root =
            QFileInfo(base + QLatin1Char('/') + SandboxPaths::kDownloadsFolder).canonicalFilePath();
        if (root.isEmpty() || !file.startsWith(root + QLatin1Char('/'))) {
            continue;
        }
        // <type>/<pack name>[/<path inside the pack>]
        const QStringList parts = file.mid(root.size() + 1).split(QLatin1Char('/'));
        if (parts.size() < 2) {
            return std::nullopt;
        }
        QFile record(
            recordPathOf(root + QLatin1Char('/') + parts.at(0) + QLatin1Char('/') + parts.at(1)));
        if (record.size() > kMaxRecordBytes || !record.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        const QJsonObject files = QJsonDocument::fromJson(record.read(kMaxRecordBytes)).object();
        const std::optional<Entry> kept = fromJson(files.value(parts.mid(2).join(u'/')));
        const std::optional<Entry> now = stamp(file);
        if (!kept || !now || !kept->sameFileAs(*now)) {
            return std::nullopt;
        }
        return kept->size;
    }
    return std::nullopt;
}
