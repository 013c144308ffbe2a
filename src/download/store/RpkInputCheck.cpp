/*
 * Decides whether outside text may be used: names by an allow-list of characters and a length
 * limit, resource paths by their exact split into parts, and folder containment by comparing
 * canonical paths.
 */
#include "download/store/RpkInputCheck.h"

#include <QFileInfo>
#include <QUrl>

#include "platform/http/HttpAddress.h"

namespace {

constexpr qsizetype kMaxNameLength = 128;

bool isNameCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'.' || u == u'-';
}

}  // namespace

bool RpkInputCheck::isSafeName(QStringView name) {
    // Cheap refusals come before the character scan: ".cache" and "a..b" fail here, while
    // "v1.2_a-b" goes on to the loop.
    if (name.isEmpty() || name.size() > kMaxNameLength || name.startsWith(u'.') ||
        name.contains(u"..")) {
        return false;
    }
    for (const QChar c : name) {
        if (!isNameCharacter(c)) {
            return false;
        }
    }
    return true;
}

bool RpkInputCheck::isFetchableUrl(const QString& address) {
    return platform::isHttpAddress(address);
}

bool RpkInputCheck::isResourcePath(const QString& path) {
    // The part count rejects near misses: "/downloads/font/a/" gives five parts and
    // "downloads/font/a" gives three, so both are refused.
    const QStringList parts = path.split(QLatin1Char('/'));
    // "", "downloads", type, name
    return parts.size() == 4 && parts[0].isEmpty() && parts[1] == QLatin1String("downloads") &&
           isSafeName(parts[2]) && isSafeName(parts[3]);
}

bool RpkInputCheck::isInsideFolder(const QString& path, const QString& root) {
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    // A path that does not exist has an empty canonical form, so it is refused instead of being
    // compared as text.
    if (canonicalRoot.isEmpty() || canonicalPath.isEmpty()) {
        return false;
    }
    // The added slash keeps siblings that share a prefix out: with the root "/data/docs",
    // "/data/docs2/x" is refused.
    return canonicalPath == canonicalRoot ||
           canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}
