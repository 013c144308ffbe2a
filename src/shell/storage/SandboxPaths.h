// SandboxPaths: a path below the sandbox's Documents or Caches folder by a relative path, for
// every room that keeps files there (resource packs, the editor's undo folder, the hand-over's
// files). Leading slashes of the relative path are dropped; an empty one gives the folder itself.
// Nothing is created or checked: the caller confines outside names before joining them.
#pragma once

#include <QLatin1String>
#include <QString>

class SandboxPaths {
public:
    SandboxPaths() = delete;

    static QString dataFilePath(const QString& relativePath);       // Documents/<relativePath>
    static QString dataCacheFilePath(const QString& relativePath);  // Library/Caches/<relativePath>

    // The folder, in Documents and in Caches, where downloaded resource packs are kept.
    static constexpr QLatin1String kDownloadsFolder{"downloads"};
    // Whether `path` lies in either downloads folder (as written or with its links resolved): its
    // bytes came from another host.
    static bool isDownloadedFile(const QString& path);
};
