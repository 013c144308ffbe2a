/*
 * Builds a path under the sandbox's Documents folder: Documents itself for an empty relative path,
 * else Documents, one slash, then the relative path.
 */
#include "download/RpkDownloadUtil.h"

#include "platform/core/Sandbox.h"

QString RpkDownloadUtil::dataFilePath(const QString& relativePath) {
    const QString documents = platform::Sandbox::documentsPath();
    return relativePath.isEmpty() ? documents : documents + QLatin1Char('/') + relativePath;
}
