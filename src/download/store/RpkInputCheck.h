// The rules every outside value of the resource-pack module passes before it is used: resource ids
// and types become folder and file names, server-supplied addresses are fetched, and stored index
// paths are resolved against the application's folders. Each check is a pure function of its text.
#pragma once

#include <QString>
#include <QStringView>

class RpkInputCheck {
public:
    RpkInputCheck() = delete;

    // A resource id or type usable as one folder or file name: 1 to 128 characters of
    // [A-Za-z0-9_.-], not starting with "." and holding no "..".
    [[nodiscard]] static bool isSafeName(QStringView name);
    // An absolute http or https address with a host; every other scheme (file, ftp, data, ...) is
    // refused.
    [[nodiscard]] static bool isFetchableUrl(const QString& address);
    // A stored resource path: "/downloads/<type>/<name>", each part a safe name. Only such paths
    // stay inside the resource folders when resolved against Documents or Caches.
    [[nodiscard]] static bool isResourcePath(const QString& path);
    // True when `path` (which must exist) resolves, symbolic links followed, to `root` itself or
    // to something beneath it. `root` must exist too.
    [[nodiscard]] static bool isInsideFolder(const QString& path, const QString& root);
};
