/*
 * Implements the module's operations over the shared index and the sandbox folders. Each index
 * change copies the in-memory list, writes the copy through writeIndex and changes the shared list
 * only after that write succeeded. Downloaded data goes through confinedDownloadsFolder, which
 * splits the folder into safe names, makes each missing folder owner-only and checks that the
 * canonical result lies beneath Caches/downloads; saveDataIntoFileAtPath then writes atomically
 * with QSaveFile. Package pictures are cached by resolved path, and the dialog and the loading
 * view are reached through RpkDownloadSetting.
 */
#include "download/face/RpkDownloadUtil.h"

#include <QCache>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "download/face/RpkDownloadSetting.h"
#include "download/face/RpkResourceBatchControllerDelegate.h"
#include "download/screens/DLPubLoadingView.h"
#include "download/screens/RpkResourceBatchController.h"
#include "download/store/DownloadItemDO.h"
#include "download/store/EncodedDownloadImage.h"
#include "download/store/RpkIndexArchive.h"
#include "download/store/RpkInputCheck.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PackageImage.h"
#include "shell/image/ImageFiles.h"
#include "shell/storage/SandboxPaths.h"

namespace {

// Files are readable and writable by their owner only; folders also need the execute bit to be
// entered.
constexpr QFileDevice::Permissions kOwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// Cache capacity in bytes of decoded picture data; each entry costs its image's byte size.
constexpr int kPictureCacheBytes = 4 * 1024 * 1024;

// The safe parts of a relative folder ("/downloads/WIG" -> downloads, WIG), or nothing.
std::optional<QStringList> folderParts(const QString& folder) {
    // Empty parts are skipped, so "/downloads//WIG/" gives downloads, WIG, and an empty folder
    // gives an empty list, which callers take as the base folder itself.
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (!RpkInputCheck::isSafeName(part)) {
            return std::nullopt;
        }
    }
    return parts;
}

// Makes each missing folder of `parts` under `base` owner-only; false when one cannot be made or
// something other than a folder is in the way.
bool makeFolders(const QString& base, const QStringList& parts) {
    QString path = base;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        // exists follows links, so isSymLink is asked too: a dangling link is then refused as no
        // folder, while a link to a folder passes here.
        if (info.exists() || info.isSymLink()) {
            if (!info.isDir()) {
                return false;
            }
            continue;
        }
        if (!QDir().mkdir(path, kOwnerOnlyFolder)) {
            return false;
        }
    }
    return true;
}

bool writeIndex(const RpkDownloadUtil::ResourceList& entries) {
    const QString path = RpkDownloadUtil::indexFilePath();
    const QByteArray data = RpkIndexArchive::encode(entries);
    if (!QDir().mkpath(platform::Sandbox::documentsPath())) {
        platform::log(
            QStringLiteral("Error: cannot create %1").arg(platform::Sandbox::documentsPath()));
        return false;
    }
    // QSaveFile writes a temporary file beside the index and renames it over the index on commit,
    // so a reader sees the old or the new index whole; the owner-only permissions are set before
    // the data goes in.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnlyFile) ||
        file.write(data) != data.size() || !file.commit()) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        // Discards the temporary file, so the old index stays as it was.
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace

const QStringList& RpkDownloadUtil::resourceTypes() {
    static const QStringList types = {
        QStringLiteral("NORMALFRAME"),  QStringLiteral("TEXTUREFRAME"),
        QStringLiteral("ALBUMFRAME"),   QStringLiteral("CARDSCENE"),
        QStringLiteral("CLASSICSCENE"), QStringLiteral("HOLIDAYSCENE"),
        QStringLiteral("BLUSH"),        QStringLiteral("WIG"),
        QStringLiteral("PUPIL"),        QStringLiteral("EYELASH"),
        QStringLiteral("EYEBROW"),      QStringLiteral("EYESHADOW"),
        QStringLiteral("JIGTEMP"),      QStringLiteral("JIGFREE")};
    return types;
}

void RpkDownloadUtil::dismissDownloadLoadingView() {
    // publoadingView makes the view on first use, so a dismiss before any show still creates one.
    RpkDownloadSetting::sharedManager().publoadingView()->dismissLoadingViewWithMessage();
}

