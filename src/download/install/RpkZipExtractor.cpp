/*
 * Unpacks in two passes over one minizip handle. scanEntries first walks the whole central
 * directory, checking the entry count, names, links, encryption and declared sizes, and records
 * where each entry sits. Only after that does extractEntry revisit each recorded position and
 * stream the entry into a file. unpackFile opens a path directly, while unpackData feeds minizip
 * from a QByteArray through read-only MemoryStream callbacks; both end in unpack, which owns the
 * handle. One Result travels through every entry, so its running byte count holds the total limit
 * across the whole pack and not per entry.
 */
#include "download/install/RpkZipExtractor.h"

#include <unzip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cstring>
#include <memory>
#include <vector>

#include "download/store/RpkInputCheck.h"

namespace {

// Owner-only permissions for files; folders below also need the owner's execute bit so they can be
// entered.
constexpr QFileDevice::Permissions kFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kFolderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// The name buffer in scanEntries holds this many bytes plus a terminating zero. A name that does
// not fit is refused rather than cut short.
constexpr qsizetype kMaxNameBytes = 1024;
// Allocated once in unpack and reused for every entry's copy loop.
constexpr int kCopyBufferBytes = 256 * 1024;
// The "made by" host of archives written on Unix, whose external attributes hold the file mode.
constexpr unsigned kUnixHost = 3;
// The file-type bits of a Unix mode; 0120000 is the symbolic-link type.
constexpr unsigned long kFileTypeMask = 0170000;
constexpr unsigned long kSymbolicLinkType = 0120000;
// Bit 0 of a ZIP entry's general-purpose flag marks an encrypted entry.
constexpr unsigned long kEncryptedFlag = 1;

// minizip reading from a byte array instead of a file.
struct MemoryStream {
    // Not owned. unpackData keeps the array and this stream on its stack for as long as minizip
    // uses them.
    const QByteArray* data = nullptr;
    ZPOS64_T position = 0;
};

// Only read mode is accepted. The stream itself is returned as the handle, so opaque and handle
// are the same object in the other callbacks, and each open starts again at offset 0.
voidpf ZCALLBACK memoryOpen(voidpf opaque, const void* /*filename*/, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
        return nullptr;
    }
    auto* stream = static_cast<MemoryStream*>(opaque);
    stream->position = 0;
    return stream;
}

// Copies what is left, up to `size`, and returns 0 at the end. Example: a 100-byte array at
// position 90 asked for 64 gives 10 bytes and moves to 100.
uLong ZCALLBACK memoryRead(voidpf /*opaque*/, voidpf handle, void* buffer, uLong size) {
    auto* stream = static_cast<MemoryStream*>(handle);
    const auto total = ZPOS64_T(stream->data->size());
    if (stream->position >= total) {
        return 0;
    }
    const uLong count = uLong(std::min<ZPOS64_T>(size, total - stream->position));
    std::memcpy(buffer, stream->data->constData() + stream->position, count);
    stream->position += count;
    return count;
}

// The archive is only read, so every write reports 0 bytes written.
uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK memoryTell(voidpf /*opaque*/, voidpf handle) {
    return static_cast<MemoryStream*>(handle)->position;
}

// Offsets are unsigned and the position is kept within 0 to the array size. Example: size 100,
// SEEK_CUR from 90 with offset 20 fails because 90 > 100 - 20, while SEEK_END with offset 0 lands
// on 100.
long ZCALLBACK memorySeek(voidpf /*opaque*/, voidpf handle, ZPOS64_T offset, int origin) {
    auto* stream = static_cast<MemoryStream*>(handle);
    const auto total = ZPOS64_T(stream->data->size());
    ZPOS64_T base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            base = 0;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = stream->position;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = total;
            break;
        default:
            return -1;
    }
    // Testing `base > total - offset` instead of `base + offset > total` avoids overflowing for
    // huge offsets.
    if (offset > total || base > total - offset) {
        return -1;
    }
    stream->position = base + offset;
    return 0;
}

// There is nothing to free, and the error callback never reports one.
int ZCALLBACK memoryClose(voidpf, voidpf) {
    return 0;
}

int ZCALLBACK memoryError(voidpf, voidpf) {
    return 0;
}

// Closes the archive on every return from unpack, including the early failures.
struct UnzipCloser {
    void operator()(void* file) const { unzClose(file); }
};
using UnzipFile = std::unique_ptr<void, UnzipCloser>;

// One checked central-directory entry, kept so that extraction can jump back to it without
// scanning again.
struct Entry {
    QString name;
    ZPOS64_T declaredSize = 0;
    bool folder = false;
    unz64_file_pos position{};
};

// A Result with ok false and zero files and bytes.
RpkZipExtractor::Result failure(const QString& why) {
    RpkZipExtractor::Result result;
    result.error = why;
    return result;
}

// The high byte of "version made by" names the host. Only Unix-made entries keep a mode in the
// high 16 bits of the external attributes; other hosts are never taken for links.
bool isSymbolicLink(const unz_file_info64& info) {
    return (info.version >> 8) == kUnixHost &&
           ((info.external_fa >> 16) & kFileTypeMask) == kSymbolicLinkType;
}

