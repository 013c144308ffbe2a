/*
 * Turns the installed-resource index for one overlay type into full picture paths, pruning the
 * index as it goes. addDownloadedResources maps each entry to one or two relative names.
 * locateDownloadedFiles resolves those names against the data folder, then the cache folder. An
 * entry whose names resolve nowhere is removed by its resource id.
 */
#include "factory/overlay/ElementResourceList.h"

#include <QFileInfo>

#include "download/face/RpkDownloadUtil.h"
#include "download/store/EncodedDownloadImage.h"

namespace {

// True for an empty list as well, so an empty name list yields an empty result.
bool allExist(const QStringList& paths) {
    return std::all_of(paths.begin(), paths.end(),
                       [](const QString& path) { return QFileInfo(path).isFile(); });
}

}  // namespace

QStringList ElementResourceList::locateDownloadedFiles(const QStringList& names) {
    // A place counts only if it holds every name; a pack whose two files are split between the
    // folders is not found.
    for (const auto place : {&RpkDownloadUtil::dataFilePath, &RpkDownloadUtil::dataCacheFilePath}) {
        QStringList paths;
        for (const QString& name : names) {
            paths.append(place(name));
        }
        if (allExist(paths)) {
            return paths;
        }
    }
    return {};
}

QStringList ElementResourceList::addDownloadedResources(const QString& type) {
    QStringList pictures;
    for (const auto& entry : RpkDownloadUtil::getResourceListByType(type)) {
        QStringList names;
        if (entry->filetype() == QLatin1String("ZIP")) {
            names = {entry->path() + QStringLiteral("/1.png"),
                     entry->path() + QStringLiteral("/2.png")};
        } else {
            names = {entry->path()};
        }
        const QStringList found = locateDownloadedFiles(names);
        if (found.isEmpty()) {
            RpkDownloadUtil::removeResourceByResId(entry->resId());
        } else {
            pictures.append(found);
        }
    }
    return pictures;
}
