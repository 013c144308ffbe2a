// Unpacks a downloaded ZIP resource pack into a folder with minizip, refusing what could leave the
// folder or fill the disk. The whole central directory is checked before anything is written:
// at most `maxEntries` entries, a declared unpacked total of at most `maxTotalBytes`, and only
// names that are relative, without a ".." part, a backslash, an empty part or a control
// character; encrypted entries and symbolic links are refused. While unpacking, no entry may
// yield more bytes than it declared (so a lying header cannot pass the total), and every entry's
// checksum must match. Folders are made 0700 and files 0600; no symbolic link is ever made, and a
// file that would replace one is refused.
//
// On failure the folder may hold part of the pack: the caller unpacks into a fresh folder and
// drops it. Pure file work; safe on any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

class RpkZipExtractor {
public:
    struct Limits {
        qint64 maxTotalBytes = 200LL * 1024 * 1024;
        int maxEntries = 10000;
    };
    struct Result {
        bool ok = false;
        // Why it failed, for the log.
        QString error;
        int files = 0;
        qint64 bytes = 0;
    };

    RpkZipExtractor() = delete;

    // Unpacks the archive file at `zipPath` into `destination`, which must exist.
    [[nodiscard]] static Result unpackFile(const QString& zipPath, const QString& destination,
                                           const Limits& limits);
    [[nodiscard]] static Result unpackFile(const QString& zipPath, const QString& destination) {
        return unpackFile(zipPath, destination, Limits{});
    }
    // The same from an archive in memory.
    [[nodiscard]] static Result unpackData(const QByteArray& zip, const QString& destination,
                                           const Limits& limits);
    [[nodiscard]] static Result unpackData(const QByteArray& zip, const QString& destination) {
        return unpackData(zip, destination, Limits{});
    }

    // Whether an entry name may be written under the destination ("a/b.png", "a/" for a folder).
    [[nodiscard]] static bool isSafeEntryName(QStringView name);
};