void RpkDownloadUtil::showDownloadLoadingView(const QString& message) {
    RpkDownloadSetting::sharedManager().publoadingView()->showMessageWithIndicator(message);
}

bool RpkDownloadUtil::saveDownloadedImageList() {
    return writeIndex(*getDownloadedImageList());
}

std::shared_ptr<RpkDownloadUtil::ResourceList> RpkDownloadUtil::getDownloadedImageList() {
    return RpkDownloadSetting::sharedManager().imageItemList();
}

bool RpkDownloadUtil::saveDownloadedItem(const DownloadItemDO& item) {
    auto entry = std::make_shared<EncodedDownloadImage>();
    setDownloadedItemToEncode(item, *entry);
    // The path is checked before the index is touched, so a refused item leaves both the file and
    // the list unchanged.
    if (!RpkInputCheck::isResourcePath(entry->path())) {
        platform::log(QStringLiteral("Error: not recorded, %1 is no resource path")
                          .arg(entry->path().left(200)));
        return false;
    }
    const std::shared_ptr<ResourceList> index = getDownloadedImageList();
    // A copy gets the new entry first; the shared list, which other holders may be reading, gains
    // it only after the file write succeeded.
    ResourceList changed = *index;
    changed.append(entry);
    if (!writeIndex(changed)) {
        return false;
    }
    index->append(entry);
    return true;
}

void RpkDownloadUtil::setDownloadedItemToEncode(const DownloadItemDO& item,
                                                EncodedDownloadImage& entry) {
    static_cast<DownloadResource&>(entry) = item;
}

std::optional<QString> RpkDownloadUtil::confinedDownloadsFolder(const QString& folder) {
    const std::optional<QStringList> parts = folderParts(folder);
    const QString caches = platform::Sandbox::cachesPath();
    const QString downloads = caches + QLatin1Char('/') + kDownloadsFolder;
    // Order matters: Caches is made, then its downloads folder, which must resolve inside Caches
    // so a link planted as downloads is refused before anything is made through it; only then are
    // the requested parts made beneath it.
    if (!parts || !QDir().mkpath(caches) || !makeFolders(caches, {kDownloadsFolder}) ||
        !RpkInputCheck::isInsideFolder(downloads, caches) || !makeFolders(downloads, *parts)) {
        platform::log(QStringLiteral("Error: refused download folder %1").arg(folder.left(200)));
        return std::nullopt;
    }
    // An empty folder names downloads itself; "WIG" gives Caches/downloads/WIG.
    const QString path =
        parts->isEmpty() ? downloads : downloads + QLatin1Char('/') + parts->join(u'/');
    // Checked again after the parts are made, since a part already present may be a link leading
    // elsewhere.
    if (!RpkInputCheck::isInsideFolder(path, downloads)) {
        platform::log(QStringLiteral("Error: refused download folder %1").arg(folder.left(200)));
        return std::nullopt;
    }
    return QFileInfo(path).canonicalFilePath();
}

bool RpkDownloadUtil::saveDataIntoFileAtPath(const QByteArray& data, const QString& fileName,
                                             const QString& folder) {
    std::optional<QStringList> parts = folderParts(folder);
    // The folder must start with the downloads folder: "/downloads/WIG" with "42.png" splits into
    // downloads, WIG; WIG alone goes to confinedDownloadsFolder and the file lands in
    // Caches/downloads/WIG/42.png.
    if (!parts || parts->isEmpty() || parts->first() != kDownloadsFolder ||
        !RpkInputCheck::isSafeName(fileName)) {
        platform::log(QStringLiteral("Error: refused download target %1/%2")
                          .arg(folder.left(200), fileName.left(200)));
        return false;
    }
    parts->removeFirst();
    const std::optional<QString> target = confinedDownloadsFolder(parts->join(u'/'));
    if (!target) {
        return false;
    }
    const QString path = *target + QLatin1Char('/') + fileName;
    const QFileInfo existing(path);
    // A link at the file's own name, or a folder there, is refused; an existing regular file is
    // replaced when the commit renames over it.
    if (existing.isSymLink() || (existing.exists() && !existing.isFile())) {
        platform::log(QStringLiteral("Error: refused download target %1").arg(path));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnlyFile) ||
        file.write(data) != data.size() || !file.commit()) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
}

