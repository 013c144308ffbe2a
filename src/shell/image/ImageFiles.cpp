/*
 * Reads and writes the application's picture files. Files in the downloads folders go through the
 * outside-picture decoder with its size and byte caps, and the verdict of each check is stored in
 * the pack's record so later readers can skip it. Other files are decoded by JpegDecoder, which
 * can decode smaller than full size, and fall back to Qt's readers. Writing encodes with
 * libturbojpeg, can add a GPS tag, and replaces the file through QSaveFile so the new file is
 * renamed into place only on commit.
 */
#include "shell/image/ImageFiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QThreadPool>

#include <sys/stat.h>

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/NestedWait.h"
#include "platform/services/OutsidePicture.h"
#include "shell/image/DownloadedPictureRecord.h"
#include "shell/image/ImageFit.h"
#include "shell/image/JpegDecoder.h"
#include "shell/image/JpegExifUtil.h"
#include "shell/storage/AlbumPhotoDO.h"
#include "shell/storage/SandboxPaths.h"

namespace {

// encodeJpeg maps these to JPEG qualities 70 and 100. A located picture is encoded at 100 before
// its tag is added.
constexpr float kPlainQuality = 0.7f;
constexpr float kLocationQuality = 1.0f;

// An empty path or an unopened file gives empty bytes, which decodeBytes treats as no picture.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// The JPEG start-of-image marker.
bool isJpeg(const QByteArray& bytes) {
    return bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
}

// Other formats (and JPEGs libturbojpeg refuses, such as CMYK ones) go through Qt's readers,
// which apply the EXIF orientation themselves. They get the same caps as JpegDecoder: the size a
// header claims is checked before any pixel is decoded, and a JPEG past the limits (which
// JpegDecoder already refused and logged) never reaches Qt's own JPEG decoder.
QImage readWithQt(const QByteArray& bytes) {
    if (isJpeg(bytes) && !JpegDecoder::isWithinDecodeLimits(bytes)) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Only the header is read here. When the header gives no valid size, the size test is skipped
    // and read() decides.
    const QSize size = reader.size();
    // Multiplying in qint64 keeps two large sides from overflowing before the comparison.
    if (size.isValid() && qint64(size.width()) * size.height() > JpegDecoder::kMaxStoredPixels) {
        platform::log(QStringLiteral("Error: a picture of %1 x %2 pixels is too large; not decoded")
                          .arg(size.width())
                          .arg(size.height()));
        return {};
    }
    return reader.read();
}

// JpegDecoder is tried first; minSize lets it decode smaller. A null result falls back to Qt,
// which always decodes at full size.
QImage decodeBytes(const QByteArray& bytes, const QSize& minSize) {
    if (bytes.isEmpty()) {
        return {};
    }
    QImage image = JpegDecoder::decode(bytes, minSize);
    return image.isNull() ? readWithQt(bytes) : image;
}

// Lets unique_ptr call tjDestroy on every return path.
struct TjDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// Atomic because checks run both on decoder workers and on the calling thread. Every call to
// checkDownloadedPictureFile counts, including ones refused early.
std::atomic<qint64> g_downloadedPictureChecks = 0;

// The file checked, and a picture within bounds kept in its pack's record when the file stayed the
// one checked throughout, so the next reader finds the verdict there.
std::optional<QSize> checkAndKeep(const QString& path) {
    // Stamps are taken before and after the check. A file that changed in between may have been
    // checked in its old state, so it is not recorded.
    std::optional<DownloadedPictureRecord::Entry> before = DownloadedPictureRecord::stamp(path);
    const std::optional<QSize> size = checkDownloadedPictureFile(path);
    const std::optional<DownloadedPictureRecord::Entry> after =
        DownloadedPictureRecord::stamp(path);
    if (before && size && isWithinDownloadedBounds(*size) && after && after->sameFileAs(*before)) {
        before->size = *size;
        // Not kept (logged): the next reader checks it again, nothing worse.
        static_cast<void>(DownloadedPictureRecord::keep(path, *before));
    }
    return size;
}

}  // namespace

QImage loadDownloadedPicture(const QString& path) {
    return platform::OutsidePicture::decodeFile(path, isWithinDownloadedBounds,
                                                kMaxDownloadedPictureBytes);
}

