// Stores one downloaded resource and records it in the installed-resource index: a ZIP pack is
// written as Caches/downloads/<type>/<id>.zip and unpacked into the folder <id> beside it; any
// other resource is written as <id>.png. The item's path becomes "/downloads/<type>/<id>" or
// "/downloads/<type>/<id>.png" and the index gains an entry.
//
// All or nothing: a pack is unpacked into a fresh hidden folder that replaces <id> only when the
// whole pack came out (RpkZipExtractor's limits and name rules), so a failed unpack leaves any
// earlier copy as it was and removes the new archive. A resource's pictures came from another
// host: a single resource, and every file of a pack that could be read as a picture (named as one,
// or starting as a PNG or JPEG), must be a PNG or JPEG the picture gate passes at a pack picture's
// bounds (shell/image/ImageFiles), or the whole resource is refused and nothing of it kept.
// Nothing is recorded unless every file was
// written; the index is written before it changes in memory. Main thread only.
#pragma once

#include <QByteArray>
#include <QString>

class DownloadItemDO;

class RpkResourceInstaller {
public:
    struct Result {
        bool ok = false;
        // Why it failed, for the log.
        QString error;
    };

    RpkResourceInstaller() = delete;

    // Stores the body for the item, sets the item's path and records it.
    [[nodiscard]] static Result installDownloadedItem(DownloadItemDO& item, const QByteArray& body);
    // The path recorded for an item: "/downloads/<type>/<id>" for a ZIP pack, else
    // "/downloads/<type>/<id>.png".
    static QString recordedPath(const DownloadItemDO& item);
};
