/*
 * Lists the picture files of a folder and of its saved-photos subfolder, and reads pictures with
 * Qt's own readers. checkedPictureSize reads only the header to refuse files beyond the byte and
 * pixel limits, reporting the upright size. decodeWithQt decodes a picture, scaled down while it
 * is read when a minimum size is given and the format's reader can scale. Both apply the
 * orientation tag, so a picture that turns sideways has its width and height swapped.
 */
#include "platform/services/PhotoLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Matched against file names only; QDir compares name filters without regard to case unless asked
// otherwise.
const QStringList kPictureFilters = {
    QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
    QStringLiteral("*.bmp"), QStringLiteral("*.gif"),  QStringLiteral("*.webp"),
    QStringLiteral("*.tif"), QStringLiteral("*.tiff"),
};

// An empty or missing folder gives no paths. Otherwise the full paths come sorted by name,
// ignoring case.
QStringList picturesIn(const QString& folder) {
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        return {};
    }
    // Names only: the entries' types come with the directory listing, nothing is opened.
    const QStringList names = dir.entryList(kPictureFilters, QDir::Files | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::IgnoreCase);
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names) {
        paths.append(dir.filePath(name));
    }
    return paths;
}

// Rotate270 includes the Rotate90 bit, so both quarter turns, flipped or not, count as sideways.
bool turnsSideways(QImageIOHandler::Transformations transformation) {
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

}  // namespace

QString PhotoLibrary::libraryPath() {
    const QString configured = qEnvironmentVariable(kLibraryVariable.data());
    if (!configured.isEmpty()) {
        return QDir::cleanPath(configured);
    }
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

// The folder's own pictures come first, then those of its saved-photos subfolder.
QStringList PhotoLibrary::picturePaths(const QString& folder) {
    QStringList paths = picturesIn(folder);
    if (!folder.isEmpty()) {
        paths.append(picturesIn(QDir(folder).filePath(kSavedPhotosFolder)));
    }
    return paths;
}

// `why` is written only on refusal. The file size is checked before any reader parses the file.
std::optional<QSize> PhotoLibrary::checkedPictureSize(const QString& path, QString* why) {
    auto refuse = [why](const QString& reason) -> std::optional<QSize> {
        if (why) {
            *why = reason;
        }
        return std::nullopt;
    };
    const QFileInfo file(path);
    if (!file.isFile()) {
        return refuse(QStringLiteral("no such file"));
    }
    if (file.size() > kMaxFileBytes) {
        return refuse(QStringLiteral("%1 bytes is beyond the limit of %2")
                          .arg(file.size())
                          .arg(kMaxFileBytes));
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();  // from the header
    if (!size.isValid() || size.isEmpty()) {
        return refuse(QStringLiteral("not a picture"));
    }
    // Multiplied in 64 bits: 50000 x 50000 would overflow an int.
    if (qint64(size.width()) * size.height() > kMaxPixels) {
        return refuse(QStringLiteral("%1 x %2 pixels is beyond the limit")
                          .arg(size.width())
                          .arg(size.height()));
    }
    if (turnsSideways(reader.transformation())) {
        size.transpose();
    }
    return size;
}

QImage PhotoLibrary::decodeWithQt(const QString& path, const QSize& minSize) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!minSize.isEmpty() && stored.isValid() && !stored.isEmpty() &&
        reader.supportsOption(QImageIOHandler::ScaledSize)) {
        QSize upright = stored;
        if (turnsSideways(reader.transformation())) {
            upright.transpose();
        }
        // The larger ratio makes the result cover minSize on both sides. For 4000x3000 and
        // 800x800, the factor is 0.267 and the result is 1067x800. A factor of 1 or more leaves
        // the picture unscaled.
        const double factor = std::max(double(minSize.width()) / upright.width(),
                                       double(minSize.height()) / upright.height());
        if (factor < 1.0) {
            // The scaled size applies to the picture as stored, before it is turned upright.
            // Rounding up keeps each side at least what minSize asks.
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(stored.width() * factor))),
                                       std::max(1, int(std::ceil(stored.height() * factor)))));
        }
    }
    return reader.read();
}

}  // namespace platform
