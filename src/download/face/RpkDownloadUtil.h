// RpkDownloadUtil: the public face of the resource-pack module, class operations only. The tools
// and the collage backgrounds list installed resources of a type, remove entries whose files are
// gone, take the Documents and Caches paths and open the download dialog through it; the download
// screens write downloaded files and record them here.
//
// The installed-resource index lives in Documents/"ResourceDownloadArrayFile" (RpkIndexArchive's
// format) and in memory (RpkDownloadSetting). Every change is written to the file first and made
// to the in-memory list only when the write succeeded, so a failed write (reported, logged) leaves
// both as they were. Downloaded files go under Caches/downloads only: folder and file names must
// be safe names (RpkInputCheck), folders are made owner-only, and the canonical target must lie
// beneath the downloads folder, so a planted symbolic link cannot redirect a write.
//
// Main thread only.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "shell/storage/SandboxPaths.h"

class DownloadItemDO;
class EncodedDownloadImage;
class RpkResourceBatchController;
namespace platform {
class ViewController;
}

class RpkDownloadUtil {
public:
    using ResourceList = QList<std::shared_ptr<EncodedDownloadImage>>;

    static constexpr QLatin1String kIndexFileName{"ResourceDownloadArrayFile"};
    static constexpr QLatin1String kDownloadsFolder = SandboxPaths::kDownloadsFolder;

    RpkDownloadUtil() = delete;

    // The resource types the frame, scene and element tools and the collage backgrounds read, as
    // the server names them (exact, case counts).
    static const QStringList& resourceTypes();

    static void dismissDownloadLoadingView();
    static void showDownloadLoadingView(const QString& message);

    // Writes the whole in-memory index to its file, atomically; false (logged) on failure.
    [[nodiscard]] static bool saveDownloadedImageList();
    // The in-memory index itself, read from its file on first use.
    static std::shared_ptr<ResourceList> getDownloadedImageList();
    // Appends a new entry made from the item and rewrites the file. False, and the index
    // unchanged, when the file cannot be written or the item's path is no resource path.
    [[nodiscard]] static bool saveDownloadedItem(const DownloadItemDO& item);
    // Copies the item's ten fields into the entry; isNew is left alone.
    static void setDownloadedItemToEncode(const DownloadItemDO& item, EncodedDownloadImage& entry);

    // Writes the data atomically as Caches/<folder>/<fileName>, owner-only, making the folder
    // first. False (logged "Error: ...") when the write fails or the target is not a safe name
    // beneath Caches/downloads.
    [[nodiscard]] static bool saveDataIntoFileAtPath(const QByteArray& data,
                                                     const QString& fileName,
                                                     const QString& folder);
    // Makes Caches/<folder> with its missing parents (owner-only) when nothing is there. False
    // when a part of the folder is not a safe name or it cannot be made.
    [[nodiscard]] static bool createCacheFolderIfNeeded(const QString& folder);
    // The full path of Caches/downloads/<folder...>, made when missing and checked to lie beneath
    // the downloads folder; nothing when it does not or cannot be made.
    [[nodiscard]] static std::optional<QString> confinedDownloadsFolder(const QString& folder);

    // A picture of the application package (its top folder or "common"), or a null image.
    static QImage getUIImageByNameAndType(const QString& name, const QString& type);
    // The picture in a file, or a null image.
    static QImage getUIImageByPath(const QString& path);

    // Opens the pack list of the type as a modal dialog over `controller`, which becomes its
    // delegate when it implements RpkResourceBatchControllerDelegate. Answers the pack list.
    static RpkResourceBatchController* showDownloadBatchViewFromControllerWithType(
        platform::ViewController* controller, const QString& type);

    // Removes the first entry with that id and rewrites the file. False when no entry matches or
    // the file cannot be written (then the index is unchanged).
    static bool removeResourceByResId(const QString& resId);
    // A new list of the entries of that type (exact, case counts), in index order; the entries are
    // shared with the index.
    static ResourceList getResourceListByType(const QString& type);

    // The Caches / Documents folder with the name appended as one path component; a leading "/"
    // of the name does not lead out of the folder.
    static QString dataCacheFilePath(const QString& relativePath);
    static QString dataFilePath(const QString& relativePath);

    // Documents/"ResourceDownloadArrayFile".
    static QString indexFilePath();
};
