// PJBkImageDO: one collage background, a thumbnail for the picker grid and the full picture the
// canvas shows, both as full file paths.
#pragma once

#include <QString>

struct PJBkImageDO {
    QString iconPath;
    QString previewPath;

    bool operator==(const PJBkImageDO&) const = default;
};
