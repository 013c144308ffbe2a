/*
 * Lists the collage backgrounds of a mode and loads their pictures. getAllBkImagesOfType folds the
 * mode to model or free. It then adds the built-in backgrounds, each a thumbnail with a same-named
 * file in the picture folder under the bundle resources. Next it adds downloaded packs whose icon
 * and background files sit together in the data path, or else in the cache path; a pack found in
 * neither is removed from the download index. randomBgImagePathWithType picks one listed picture
 * by a modulo of a random value. loadBkImage sends downloaded files to loadDownloadedPicture and
 * bounds the rest by file size and pixel count before decoding.
 */
#include "jigsaw/screen/PJBackgrounds.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <cstdlib>

#include "download/face/RpkDownloadUtil.h"
#include "download/store/EncodedDownloadImage.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "shell/image/ImageFiles.h"
#include "shell/storage/SandboxPaths.h"

namespace pjbackgrounds {

namespace {

// A background is at most a screen's worth of pixels at scale 2 with room to spare; a file past
// these bounds is refused before it is decoded.
constexpr qint64 kMaxFileBytes = qint64(16) * 1024 * 1024;
// Compared with width times height read from the header: 4096x4096 (16,777,216 pixels) passes,
// 4097x4096 is refused.
constexpr qint64 kMaxPixels = qint64(4096) * 4096;

struct Folders {
    QString icons;
    QString pictures;
};

// Only kModelMode picks the model folders; any other value gets the free ones.
Folders builtInFolders(int mode) {
    const QString root = platform::Bundle::main().resourcePath() + QStringLiteral("/background/");
    if (mode == kModelMode) {
        return {root + QStringLiteral("model_icon"), root + QStringLiteral("model")};
    }
    return {root + QStringLiteral("free_icon"), root + QStringLiteral("free")};
}

// Only model packs use png; any other mode looks for jpg files.
QString packExtension(int mode) {
    return mode == kModelMode ? QStringLiteral("png") : QStringLiteral("jpg");
}

// A thumbnail is listed only when its name passes isImage and a file of the same name is in the
// picture folder.
void appendBuiltIn(int mode, QList<PJBkImageDO>& list) {
    const Folders folders = builtInFolders(mode);
    const QDir icons(folders.icons);
    const QDir pictures(folders.pictures);
    // Unsorted: the order is the folder's own listing order.
    for (const QString& name : icons.entryList(QDir::Files, QDir::Unsorted)) {
        if (!isImage(name)) {
            continue;
        }
        const QString preview = pictures.filePath(name);
        if (QFileInfo(preview).isFile()) {
            list.append({icons.filePath(name), preview});
        }
    }
}

// The thumbnail and picture of a pack folder under one base folder, when both are there.
std::optional<PJBkImageDO> packFiles(const QString& folder, const QString& extension) {
    const PJBkImageDO found{folder + QStringLiteral("/icon.") + extension,
                            folder + QStringLiteral("/background.") + extension};
    if (QFileInfo(found.iconPath).isFile() && QFileInfo(found.previewPath).isFile()) {
        return found;
    }
    return std::nullopt;
}

// Listing changes installed state: a pack whose icon and background pair is complete in neither
// the data path nor the cache path is removed from the index by its resource id.
void appendDownloaded(int mode, QList<PJBkImageDO>& list) {
    const QString extension = packExtension(mode);
    for (const auto& entry : RpkDownloadUtil::getResourceListByType(packTypeOfMode(mode))) {
        std::optional<PJBkImageDO> found =
            packFiles(RpkDownloadUtil::dataFilePath(entry->path()), extension);
        if (!found) {
            found = packFiles(RpkDownloadUtil::dataCacheFilePath(entry->path()), extension);
        }
        if (found) {
            list.append(*found);
        } else {
            RpkDownloadUtil::removeResourceByResId(entry->resId());
        }
    }
}

}  // namespace

QString packTypeOfMode(int mode) {
    return QString::fromLatin1(mode == kModelMode ? kModelPackType : kFreePackType);
}

// Splitting on '.' gives two parts only for exactly one dot: "a.png" passes, while "a.b.png" and
// "png" fail. The match is case-sensitive, so "a.Png" fails.
bool isImage(const QString& name) {
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() != 2) {
        return false;
    }
    static const QStringList kExtensions{QStringLiteral("png"), QStringLiteral("PNG"),
                                         QStringLiteral("jpg"), QStringLiteral("JPG"),
                                         QStringLiteral("bmp"), QStringLiteral("BMP")};
    return kExtensions.contains(parts.at(1));
}

QList<PJBkImageDO> getAllBkImagesOfType(int mode) {
    // Any value other than kModelMode lists free backgrounds, so 0 or 3 behave as kFreeMode.
    const int kind = mode == kModelMode ? kModelMode : kFreeMode;
    QList<PJBkImageDO> list;
    appendBuiltIn(kind, list);
    appendDownloaded(kind, list);
    return list;
}

std::optional<QString> randomBgImagePathWithType(int mode, const RandomSource& random) {
    const QList<PJBkImageDO> all = getAllBkImagesOfType(mode);
    if (all.isEmpty()) {
        return std::nullopt;
    }
    // The unsigned modulo keeps the index inside the list: a value of 7 with 3 backgrounds picks
    // index 1.
    const int value = random ? random() : std::rand();
    return all.at(qsizetype(unsigned(value) % unsigned(all.size()))).previewPath;
}

QImage loadBkImage(const QString& path) {
    // Downloaded files skip the size checks below and are read by loadDownloadedPicture.
    if (SandboxPaths::isDownloadedFile(path)) {
        return loadDownloadedPicture(path);
    }
    const QFileInfo info(path);
    // A missing path or a file over 16 MiB gives a null image without opening a reader.
    if (!info.isFile() || info.size() > kMaxFileBytes) {
        return QImage();
    }
    QImageReader reader(path);
    // Auto-transform applies the file's orientation metadata when the picture is read.
    reader.setAutoTransform(true);
    // Only the header is read here; an unreadable header gives an invalid size and the file is
    // refused before decoding.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels) {
        platform::log(
            QStringLiteral("Error: the background %1 is not a picture within bounds").arg(path));
        return QImage();
    }
    return reader.read();
}

QImage randomBgImageWithType(int mode) {
    const std::optional<QString> path = randomBgImagePathWithType(mode);
    return path ? loadBkImage(*path) : QImage();
}

}  // namespace pjbackgrounds