// Reads and checks the central directory.
bool scanEntries(unzFile zip, const RpkZipExtractor::Limits& limits, QList<Entry>& entries,
                 QString& error) {
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        error = QStringLiteral("not a ZIP archive");
        return false;
    }
    // This refuses early by the count the archive declares. The loop also counts entries, in case
    // that figure is wrong.
    if (global.number_entry > ZPOS64_T(limits.maxEntries)) {
        error = QStringLiteral("too many entries (%1)").arg(global.number_entry);
        return false;
    }
    ZPOS64_T total = 0;
    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        if (entries.size() >= limits.maxEntries) {
            error = QStringLiteral("too many entries");
            return false;
        }
        unz_file_info64 info{};
        // The extra zero byte keeps rawName terminated.
        char rawName[kMaxNameBytes + 1] = {};
        // A size_filename above the buffer means minizip only copied part of the name.
        if (unzGetCurrentFileInfo64(zip, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            info.size_filename > uLong(kMaxNameBytes)) {
            error = QStringLiteral("unreadable entry");
            return false;
        }
        const QString name = QString::fromUtf8(rawName, qsizetype(info.size_filename));
        // A zero byte inside the name would cut it short once it becomes a file path, so such a
        // name is refused.
        if (std::memchr(rawName, 0, info.size_filename) != nullptr ||
            !RpkZipExtractor::isSafeEntryName(name)) {
            error = QStringLiteral("unsafe entry name \"%1\"").arg(name.left(80));
            return false;
        }
        if (isSymbolicLink(info)) {
            error = QStringLiteral("symbolic link entry \"%1\"").arg(name.left(80));
            return false;
        }
        if (info.flag & kEncryptedFlag) {
            error = QStringLiteral("encrypted entry \"%1\"").arg(name.left(80));
            return false;
        }
        // The first test keeps `total + size` from overflowing. Example: limit 200 MiB, 150 MiB
        // counted so far and an entry of 60 MiB gives 210 MiB, so the pack is refused before
        // anything is written.
        if (info.uncompressed_size > ZPOS64_T(limits.maxTotalBytes) ||
            total + info.uncompressed_size > ZPOS64_T(limits.maxTotalBytes)) {
            error = QStringLiteral("unpacked size above %1 bytes").arg(limits.maxTotalBytes);
            return false;
        }
        total += info.uncompressed_size;
        Entry entry;
        entry.name = name;
        entry.declaredSize = info.uncompressed_size;
        entry.folder = name.endsWith(QLatin1Char('/'));
        // Records the entry's place so extractEntry can jump straight back to it.
        if (unzGetFilePos64(zip, &entry.position) != UNZ_OK) {
            error = QStringLiteral("unreadable entry");
            return false;
        }
        entries.append(entry);
        status = unzGoToNextFile(zip);
    }
    // The loop stops on any status other than UNZ_OK; only the end-of-list status means the
    // directory was read to its end.
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        error = QStringLiteral("damaged central directory");
        return false;
    }
    return true;
}

// Makes the folders of `relative` (a safe entry path) under `root`, each owner-only, refusing
// anything already there that is not a plain folder.
bool makeFolders(const QString& root, const QStringList& parts, QString& error) {
    // Each level is checked before it is used. A link is refused even when it points to a folder,
    // and folders that already exist are reused, so "a/" and "a/b.png" work in either order.
    QString path = root;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        if (info.isSymLink() || (info.exists() && !info.isDir())) {
            error = QStringLiteral("\"%1\" is in the way").arg(part);
            return false;
        }
        if (!info.exists() && !QDir().mkdir(path, kFolderPermissions)) {
            error = QStringLiteral("cannot create a folder");
            return false;
        }
    }
    return true;
}