std::optional<QSize> checkDownloadedPicture(const QByteArray& bytes) {
    // The byte cap comes first, so nothing is parsed from an oversized buffer.
    if (bytes.size() > kMaxDownloadedPictureBytes) {
        return std::nullopt;
    }
    // The size first, so that one out of bounds is told as such and nothing of it is decoded.
    const std::optional<QSize> declared = platform::OutsidePicture::declaredSize(bytes);
    if (!declared || !isWithinDownloadedBounds(*declared)) {
        // nullopt here means the header could not be read. A declared size out of bounds is
        // returned undecoded.
        return declared;
    }
    const QImage image = platform::OutsidePicture::decode(bytes, isWithinDownloadedBounds);
    if (image.isNull()) {
        return std::nullopt;
    }
    // The decoded size, which the caller compares against the bounds.
    return image.size();
}

std::optional<QSize> checkDownloadedPictureFile(const QString& path) {
    ++g_downloadedPictureChecks;
    const QFileInfo info(path);
    QFile file(path);
    // The size is checked before opening. read(cap + 1) makes a file that grew after the check
    // arrive over the cap, where checkDownloadedPicture refuses it.
    if (!info.isFile() || info.size() > kMaxDownloadedPictureBytes ||
        !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return checkDownloadedPicture(file.read(kMaxDownloadedPictureBytes + 1));
}

std::optional<QSize> downloadedPictureSize(const QString& path) {
    // A matching record spares the decode entirely.
    if (const std::optional<QSize> recorded = DownloadedPictureRecord::recordedSize(path)) {
        return recorded;
    }
    // Off the main thread the check runs inline. On the main thread it runs on the decoder pool
    // while this thread waits on `done`; the shared Checking keeps the promise alive for the
    // worker even if the wait returns first.
    if (!platform::isMainThread()) {
        return checkAndKeep(path);
    }
    struct Checking {
        std::promise<std::optional<QSize>> size;
        platform::NestedWait done;
    };
    auto checking = std::make_shared<Checking>();
    std::future<std::optional<QSize>> size = checking->size.get_future();
    platform::OutsidePicture::decoders().start([checking, path] {
        checking->size.set_value(checkAndKeep(path));
        checking->done.finish();
    });
    checking->done.waitWithoutInput();
    // A zero wait only asks whether the worker has set the value, without blocking.
    if (size.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return std::nullopt;  // the application is quitting
    }
    return size.get();
}

qint64 downloadedPictureChecksSoFar() {
    return g_downloadedPictureChecks;
}

// Downloaded files use the capped decoder; all others are decoded at full size.
QImage loadImageFromDocWithFullPath(const QString& path) {
    if (SandboxPaths::isDownloadedFile(path)) {
        return loadDownloadedPicture(path);
    }
    return decodeBytes(readFile(path), {});
}

QImage loadImageFromResource(const QString& relativePath) {
    return loadImageFromDocWithFullPath(platform::Bundle::main().resourcePath() + "/" +
                                        relativePath);
}

// Downloaded files ignore maxSize and are decoded whole. For other files with JPEG header info,
// the upright size is fitted into maxSize and rounded up. For example, 4000x3000 into 1000x1000
// asks for 1000x750.
ScaledImage loadImageScaledToFit(const QString& path, const QSize& maxSize) {
    if (SandboxPaths::isDownloadedFile(path)) {
        QImage image = loadDownloadedPicture(path);
        const QSize fullSize = image.isNull() ? QSize() : image.size();
        return {std::move(image), fullSize};
    }
    const QByteArray bytes = readFile(path);
    const std::optional<JpegDecoder::Info> info = JpegDecoder::readInfo(bytes);
    // Without JPEG info (another format) or with an empty maxSize, the picture is decoded fully
    // and fullSize is the decoded size.
    if (!info || maxSize.isEmpty()) {
        QImage image = decodeBytes(bytes, {});
        const QSize fullSize = image.isNull() ? QSize() : image.size();
        return {std::move(image), fullSize};
    }
    const QSize full = info->uprightSize();
    const QSizeF fit = AspectFitSizeToSize(QSizeF(full), QSizeF(maxSize));
    const QSize wanted(static_cast<int>(std::ceil(fit.width())),
                       static_cast<int>(std::ceil(fit.height())));
    QImage image = decodeBytes(bytes, wanted);
    // fullSize is the header's upright size, not the decoded one, so callers learn the photo's
    // full size from a smaller decode.
    const QSize fullSize = image.isNull() ? QSize() : full;
    return {std::move(image), fullSize};
}

QByteArray encodeJpeg(const QImage& image, float quality) {
    if (image.isNull()) {
        return {};
    }
    // Both formats are 0xAARRGGBB words; the encoder ignores the alpha byte, so a premultiplied
    // picture comes out as if drawn on black.
    const QImage source = image.format() == QImage::Format_RGB32 ||
                                  image.format() == QImage::Format_ARGB32_Premultiplied
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull()) {
        return {};
    }
    const std::unique_ptr<void, TjDeleter> handle(tjInitCompress());
    if (!handle) {
        return {};
    }
    // QImage keeps each 0xAARRGGBB word in native order. In memory that is B,G,R,X on
    // little-endian and X,R,G,B on big-endian.
    constexpr int kPixelFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    // For example, 0.7 becomes 70. Clamping keeps 0 or values above 1 within 1 to 100.
    const int jpegQuality = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
    uchar* out = nullptr;
    unsigned long outSize = 0;
    const int result = tjCompress2(handle.get(), source.constBits(), source.width(),
                                   static_cast<int>(source.bytesPerLine()), source.height(),
                                   kPixelFormat, &out, &outSize, TJSAMP_420, jpegQuality, 0);
    QByteArray bytes;
    if (result == 0 && out != nullptr) {
        bytes = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize));
    } else {
        platform::log(
            QStringLiteral("Error: %1").arg(QString::fromUtf8(tjGetErrorStr2(handle.get()))));
    }
    // The encoded bytes were copied into `bytes` before the buffer is released.
    tjFree(out);
    return bytes;
}