bool RpkDownloadUtil::createCacheFolderIfNeeded(const QString& folder) {
    const std::optional<QStringList> parts = folderParts(folder);
    const QString caches = platform::Sandbox::cachesPath();
    // Only the names are checked here; an existing part, a link to a folder included, is taken as
    // it is.
    if (!parts || !QDir().mkpath(caches) || !makeFolders(caches, *parts)) {
        platform::log(QStringLiteral("Error: cannot create the folder %1").arg(folder.left(200)));
        return false;
    }
    return true;
}

QImage RpkDownloadUtil::getUIImageByNameAndType(const QString& name, const QString& type) {
    // The key is the resolved file path, so each call still looks the name up in the package
    // before a cache hit.
    static QCache<QString, QImage> pictures(kPictureCacheBytes);
    const platform::Bundle& bundle = platform::Bundle::main();
    // The package's own folder first, then common/ (where a miss is reported).
    QString path = bundle.pathForResource(name, type);
    if (path.isEmpty()) {
        path = bundle.pathForResource(name, type, QStringLiteral("common"));
    }
    if (path.isEmpty()) {
        // Found in neither folder: the package loader is asked by name in common, and its result
        // is not cached.
        return platform::loadPackageImage(name, type, QStringLiteral("common"));
    }
    if (const QImage* cached = pictures.object(path)) {
        return *cached;
    }
    QImage picture = platform::loadImage(path);
    if (!picture.isNull()) {
        // The cost is the image's byte size, capped at the cache capacity so it fits an int; a
        // picture as large as the cache pushes every other entry out. A null picture is not
        // cached, so a failing file is read again on the next call.
        pictures.insert(path, new QImage(picture),
                        int(std::min<qsizetype>(picture.sizeInBytes(), kPictureCacheBytes)));
    }
    return picture;
}

QImage RpkDownloadUtil::getUIImageByPath(const QString& path) {
    // An empty path, or one that names no regular file, gives a null image without any read.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return QImage();
    }
    // Files the sandbox paths count as downloaded are read through loadDownloadedPicture, all
    // others through the plain platform loader.
    return SandboxPaths::isDownloadedFile(path) ? loadDownloadedPicture(path)
                                                : platform::loadImage(path);
}

RpkResourceBatchController* RpkDownloadUtil::showDownloadBatchViewFromControllerWithType(
    platform::ViewController* controller, const QString& type) {
    if (!controller) {
        return nullptr;
    }
    auto* batch = new RpkResourceBatchController;
    auto* navigation = new platform::NavigationController(batch);
    batch->showBatchDownloadListWithType(type);
    // dynamic_cast gives null when the controller does not implement the delegate, and that null
    // is then set as the delegate.
    batch->setDelegate(dynamic_cast<RpkResourceBatchControllerDelegate*>(controller));
    controller->presentModalViewControllerAnimated(navigation, true);
    return batch;
}

bool RpkDownloadUtil::removeResourceByResId(const QString& resId) {
    const std::shared_ptr<ResourceList> index = getDownloadedImageList();
    // Only the first match goes; a later entry with the same id stays in the index.
    for (qsizetype i = 0; i < index->size(); ++i) {
        if (index->at(i)->resId() == resId) {
            // As in saveDownloadedItem, the copy is written first and the shared list changes only
            // after that write succeeded.
            ResourceList changed = *index;
            changed.removeAt(i);
            if (!writeIndex(changed)) {
                return false;
            }
            index->removeAt(i);
            return true;
        }
    }
    return false;
}

RpkDownloadUtil::ResourceList RpkDownloadUtil::getResourceListByType(const QString& type) {
    ResourceList found;
    // Types are compared as exact text; the pointers are shared, so a change to a found entry
    // shows in the index too.
    for (const std::shared_ptr<EncodedDownloadImage>& entry : *getDownloadedImageList()) {
        if (entry->restype() == type) {
            found.append(entry);
        }
    }
    return found;
}

QString RpkDownloadUtil::dataCacheFilePath(const QString& relativePath) {
    return SandboxPaths::dataCacheFilePath(relativePath);
}

QString RpkDownloadUtil::dataFilePath(const QString& relativePath) {
    return SandboxPaths::dataFilePath(relativePath);
}

QString RpkDownloadUtil::indexFilePath() {
    return dataFilePath(kIndexFileName);
}