bool extractEntry(unzFile zip, const Entry& entry, const QString& root, qint64 maxTotal,
                  std::vector<char>& buffer, RpkZipExtractor::Result& result) {
    // SkipEmptyParts turns "a/b/" into ["a", "b"]; safe names have no other empty parts.
    QStringList parts = entry.name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (entry.folder) {
        return makeFolders(root, parts, result.error);
    }
    // A safe file name has at least one part, so takeLast has something to take.
    const QString fileName = parts.takeLast();
    if (!makeFolders(root, parts, result.error)) {
        return false;
    }
    const QString folder = parts.isEmpty() ? root : root + QLatin1Char('/') + parts.join(u'/');
    if (!RpkInputCheck::isInsideFolder(folder, root)) {
        result.error = QStringLiteral("entry leaves the folder");
        return false;
    }
    const QString path = folder + QLatin1Char('/') + fileName;
    // Refusing a link or non-file here means the write cannot follow a link or replace a folder.
    const QFileInfo existing(path);
    if (existing.isSymLink() || (existing.exists() && !existing.isFile())) {
        result.error = QStringLiteral("\"%1\" is in the way").arg(entry.name.left(80));
        return false;
    }
    if (unzGoToFilePos64(zip, &entry.position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
        result.error = QStringLiteral("cannot open entry \"%1\"").arg(entry.name.left(80));
        return false;
    }
    QFile file(path);
    // QFile applies open-time permissions only to a file it creates. setPermissions also brings an
    // existing file down to 0600.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered,
                   kFilePermissions) ||
        !file.setPermissions(kFilePermissions)) {
        unzCloseCurrentFile(zip);
        result.error = QStringLiteral("cannot write \"%1\"").arg(entry.name.left(80));
        return false;
    }
    ZPOS64_T written = 0;
    for (;;) {
        // A negative count is a read or decompression error, and 0 is the end of the entry.
        const int count = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()));
        if (count < 0) {
            unzCloseCurrentFile(zip);
            result.error = QStringLiteral("damaged entry \"%1\"").arg(entry.name.left(80));
            return false;
        }
        if (count == 0) {
            break;
        }
        written += ZPOS64_T(count);
        // A chunk is refused before it is written. Example: an entry that declares 1000 bytes but
        // whose chunks reach 1200 stops with nothing past the first 1000 bytes on disk.
        if (written > entry.declaredSize || result.bytes + count > maxTotal) {
            unzCloseCurrentFile(zip);
            result.error =
                QStringLiteral("entry \"%1\" is larger than declared").arg(entry.name.left(80));
            return false;
        }
        result.bytes += count;
        if (file.write(buffer.data(), count) != count) {
            unzCloseCurrentFile(zip);
            result.error = QStringLiteral("cannot write \"%1\"").arg(entry.name.left(80));
            return false;
        }
    }
    // Also checks the checksum.
    if (unzCloseCurrentFile(zip) != UNZ_OK || written != entry.declaredSize) {
        result.error = QStringLiteral("damaged entry \"%1\"").arg(entry.name.left(80));
        return false;
    }
    // Write errors can show only at close, so the error is read after closing.
    file.close();
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("cannot write \"%1\"").arg(entry.name.left(80));
        return false;
    }
    // Only entries written in full are counted.
    ++result.files;
    return true;
}

RpkZipExtractor::Result unpack(unzFile raw, const QString& destination,
                               const RpkZipExtractor::Limits& limits) {
    // The handle is owned before the null check, so a failed open is also covered.
    const UnzipFile zip(raw);
    if (!zip) {
        return failure(QStringLiteral("not a ZIP archive"));
    }
    const QFileInfo target(destination);
    if (!target.isDir() || target.isSymLink()) {
        return failure(QStringLiteral("no folder to unpack into"));
    }
    // The canonical path resolves links in the destination, giving every later path one fixed
    // root.
    const QString root = target.canonicalFilePath();
    QList<Entry> entries;
    QString error;
    if (!scanEntries(zip.get(), limits, entries, error)) {
        return failure(error);
    }
    RpkZipExtractor::Result result;
    std::vector<char> buffer(kCopyBufferBytes);
    for (const Entry& entry : entries) {
        if (!extractEntry(zip.get(), entry, root, limits.maxTotalBytes, buffer, result)) {
            // The partial counts of files and bytes stay in the result for the log.
            result.ok = false;
            return result;
        }
    }
    result.ok = true;
    return result;
}

}  // namespace

// Examples: "a/b.png" and "a/" pass; "/a", "a\\b", "a//b", "./a", "a/../b" and "a//" all fail.
bool RpkZipExtractor::isSafeEntryName(QStringView name) {
    if (name.isEmpty() || name.size() > kMaxNameBytes || name.startsWith(u'/') ||
        name.contains(u'\\')) {
        return false;
    }
    for (const QChar c : name) {
        // Refuses control characters below 0x20 and DEL.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
    }
    // One trailing slash marks a folder and is dropped before the parts are checked.
    const QStringView body = name.endsWith(u'/') ? name.chopped(1) : name;
    if (body.isEmpty()) {
        return false;
    }
    for (const QStringView part : body.split(u'/')) {
        if (part.isEmpty() || part == u"." || part == u"..") {
            return false;
        }
    }
    return true;
}

RpkZipExtractor::Result RpkZipExtractor::unpackFile(const QString& zipPath,
                                                    const QString& destination,
                                                    const Limits& limits) {
    // The path goes to minizip in the local 8-bit file-name encoding.
    const QByteArray encodedPath = QFile::encodeName(zipPath);
    return unpack(unzOpen64(encodedPath.constData()), destination, limits);
}

RpkZipExtractor::Result RpkZipExtractor::unpackData(const QByteArray& zip,
                                                    const QString& destination,
                                                    const Limits& limits) {
    MemoryStream stream{&zip, 0};
    zlib_filefunc64_def functions{};
    functions.zopen64_file = memoryOpen;
    functions.zread_file = memoryRead;
    functions.zwrite_file = memoryWrite;
    functions.ztell64_file = memoryTell;
    functions.zseek64_file = memorySeek;
    functions.zclose_file = memoryClose;
    functions.zerror_file = memoryError;
    functions.opaque = &stream;
    // The file name is only a label: memoryOpen ignores it and reads from the stream passed as
    // opaque.
    return unpack(unzOpen2_64("memory", &functions), destination, limits);
}
