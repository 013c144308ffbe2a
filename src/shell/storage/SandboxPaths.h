// SandboxPaths: a path below the sandbox's Documents or Caches folder by a relative path, for
// every room that keeps files there (resource packs, the editor's undo folder, the hand-over's
// files). Leading slashes of the relative path are dropped; an empty one gives the folder itself.
// Nothing is created or checked: the caller confines outside names before joining them.
#pragma once

#include <QString>

class SandboxPaths {
public:
    SandboxPaths() = delete;

    static QString dataFilePath(const QString& relativePath);       // Documents/<relativePath>
    static QString dataCacheFilePath(const QString& relativePath);  // Library/Caches/<relativePath>
};
