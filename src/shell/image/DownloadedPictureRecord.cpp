#include "shell/image/DownloadedPictureRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <sys/stat.h>

#include <mutex>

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

// Where a file of a pack lies: the pack's path and the file's path inside it (empty for a pack
// that is a single file).
struct PackFile {
    QString pack;
    QString inside;
};

// The pack of the file at the canonical path `file`, in either downloads folder.
std::optional<PackFile> packOf(const QString& file) {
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
        return PackFile{root + QLatin1Char('/') + parts.at(0) + QLatin1Char('/') + parts.at(1),
                        parts.mid(2).join(u'/')};
    }
    return std::nullopt;
}

// The record of the pack at `packPath` as kept (empty when there is none or it cannot be read).
QJsonObject readRecord(const QString& packPath) {
    QFile record(DownloadedPictureRecord::recordPathOf(packPath));
    if (record.size() > kMaxRecordBytes || !record.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(record.read(kMaxRecordBytes)).object();
}

// Records are read, added to and written again by readers on any thread.
std::mutex& keeping() {
    static std::mutex mutex;
    return mutex;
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
    const std::optional<PackFile> place = packOf(file);
    if (!place) {
        return std::nullopt;
    }
    const std::optional<Entry> kept = fromJson(readRecord(place->pack).value(place->inside));
    const std::optional<Entry> now = stamp(file);
    if (!kept || !now || !kept->sameFileAs(*now)) {
        return std::nullopt;
    }
    return kept->size;
}

bool DownloadedPictureRecord::keep(const QString& path, const Entry& entry) {
    const std::optional<PackFile> place = packOf(QFileInfo(path).canonicalFilePath());
    // Pack names never start with a dot: a hidden one is an install's unpacking, not a pack.
    if (!place || QFileInfo(place->pack).fileName().startsWith(QLatin1Char('.')) ||
        entry.size.isEmpty()) {
        return false;
    }
    const std::lock_guard lock(keeping());
    const QJsonObject kept = readRecord(place->pack);
    Entries entries;
    for (auto file = kept.constBegin(); file != kept.constEnd(); ++file) {
        if (const std::optional<Entry> other = fromJson(file.value())) {
            entries.insert(file.key(), *other);
        }
    }
    entries.insert(place->inside, entry);
    return write(place->pack, entries);
}
