// DownloadedPictureRecord: what the install check of a downloaded pack found of its pictures (or,
// for a pack installed before it was kept, the first reader's check), kept beside the pack, so
// that a screen listing the pack's pictures reads the verdict instead of unpacking their pixel data
// again.
//
// The record of the pack at <downloads>/<type>/<name> (a folder, or a single picture file) is the
// owner-only file <downloads>/<type>/.<name>.checked (pack names never start with a dot): for each
// picture checked, by its path inside the pack (empty for a single file), the file's size,
// modification time, status change time and inode when it was checked and the picture's size. It
// vouches for a file only while the file is still that one: a file written since, even with its
// size and modification time set back (which any program may do; the status change time no
// program sets), is checked again. Any thread.
#pragma once

#include <QHash>
#include <QSize>
#include <QString>

#include <optional>

class DownloadedPictureRecord {
public:
    struct Entry {
        qint64 bytes = -1;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        quint64 inode = 0;
        QSize size;

        // Whether both stamps are of the same file, unchanged.
        [[nodiscard]] bool sameFileAs(const Entry& other) const {
            return bytes == other.bytes && modifiedNs == other.modifiedNs &&
                   changedNs == other.changedNs && inode == other.inode;
        }
    };
    // By the picture's path inside its pack.
    using Entries = QHash<QString, Entry>;

    DownloadedPictureRecord() = delete;

    // The record's path for the pack at `packPath`.
    [[nodiscard]] static QString recordPathOf(const QString& packPath);
    // The stamp of the regular file at `path` (links not followed), the picture size left empty;
    // std::nullopt when it is no regular file.
    [[nodiscard]] static std::optional<Entry> stamp(const QString& path);
    // Replaces the record of the pack at `packPath`; false (logged) when it cannot be written.
    [[nodiscard]] static bool write(const QString& packPath, const Entries& entries);
    // The picture size the record of its pack keeps for the file at `path` (a file of a pack in
    // either downloads folder), when the file is as it was checked; std::nullopt otherwise.
    [[nodiscard]] static std::optional<QSize> recordedSize(const QString& path);
    // Adds what a check found of the file at `path` (a file of a pack in either downloads folder;
    // `entry` its stamp as it was checked, with the picture's size) to its pack's record, the
    // entries of the pack's other files kept; the record is made when the pack has none (a pack
    // installed before records were kept gets one at its first check). False when `path` is in
    // no pack, or (logged) when the record cannot be written.
    [[nodiscard]] static bool keep(const QString& path, const Entry& entry);
};
