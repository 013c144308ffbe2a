// The file format of the installed-resource index: a keyed archive in binary property-list form
// (the layout of the phone platform's keyed archiver: "$archiver", "$version", "$top" and the
// "$objects" table that values refer to by UID), whose one top-level key "ResourceDownloadArray"
// holds an array of EncodedDownloadImage objects, each with its eleven keys.
//
// Decoding is strict: the file must be at most kMaxArchiveBytes and hold at most kMaxEntries
// entries; the array must be of class NSArray or NSMutableArray and its elements of class
// EncodedDownloadImage; each text must be a string (or a string object of class NSString or
// NSMutableString) or the null reference, and "kEncodeDownloadIsNew" a boolean. An entry of another
// shape, or whose path is not a resource path inside the resource folders
// (RpkInputCheck::isResourcePath), is dropped with a log line; an archive of another shape is
// refused as a whole. Pure functions apart from the log; safe on any thread.
//
//     const QByteArray bytes = RpkIndexArchive::encode(entries);
//     std::optional<RpkIndexArchive::EntryList> back = RpkIndexArchive::decode(bytes);
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class EncodedDownloadImage;

class RpkIndexArchive {
public:
    using EntryList = QList<std::shared_ptr<EncodedDownloadImage>>;

    static constexpr QLatin1String kRootKey{"ResourceDownloadArray"};
    static constexpr qsizetype kMaxArchiveBytes = 16 * 1024 * 1024;
    static constexpr int kMaxEntries = 100000;

    RpkIndexArchive() = delete;

    // The archive of the entries, in order. Null entries are skipped.
    [[nodiscard]] static QByteArray encode(const EntryList& entries);
    // The entries (new objects), or nothing when the bytes are not such an archive.
    [[nodiscard]] static std::optional<EntryList> decode(const QByteArray& data);
};
