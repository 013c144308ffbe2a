// Resource-pack helpers. So far only the location of downloaded data under Documents.
#pragma once

#include <QString>

class RpkDownloadUtil {
public:
    // Documents with relativePath appended. Creates nothing and never fails.
    static QString dataFilePath(const QString& relativePath);
};