// Refuses empty data or an empty path. With KeepReplaced and an existing file, the new file takes
// the replaced file's modification time.
bool writeFileAtomically(const QByteArray& data, const QString& path, FileTimes times) {
    if (data.isEmpty() || path.isEmpty()) {
        platform::log(QStringLiteral("Error: nothing to write to \"%1\"").arg(path));
        return false;
    }
    struct stat replaced = {};
    // When no file exists yet, keepTime is false and the new file gets the current time.
    const bool keepTime = times == FileTimes::KeepReplaced &&
                          ::stat(QFile::encodeName(path).constData(), &replaced) == 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush()) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        return false;
    }
    if (keepTime) {
        // Nothing is written after this: committing only syncs, closes and renames.
        const struct timespec stamps[2] = {{0, UTIME_OMIT}, replaced.st_mtim};
        if (::futimens(file.handle(), stamps) != 0) {
            // Written all the same: a newer file costs at most a needless remake of what was
            // made from it.
            platform::log(QStringLiteral("Error: cannot keep the time of \"%1\": %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        }
    }
    // Commit renames the written file into place; on failure the old file stays.
    if (!file.commit()) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        return false;
    }
    return true;
}

bool saveImageFileWithFullPath(const QImage& image, const QString& path) {
    return writeFileAtomically(encodeJpeg(image, kPlainQuality), path);
}

bool saveImageFileWithFullPathWithLocation(const QImage& image, const QString& path,
                                           double latitude, double longitude) {
    // Without a position in either coordinate, the picture is written untagged at quality 70.
    if (latitude == AlbumPhotoDO::kNoLocationValue || longitude == AlbumPhotoDO::kNoLocationValue) {
        return saveImageFileWithFullPath(image, path);
    }
    const QByteArray plain = encodeJpeg(image, kLocationQuality);
    JpegExifUtil exif = JpegExifUtil::initWithImageData(plain);
    QByteArray tagged;
    if (exif.setLocation(latitude, longitude)) {
        tagged = exif.newImageData();
    }
    if (tagged.isEmpty()) {
        platform::log(QStringLiteral("Error: cannot tag \"%1\" with position %2, %3; "
                                     "written without it")
                          .arg(path)
                          .arg(latitude, 0, 'g', 10)
                          .arg(longitude, 0, 'g', 10));
        // The fallback writes the untagged bytes, still at quality 100 rather than 70.
        return writeFileAtomically(plain, path);
    }
    return writeFileAtomically(tagged, path);
}
